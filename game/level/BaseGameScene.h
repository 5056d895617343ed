#pragma once
// The playing field of level 1 and the base of every later level. The layer scrolls down for
// GameData::timeLimit seconds while spawn steps bring characters in above the visible area
// at the lanes; a tap on a target is judged here against the characters and items over it.
// Once spawning is over and no character is left the layer makes its last move and sets
// GameData::isWin.
//
// In the layer's own space the bottom of the screen is at y = Y (the distance scrolled, the
// absolute value of the layer's y) and the top at Y + H.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <engine/Action.h>
#include <engine/Layer.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Scene.h>

#include "characters/Enity.h"
#include "items/Item.h"
#include "items/LaneJudge.h"
#include "level/GameMap.h"
#include "level/JudgementBoard.h"

class BaseGameScene : public engine::Layer, public LaneJudge {
public:
    static constexpr int kScrollTag = 10;   ///< the level's scroll
    static constexpr int kOpeningTag = 11;  ///< the opening spawn sequence
    static constexpr const char* kName = "GameScene_NAME";

    /// A new scene holding a new level-1 layer at z-order 5.
    static engine::Scene* createScene();
    /// A new level-1 layer, named "GameScene_NAME" and set up. Null on failure.
    static BaseGameScene* create();

    /// The build hook: names the layer and runs the (most derived) initOptions.
    bool init() override;

    /// Level set-up: tuning by mode, the map; nothing moves yet.
    virtual void initOptions();
    /// Not used.
    virtual void updateCenterView();
    /// Starts the scroll, the frame update and the spawn sequence.
    virtual void startGame();
    /// One spawn step (level 1: wolves only).
    virtual void handleEnemyState();
    /// Handles a tap on a target zone: the first character hit dies, then every item hit is
    /// taken.
    void checkIfenemyOnTap(engine::Node* zone) override;
    /// Judges the zone against one character or item: false when they do not overlap or on a
    /// Miss (combo reset), true on a Perfect or Good (score and combo up).
    virtual bool interactsWithEnemy(engine::Node* zone, engine::Node* target);
    /// Shows the judgement picture (a sprite-frame name) on the judgement board, replacing the
    /// last one; nothing without a board.
    virtual void createStatusFonts(const std::string& frameName);
    /// The board that shows this level's judgements (the HUD over it), or null for none.
    void reportJudgementsTo(JudgementBoard* board);
    /// Appends a spawn lane (an x in this layer's space).
    virtual void setPositionXToAppear(float x);

    /// Drops dead characters, then tests for completion.
    void update(float dt) override;

    ~BaseGameScene() override;

    /// Y: how far the layer has scrolled down.
    float getScrolled() const;
    /// M: the map's height (0 without a map).
    float getMapHeight() const;

    engine::RefVector<Enity> characters;
    engine::RefVector<Item> items;
    GameMap* gameMap = nullptr;
    std::int32_t waveCount = 0;
    std::vector<float> positionsXToAppear;

protected:
    BaseGameScene() = default;

    /// A uniformly drawn lane's x (0 without lanes).
    float randomLane();
    /// Two x positions from different lanes, leaving the set of lanes unchanged (only its
    /// order). Needs two lanes; with one both are that lane.
    std::pair<float, float> randomLanePair();
    /// Puts a freshly made character at (x, y) and appends it to the list (null: nothing).
    void placeCharacter(Enity* character, float x, float y);

private:
    friend BaseGameScene* engine::make<BaseGameScene>();

    JudgementBoard* judgementBoard = nullptr;
};
