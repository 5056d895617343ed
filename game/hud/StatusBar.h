#pragma once
// The life bar and the fever gauge at the top of the HUD. Each redraws only when its value
// has changed since it was last drawn: a loss of life flashes the screen, plays the hit sound
// and breaks the combo; a gain (from 1 or more) shows a healing sparkle at the girl; a full
// gauge (50) fires the ultimate, asks for achievement 4 and empties the gauge.

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/ProgressTimer.h>
#include <engine/Sprite.h>

class AlertLayer;

class StatusBar : public engine::Node {
public:
    static constexpr int kMaxLife = 5;
    static constexpr int kFullFever = 50;

    /// The bars, drawn with the current life and fever (no flash, sound or sparkle), added to
    /// layer at z-order 10. Null on failure.
    static StatusBar* create(engine::Node* layer);

    void initOptions();
    void updateLifeBar();
    void updateFeverBar();

    engine::ProgressTimer* getLifeBar() const { return lifeBar; }
    engine::ProgressTimer* getFeverBar() const { return feverBar; }
    engine::Sprite* getLifeBarBg() const { return lifeBarBg; }
    engine::Sprite* getFeverBarBg() const { return feverBarBg; }
    AlertLayer* getAlertLayer() const { return alertLayer; }

private:
    friend StatusBar* engine::make<StatusBar>();
    StatusBar() = default;

    engine::Sprite* lifeBarBg = nullptr;
    engine::ProgressTimer* lifeBar = nullptr;
    engine::Sprite* feverBarBg = nullptr;
    engine::ProgressTimer* feverBar = nullptr;
    AlertLayer* alertLayer = nullptr;
    int lastLife = -1;
    int lastFever = -1;
};
