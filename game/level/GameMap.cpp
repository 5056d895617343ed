/*
 * Builds a level's backdrop once, from pictures named after GameData::Level, and adds up its
 * height as it goes. The background copies come first because their scaled heights make mapSize,
 * and the house is then hung from that total. Z-orders keep the layers apart: backgrounds at 1 and
 * 2, the house at 3, the walls in front at 4.
 */
#include "level/GameMap.h"

#include <cstdio>
#include <string>

#include <engine/Log.h>
#include <engine/Runtime.h>
#include <engine/Sprite.h>

#include "app/GameData.h"

namespace {

// The larger of H / height and height / H, so never below 1. A picture that failed to load
// (height 0) keeps scale 1.
float verticalScale(float pictureHeight, float designHeight) {
    if (pictureHeight <= 0) return 1;
    const float a = designHeight / pictureHeight;
    const float b = pictureHeight / designHeight;
    return a < b ? b : a;
}

// A pattern with one %d simply ignores b. Names longer than 63 characters are cut off.
std::string formatted(const char* pattern, int a, int b = 0) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

}  // namespace

GameMap* GameMap::create(engine::Node* layer) {
    auto* map = engine::make<GameMap>();
    if (!map->init()) return nullptr;
    // The pictures are built before the map joins the layer; with a null layer it is returned
    // unattached.
    map->initOptions();
    if (layer) layer->addChild(map, 1);
    return map;
}

GameMap::~GameMap() {
    engine::Log::debug("GameMap", "Delete Map!");
}

void GameMap::initOptions() {
    const engine::Size design = engine::Runtime::instance().getDesignSize();
    const double W = design.width;
    const double H = design.height;
    mapSize = engine::Vec2(0, 0);

    const std::string background = formatted("fight%dBg.png", GameData::Level);
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* copy = engine::Sprite::create(background);
        const engine::Size picture = copy->getContentSize();
        const float sx = picture.width > 0 ? static_cast<float>(W / picture.width) : 1.0f;
        copy->setScale(sx, verticalScale(picture.height, static_cast<float>(H)));
        // Read after setScale, because the bounding box gives the scaled height. The copies'
        // positions lie exactly h apart, so they meet without a gap: with H = 1000 and h = 1250
        // they are at 2300 and 1050, and mapSize.y ends at 2500.
        const double h = copy->getBoundingBox().size.height;
        const double y = i == 0 ? 1.05 * H + h : 1.05 * H;
        copy->setPosition(static_cast<float>(W / 2), static_cast<float>(y));
        const engine::Rect box = copy->getBoundingBox();
        mapSize += engine::Vec2(box.size.width, box.size.height);
        addChild(copy, i + 1);
    }

    for (int pass = 0; pass < 2; ++pass) {
        for (int side = 1; side <= 2; ++side) {
            engine::Sprite* wall = engine::Sprite::create(formatted("wall%d_%d.png", GameData::Level, side));
            wall->setScaleY(verticalScale(wall->getContentSize().height, static_cast<float>(H)));
            const engine::Rect box = wall->getBoundingBox();
            const double w = box.size.width;
            const double h = box.size.height;
            // Half a wall's width in from each edge, so both walls sit flush with the sides of the
            // screen.
            const double x = side == 1 ? w / 2 : W - w / 2;
            wall->setPosition(static_cast<float>(x), static_cast<float>(pass == 0 ? H : H + h));
            addChild(wall, 4);
        }
    }

    engine::Sprite* house = engine::Sprite::create("house.png");
    const engine::Size picture = house->getContentSize();
    float scale = 1;
    // The smaller ratio lets the whole house fit the screen undistorted: a 300 by 800 picture on
    // 600 by 1000 has ratios 2 and 1.25, takes 1.25 and is drawn 375 by 1000. An empty picture
    // keeps scale 1, which avoids dividing by zero.
    if (picture.width > 0 && picture.height > 0)
        scale = W / picture.width > H / picture.height ? static_cast<float>(H / picture.height)
                                                       : static_cast<float>(W / picture.width);
    house->setScale(scale);
    const double houseHeight = house->getBoundingBox().size.height;
    house->setPosition(static_cast<float>(W / 2), static_cast<float>(mapSize.y - houseHeight / 2));
    addChild(house, 3);
}
