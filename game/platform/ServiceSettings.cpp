#include "platform/ServiceSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <engine/Log.h>

namespace {

constexpr const char* kTag = "services";

std::optional<std::string> fromProcess(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string lowered(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

ServiceSettings ServiceSettings::fromEnvironment(
    const std::function<std::optional<std::string>(const char*)>& lookup) {
    const auto read = lookup ? lookup : fromProcess;
    ServiceSettings settings;
    if (const auto ads = read("REDHOOD_VIDEO_ADS")) {
        const std::string value = lowered(*ads);
        // Upper case works too: "OFF" switches the videos off, while an empty value leaves them
        // on.
        settings.videoAds = !(value == "off" || value == "0" || value == "no" || value == "false");
    }
    if (const auto url = read("REDHOOD_STORE_URL"); url && !url->empty()) {
        if (isUsableUrl(*url))
            settings.storeUrl = *url;
        else
            engine::Log::warn(kTag, "REDHOOD_STORE_URL ignored: not an http(s) address: %s", url->c_str());
    }
    return settings;
}

bool ServiceSettings::isUsableUrl(const std::string& url) {
    const std::string lower = lowered(url);
    std::size_t host = 0;
    if (lower.rfind("https://", 0) == 0)
        host = 8;
    else if (lower.rfind("http://", 0) == 0)
        host = 7;
    else
        return false;
    if (url.size() <= host || url[host] == '/') return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}
