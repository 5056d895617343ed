#pragma once
// The count shown between the first touch of a level and the start of play: four frames
// 0.88 s apart, cut off at 3 s by a 0.25 s zoom and fade, after which the view removes
// itself (3.25 s after show()).

#include <engine/Action.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrame.h>

class CountdownView : public engine::Sprite {
public:
    static constexpr float kFrameTime = 0.88f;
    static constexpr float kHold = 3.0f;
    static constexpr float kOut = 0.25f;

    /// An invisible countdown on "go_1.png", added to layer at z-order 11. Null when the
    /// frame is missing.
    static CountdownView* create(engine::Node* layer);

    void initOptions();
    /// Runs the count and plays its sound.
    void show();

private:
    friend CountdownView* engine::make<CountdownView>();
    CountdownView() = default;

    engine::RefVector<engine::SpriteFrame> frames;
};
