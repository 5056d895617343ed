#pragma once
// The little HTTP the services client needs: requests to one server, each answered with its
// status and body, or nothing when the server could not be reached or did not answer in time.
// Made by HttpModule, which loads the HTTP library (and the TLS libraries it brings) only when
// a game first talks to a server: a game without one never maps them.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpAnswer {
    int status = 0;
    std::string body;
};

class HttpClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    virtual ~HttpClient() = default;
    /// How long to wait for an answer, in seconds (15 unless set).
    virtual void setReadTimeout(int seconds) = 0;
    virtual std::optional<HttpAnswer> get(const std::string& path) = 0;
    virtual std::optional<HttpAnswer> post(const std::string& path, const Headers& headers,
                                           const std::string& body, const std::string& contentType) = 0;
};

/// The HTTP module's one entry: a client for http://HOST:PORT (connection timeout 3 s, read and
/// write timeouts 15 s), made into `made`.
extern "C" void redhoodHttpClient(const char* url, std::unique_ptr<HttpClient>* made);
using HttpClientFactory = void (*)(const char* url, std::unique_ptr<HttpClient>* made);
