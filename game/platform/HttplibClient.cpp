// The HTTP module (libredhood-http.so): the services client's requests made with cpp-httplib.
// Built apart from the game and loaded by HttpModule when a game first talks to a server.

#include <httplib.h>

#include "platform/HttpClient.h"

namespace {

class HttplibClient : public HttpClient {
public:
    explicit HttplibClient(const std::string& url) : client_(url) {
        client_.set_connection_timeout(3, 0);
        client_.set_read_timeout(15, 0);
        client_.set_write_timeout(15, 0);
    }
    void setReadTimeout(int seconds) override { client_.set_read_timeout(seconds, 0); }
    std::optional<HttpAnswer> get(const std::string& path) override { return answer(client_.Get(path)); }
    std::optional<HttpAnswer> post(const std::string& path, const Headers& headers, const std::string& body,
                                   const std::string& contentType) override {
        httplib::Headers sent;
        for (const auto& [name, value] : headers) sent.emplace(name, value);
        return answer(client_.Post(path, sent, body, contentType));
    }

private:
    static std::optional<HttpAnswer> answer(const httplib::Result& res) {
        if (!res) return std::nullopt;
        return HttpAnswer{res->status, res->body};
    }
    httplib::Client client_;
};

}  // namespace

extern "C" void redhoodHttpClient(const char* url, std::unique_ptr<HttpClient>* made) {
    if (made) *made = std::make_unique<HttplibClient>(url ? url : "");
}
