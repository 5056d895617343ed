#pragma once
// How the desktop's service stand-ins are set up, from the environment:
//   REDHOOD_VIDEO_ADS  "off" (or "0", "no", "false") turns the rewarded-video simulation off,
//                      so that no video is ever ready; anything else, or unset, leaves it on.
//   REDHOOD_STORE_URL  the store page the rate buttons open (http or https only); unset, empty
//                      or unusable gives the game's own page on the store.

#include <functional>
#include <optional>
#include <string>

struct ServiceSettings {
    static constexpr const char* kDefaultStoreUrl =
        "https://play.google.com/store/apps/details?id=com.lanterra.redhood";

    bool videoAds = true;
    std::string storeUrl = kDefaultStoreUrl;

    /// Reads the variables through lookup (std::getenv by default); a value that cannot be
    /// used is logged once and the default kept.
    static ServiceSettings fromEnvironment(
        const std::function<std::optional<std::string>(const char*)>& lookup = {});
    /// An address a browser may be handed: http:// or https://, a host, no spaces or control
    /// characters.
    static bool isUsableUrl(const std::string& url);
};
