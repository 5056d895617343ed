#pragma once
// The rewarded-video offer, shown over a lost level when the player has no heart left and a
// video is ready: a dimmed screen, the warning board and two buttons, no (left) and yes
// (right). Yes shows the video (the popup stays until the scene changes); no ends the game.
// Escape answers no. While it exists it is the rewarded-video library's listener.

#include <engine/Action.h>
#include <engine/Input.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

#include "platform/AdEventListener.h"

class PopupNotification : public engine::Layer, public AdEventListener {
public:
    static constexpr const char* kName = "PopupNotification";
    static constexpr float kRewardRestartDelay = 1.0f;

    /// The popup over scene at z-order 20, taking touches and keys. Null on failure.
    static PopupNotification* create(engine::Scene* scene);

    void initOptions();
    void addEvent();

    engine::Sprite* getYesButton() const { return yesButton; }
    engine::Sprite* getNoButton() const { return noButton; }

    void didCacheAd(const std::string& location) override;
    bool shouldDisplayAd(const std::string& location) override;
    void didDisplayAd(const std::string& location) override;
    void didDismissAd(const std::string& location) override;
    void didCloseAd(const std::string& location) override;
    void didClickAd(const std::string& location) override;
    void didRewardAd(const std::string& location, int amount) override;
    void didFailToLoadAd(const std::string& location, unsigned error) override;
    void didFailToRecordClick(const std::string& location, unsigned error) override;
    void didConfirmAd(const std::string& location) override;
    void didCompleteStore(const std::string& location) override;

    ~PopupNotification() override;

private:
    friend PopupNotification* engine::make<PopupNotification>();
    PopupNotification();

    bool onTouchBegan(engine::Touch* touch);
    void pressYes();
    void pressNo();

    engine::Sprite* yesButton = nullptr;
    engine::Sprite* noButton = nullptr;
};
