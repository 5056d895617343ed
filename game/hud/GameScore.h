#pragma once
// The running score at the top of the screen: digit sprites right of the "scoreMc.png"
// caption, rebuilt only when GameData::totalScore has changed. A score of 0 shows no digits.

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Sprite.h>

class GameScore : public engine::Node {
public:
    static constexpr float kDigitScale = 1.5f;

    /// The view, added to layer at z-order 10. Null on failure.
    static GameScore* create(engine::Node* layer);

    void initOptions();
    using engine::Node::update;
    /// Redraws the digits when the score has changed (the HUD calls it every frame in play).
    void update();
    /// Shows a single "number_0.png" digit where the first digit goes (the shown score is kept).
    void reset();

    engine::Sprite* getScoreLabel() const { return scoreLabel; }
    /// The digits shown, least significant first.
    const engine::RefVector<engine::Sprite>& getDigits() const { return digits; }

private:
    friend GameScore* engine::make<GameScore>();
    GameScore() = default;

    void clearDigits();

    engine::Sprite* scoreLabel = nullptr;
    engine::RefVector<engine::Sprite> digits;
    int shownScore = 0;
};
