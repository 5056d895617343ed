#pragma once
// The heart counter: a heart icon followed by "x" and the number of hearts (replays of a lost
// level). Each HUD builds a new one from GameData::Heart.

#include <vector>

#include <engine/Action.h>
#include <engine/Label.h>
#include <engine/Node.h>
#include <engine/Sprite.h>

class Heart : public engine::Node {
public:
    static constexpr const char* kFont = "fonts/Marker Felt.ttf";

    /// The counter, added to layer at z-order 10. Null on failure.
    static Heart* create(engine::Node* layer);

    void initOptions();
    using engine::Node::update;
    /// Spends one heart and shows the new count; with none left it stays at 0, leaves the
    /// label alone and returns false.
    bool update();

    engine::Label* getCountLabel() const { return countLabel; }
    engine::Sprite* getIcon() const { return icon; }

private:
    friend Heart* engine::make<Heart>();
    Heart() = default;

    engine::Sprite* icon = nullptr;
    engine::Label* countLabel = nullptr;
    /// Dark copies of the count round it: an outline that reads on pale paths and dark woods.
    std::vector<engine::Label*> outline;
};
