#pragma once
// The desktop's stand-in for a rewarded video: a full-screen "sponsor" card over the running
// scene with a visible countdown and a close button. It takes every touch and key while it is
// up. When the countdown has run out (watched) or the player closes it early (the close button
// or Escape), it removes itself and tells its owner once, with whether it was watched.

#include <functional>

#include <engine/Action.h>
#include <engine/Label.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

class SponsorCard : public engine::Layer {
public:
    static constexpr const char* kName = "SponsorCard";
    using Ended = std::function<void(bool watched)>;

    /// The card over scene, running for seconds of game time. Null without a scene.
    static SponsorCard* create(engine::Scene* scene, float seconds, Ended ended);

    /// Seconds left until the reward, as the countdown shows them.
    float remaining() const;
    engine::Sprite* getCloseButton() const { return closeButton; }
    /// Ends the card early, as the close button does.
    void closeEarly() { finish(false); }

    void update(float dt) override;

private:
    friend SponsorCard* engine::make<SponsorCard>();
    SponsorCard() = default;

    void build();
    void addEvent();
    void refresh();
    void finish(bool watched);

    float length = 5;
    double elapsed = 0;
    bool ended = false;
    Ended onEnded;
    engine::Sprite* closeButton = nullptr;
    engine::Label* countdown = nullptr;
    engine::Sprite* progress = nullptr;
};
