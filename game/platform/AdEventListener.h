#pragma once
// The rewarded-video library's listener: one object at a time hears about the ads that the
// library itself was asked to cache or show, each event naming the ad's location ("Default",
// "Level Complete"). The game's own video flow does not go through it (the ad bridge answers
// that through the native callbacks), so these events only come for locations cached here.

#include <string>

class AdEventListener {
public:
    virtual ~AdEventListener() = default;

    virtual void didCacheAd(const std::string& location) = 0;
    /// Whether the ad at location may be shown now.
    virtual bool shouldDisplayAd(const std::string& location) = 0;
    virtual void didDisplayAd(const std::string& location) = 0;
    virtual void didDismissAd(const std::string& location) = 0;
    virtual void didCloseAd(const std::string& location) = 0;
    virtual void didClickAd(const std::string& location) = 0;
    /// The player earned amount by watching the ad to its end.
    virtual void didRewardAd(const std::string& location, int amount) = 0;
    virtual void didFailToLoadAd(const std::string& location, unsigned error) = 0;
    virtual void didFailToRecordClick(const std::string& location, unsigned error) = 0;
    virtual void didConfirmAd(const std::string& location) = 0;
    virtual void didCompleteStore(const std::string& location) = 0;
};
