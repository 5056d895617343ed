/*
 * Delivers runs to a server over HTTP and fetches its leaderboards, both on one background thread
 * that start() creates. queueRun writes a run to the settings store under a numbered key, and the
 * sender posts the stored runs oldest first, making a player on the server beforehand if no token
 * is kept. fetchBoards queues a request whose answer is posted back to the engine's thread. The
 * mutex guards the flags and the fetch queue that callers share with the sender, and is released
 * during HTTP calls.
 */
#include "platform/ServicesClient.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <engine/Log.h>
#include <engine/Runtime.h>
#include <engine/Settings.h>

#include "platform/HttpModule.h"

using nlohmann::json;

namespace {

constexpr const char* kTag = "services";
constexpr const char* kPlayerKey = "SERVICES PLAYER";
constexpr const char* kTokenKey = "SERVICES TOKEN";
constexpr const char* kOutboxPrefix = "SERVICES OUTBOX ";
constexpr auto kFirstBackoff = std::chrono::milliseconds(500);
constexpr auto kLongestBackoff = std::chrono::seconds(60);

// Numbered with a fixed width so that the store's sorted keys list the outbox oldest first.
std::string outboxKey(std::int64_t n) {
    char buffer[48];
    // 7 gives "SERVICES OUTBOX 000000000007"; without the zeros, 10 would sort before 9.
    std::snprintf(buffer, sizeof buffer, "%s%012lld", kOutboxPrefix, static_cast<long long>(n));
    return buffer;
}

// A client for the server (connection timeout 3 s, read and write 15 s); null when there is no
// HTTP module (said once): the runs then wait in the outbox as they would for a server away.
std::unique_ptr<HttpClient> client(const std::string& url) {
    std::string problem;
    return HttpModule::client(url, problem);
}

// Gives nothing unless rank and value are both integers, so the caller can skip a malformed row
// and keep the rest. A missing player or name becomes empty.
std::optional<ServicesClient::Entry> entryFrom(const json& e) {
    if (!e.is_object() || !e.contains("rank") || !e["rank"].is_number_integer() || !e.contains("value") ||
        !e["value"].is_number_integer())
        return std::nullopt;
    ServicesClient::Entry out;
    out.rank = e["rank"].get<std::int64_t>();
    out.value = e["value"].get<std::int64_t>();
    out.player = e.value("player", "");
    out.name = e.value("name", "");
    return out;
}

}  // namespace

ServicesClient::ServicesClient(std::string url, engine::Settings& store)
    : url_(std::move(url)), store_(store) {}

void ServicesClient::start() {
    if (!sender_.joinable()) sender_ = std::thread([this] { sendLoop(); });
}

ServicesClient::~ServicesClient() {
    {
        // Set under the lock, so the sender cannot miss it between testing its condition and
        // falling asleep. The join below then waits for the pass under way; runs not yet sent stay
        // in the store.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sender_.joinable()) sender_.join();
}

std::string ServicesClient::checkUrl(const std::string& url) {
    const bool http = url.rfind("http://", 0) == 0;
    const std::string rest = http ? url.substr(7) : "";
    if (!http || rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos)
        return "needs http://HOST:PORT";
    for (unsigned char c : rest)
        if (c < 0x21 || c > 0x7e) return "needs http://HOST:PORT";
    return "";
}

void ServicesClient::queueRun(const std::string& body) {
    {
        // Held from reading the keys to writing the new one, so two callers cannot pick the same
        // number.
        std::lock_guard lock(mutex_);
        const auto keys = store_.keysWithPrefix(kOutboxPrefix);
        std::int64_t next = 0;
        // The last key has the highest number: after 000000000004 comes 5. An empty outbox starts
        // again at 0.
        if (!keys.empty())
            next = std::stoll(keys.back().substr(std::char_traits<char>::length(kOutboxPrefix))) + 1;
        if (!store_.setString(outboxKey(next), body))
            engine::Log::warn(kTag, "the run is kept in memory only: the settings store cannot be written");
        work_ = true;
    }
    wake_.notify_all();
}

std::size_t ServicesClient::waiting() const {
    return store_.keysWithPrefix(kOutboxPrefix).size();
}

std::string ServicesClient::playerId() const {
    return store_.getString(kPlayerKey);
}

// Waits for the outbox to empty, looking every 20 ms, and tells whether it did; queued fetches do
// not count. With no sender thread nothing would change, so it answers at once.
bool ServicesClient::drain(std::chrono::milliseconds timeout) {
    if (!sender_.joinable()) return waiting() == 0;
    const auto until = std::chrono::steady_clock::now() + timeout;
    wake_.notify_all();
    while (std::chrono::steady_clock::now() < until) {
        if (waiting() == 0) return true;
        {
            std::lock_guard lock(mutex_);
            // offline_ holds the result of the last finished pass, and work_ is false while the
            // sender backs off, so after a failure this gives up early instead of using the whole
            // timeout.
            if (offline_ && !work_) return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return waiting() == 0;
}

bool ServicesClient::ensurePlayer() {
    if (!store_.getString(kTokenKey).empty()) return true;
    auto c = client(url_);
    const auto res = c ? c->post("/v1/players", {}, "", "application/json") : std::nullopt;
    if (!res || res->status != 200) return false;
    // With exceptions off, a broken body parses to a discarded value, which is no object and fails
    // the test below.
    const json answer = json::parse(res->body, nullptr, false);
    if (!answer.is_object() || !answer.contains("player") || !answer["player"].is_string() ||
        !answer.contains("token") || !answer["token"].is_string())
        return false;
    // The token is this player's only key to the server: it lives in the settings store.
    store_.setString(kPlayerKey, answer["player"].get<std::string>());
    // Written after the player id, because a stored token is what makes later calls skip this
    // exchange.
    store_.setString(kTokenKey, answer["token"].get<std::string>());
    engine::Log::debug(kTag, "player %s made on the server", answer["player"].get<std::string>().c_str());
    return true;
}

// Returns true when each listed run was accepted or dropped. False asks for a later retry: the run
// that failed and those behind it stay stored, in order.
bool ServicesClient::sendOutbox() {
    if (!ensurePlayer()) return false;
    auto c = client(url_);
    if (!c) return false;
    for (const std::string& key : store_.keysWithPrefix(kOutboxPrefix)) {
        const std::string body = store_.getString(key);
        const HttpClient::Headers headers = {{"Authorization", "Bearer " + store_.getString(kTokenKey)}};
        const auto res = c->post("/v1/runs", headers, body, "application/json");
        if (!res) return false;
        if (res->status == 200 || res->status == 202) {
            // Removed only once the server has answered, so a run whose reply was lost is sent
            // again.
            store_.remove(key);
            continue;
        }
        if (res->status == 401) {
            // The server does not know this player (its database was replaced): a new one.
            store_.remove(kTokenKey);
            store_.remove(kPlayerKey);
            // The run stays stored: the next pass finds no token and makes a new player before
            // sending it.
            return false;
        }
        // Too many requests and server errors can pass with time, so the run is kept for the
        // retry.
        if (res->status == 429 || res->status >= 500) return false;
        // The server will never take this one; keeping it would block every run after it.
        const json answer = json::parse(res->body, nullptr, false);
        const std::string why = answer.is_object() ? answer.value("error", "") : "";
        engine::Log::warn(kTag, "run dropped from the outbox: the server answered %d (%s)", res->status,
                          why.c_str());
        store_.remove(key);
    }
    return true;
}

void ServicesClient::sendLoop() {
    auto backoff = kFirstBackoff;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!work_) {
            wake_.wait(lock, [this] { return stopping_ || work_; });
            continue;
        }
        // Cleared before the lock is released, so a run or fetch arriving during the pass sets it
        // again and gets a pass of its own.
        work_ = false;
        std::vector<Fetch> fetches = std::exchange(fetches_, {});
        lock.unlock();
        // Fetches go before the outbox, so their boards do not yet count the runs sent in this
        // pass.
        for (Fetch& f : fetches) {
            auto answer = boards(f.mode, f.limit);
            // Posted so that the caller's function runs on the engine's thread; a failed fetch
            // reaches it as an empty optional.
            engine::Runtime::instance().post(
                [done = std::move(f.answer), answer = std::move(answer)]() mutable {
                    done(std::move(answer));
                });
        }
        const bool sent = sendOutbox();
        lock.lock();
        offline_ = !sent;
        if (sent) {
            backoff = kFirstBackoff;
            continue;
        }
        // Try again later, sooner when a new run comes in.
        wake_.wait_for(lock, backoff, [this] { return stopping_ || work_; });
        // Set after a plain timeout too, otherwise the loop would sleep until new work came and
        // never retry.
        work_ = true;
        // Failures in a row wait 500 ms, 1 s, 2 s and so on; 32 s doubles to 64 s and is cut to 60
        // s. A pass that succeeds starts again at 500 ms.
        backoff = std::min<std::chrono::milliseconds>(backoff * 2, kLongestBackoff);
    }
}

void ServicesClient::fetchBoards(const std::string& mode, int limit, BoardsAnswer answer) {
    {
        std::lock_guard lock(mutex_);
        fetches_.push_back({mode, limit, std::move(answer)});
        work_ = true;
    }
    wake_.notify_all();
}

// Asks for boards 0 to 3 in turn. One failed top list gives up the whole answer, but a failed
// request for the player's own row does not.
std::optional<std::vector<ServicesClient::Board>> ServicesClient::boards(const std::string& mode, int limit) {
    std::vector<Board> boards;
    const std::string me = playerId();
    auto c = client(url_);
    if (!c) return std::nullopt;
    // Up to eight requests run here before the sender reaches the outbox, so a slow server must
    // not hold each one for the usual read timeout.
    c->setReadTimeout(3);
    for (int b = 0; b < 4; ++b) {
        Board board;
        const std::string path = "/v1/leaderboards/" + std::to_string(b) + "?mode=" + mode;
        const auto top = c->get(path + "&limit=" + std::to_string(limit));
        // A missing reply or another status becomes a null document, so the test below catches
        // every kind of failure.
        const json doc = top && top->status == 200 ? json::parse(top->body, nullptr, false) : json();
        if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_array()) return std::nullopt;
        for (const json& e : doc["entries"])
            if (auto entry = entryFrom(e)) board.top.push_back(*entry);
        // The id is empty until the server has made a player, and then there is no own row to ask
        // for.
        if (!me.empty()) {
            const auto own = c->get(path + "&limit=1&around=" + me);
            const json mine = own && own->status == 200 ? json::parse(own->body, nullptr, false) : json();
            if (mine.is_object() && mine.contains("entries") && mine["entries"].is_array() &&
                !mine["entries"].empty())
                board.mine = entryFrom(mine["entries"][0]);
        }
        boards.push_back(std::move(board));
    }
    return boards;
}
