#include "platform/HttpModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <engine/Log.h>

namespace {

constexpr const char* kFile = "libredhood-http.so";

struct Loaded {
    std::mutex mutex;  // every services client's sender thread may ask first
    bool tried = false;
    HttpClientFactory make = nullptr;
    std::string problem;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

// Beside the running binary first (an installed game), then where the build made it (the
// tests and benchmarks run from other folders).
std::vector<std::string> places() {
    std::vector<std::string> out;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back((self.parent_path() / kFile).string());
#ifdef REDHOOD_HTTP_MODULE
    out.push_back(REDHOOD_HTTP_MODULE);
#endif
    return out;
}

}  // namespace

bool HttpModule::isLoaded() {
    Loaded& state = loaded();
    std::lock_guard lock(state.mutex);
    return state.make != nullptr;
}

std::unique_ptr<HttpClient> HttpModule::client(const std::string& url, std::string& problem) {
    Loaded& state = loaded();
    std::unique_lock lock(state.mutex);
    if (!state.tried) {
        state.tried = true;
        std::string why = std::string(kFile) + " not found";
        for (const std::string& place : places()) {
            std::error_code ec;
            if (!std::filesystem::exists(place, ec)) continue;
            // Kept for the process: clients made by it may live until the very end.
            void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* error = dlerror();
                why = error ? error : place + " cannot be loaded";
                continue;
            }
            if (auto make = reinterpret_cast<HttpClientFactory>(dlsym(handle, "redhoodHttpClient"))) {
                state.make = make;
                break;
            }
            why = place + " has no redhoodHttpClient";
            dlclose(handle);
        }
        if (!state.make) {
            state.problem = "no HTTP: " + why;
            engine::Log::warn("services", "%s; the runs wait in the outbox", state.problem.c_str());
        }
    }
    problem = state.problem;
    const HttpClientFactory make = state.make;
    lock.unlock();
    std::unique_ptr<HttpClient> made;
    if (make) make(url.c_str(), &made);
    return made;
}
