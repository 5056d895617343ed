#pragma once
// The scrolling background of a level: two stacked copies of the level's picture, two pairs
// of side walls and the grandmother's house whose top edge is the map's top line. Its height
// tells the level how far to scroll.

#include <engine/Action.h>
#include <engine/Math.h>
#include <engine/Node.h>

class GameMap : public engine::Node {
public:
    /// Builds the map for GameData::Level and adds it to layer at z-order 1.
    static GameMap* create(engine::Node* layer);

    /// Builds the pictures and sets the size; run once by create.
    void initOptions();
    /// (2 W, 2 h) for background copies h high; (0, 0) before the map is built.
    engine::Vec2 getMapSize() const { return mapSize; }

    ~GameMap() override;

private:
    friend GameMap* engine::make<GameMap>();
    GameMap() = default;

    engine::Vec2 mapSize;
};
