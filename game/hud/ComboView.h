#pragma once
// The combo count under the "combo.png" caption near the top centre. Hidden while there is
// no combo: shown from the first frame with one, and hidden again one frame after it falls
// to 0 (the digits go at once, the caption a frame later).

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Sprite.h>

class ComboView : public engine::Node {
public:
    static constexpr float kDigitScale = 1.3f;

    /// The view, hidden, added to layer at z-order 10. Null on failure.
    static ComboView* create(engine::Node* layer);

    void initOptons();
    using engine::Node::update;
    /// Redraws when the combo has changed (the HUD calls it every frame in play).
    void update();
    /// Opacity 0 when hide is true, else 255.
    void changeState(const bool& hide);

    bool isHidden() const { return hidden; }
    engine::Sprite* getComboLabel() const { return comboLabel; }
    /// The digits shown, least significant first.
    const engine::RefVector<engine::Sprite>& getDigits() const { return digits; }

private:
    friend ComboView* engine::make<ComboView>();
    ComboView() = default;

    engine::Sprite* comboLabel = nullptr;
    engine::RefVector<engine::Sprite> digits;
    int shownCombo = 0;
    bool hidden = true;
};
