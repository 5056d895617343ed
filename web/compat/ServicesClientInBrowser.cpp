// The page reaches no redhood-services server yet: the browser has no plain sockets for the
// desktop's HTTP client, and a page cannot be given --services. This stands in for the sender
// in the web build so the game links as it is; every call behaves as with the server unreachable
// and nothing is ever sent.

#include "platform/ServicesClient.h"

#include <engine/Log.h>
#include <engine/Runtime.h>
#include <engine/Settings.h>

ServicesClient::ServicesClient(std::string url, engine::Settings& store)
    : url_(std::move(url)), store_(store) {}

void ServicesClient::start() {
    engine::Log::warn("services", "the browser version reports to no server (%s)", url_.c_str());
}

ServicesClient::~ServicesClient() = default;

std::string ServicesClient::checkUrl(const std::string&) {
    return "is not available in the browser";
}

void ServicesClient::queueRun(const std::string&) {}

std::size_t ServicesClient::waiting() const {
    return 0;
}

std::string ServicesClient::playerId() const {
    return "";
}

void ServicesClient::fetchBoards(const std::string&, int, BoardsAnswer answer) {
    engine::Runtime::instance().post([answer = std::move(answer)] { answer(std::nullopt); });
}

bool ServicesClient::drain(std::chrono::milliseconds) {
    return true;
}
