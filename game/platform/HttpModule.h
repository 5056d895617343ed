#pragma once
// Loads the HTTP module (libredhood-http.so, beside the game's binary, else where the build put
// it) when a game first talks to a server, and makes its clients. Its HTTP and TLS libraries
// cost a game that never does nothing, not even their loading before main.

#include <memory>
#include <string>

#include "platform/HttpClient.h"

class HttpModule {
public:
    /// A client for the server at url; null, with why in problem (the same each time, and logged
    /// the first time), when the module cannot be loaded.
    static std::unique_ptr<HttpClient> client(const std::string& url, std::string& problem);
    /// Whether the module is loaded in this process.
    static bool isLoaded();
};
