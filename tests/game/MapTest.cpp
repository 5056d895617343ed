// The game map: background copies, walls and house placed from the pictures' sizes.

#include "LevelTestWorld.h"
#include "level/GameMap.h"

namespace {

// Provides a layer in the running scene to hold the map but writes no pictures. Each test writes
// the sizes it needs before GameMap::create, which places everything from them.
class MapTest : public LevelTestWorld {
protected:
    void SetUp() override {
        LevelTestWorld::SetUp();
        layer = engine::Layer::create();
        scene->addChild(layer, 5);
    }

    /// The map's children made from the picture file name.
    static std::vector<engine::Sprite*> sprites(GameMap* map, const std::string& file) {
        // Results keep the order of the map's children, and the tests rely on it to tell copies
        // and rows apart.
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : map->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            // Children that are not sprites, or have no texture, are passed over. Only the last
            // part of the path is compared, because the asset folder differs for each test.
            if (sprite && sprite->getTexture() &&
                std::filesystem::path(sprite->getTexture()->path()).filename() == file)
                found.push_back(sprite);
        }
        return found;
    }

    engine::Layer* layer = nullptr;
};

TEST_F(MapTest, PictureOneScreenHighGivesTwoScreensOfMap) {
    writeLevelPictures(1, 1134);
    GameMap* map = GameMap::create(layer);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getParent(), layer);
    EXPECT_EQ(map->getLocalZOrder(), 1);
    EXPECT_NEAR(map->getMapSize().x, 2 * W, 0.01f);
    EXPECT_NEAR(map->getMapSize().y, 2 * H, 0.01f);

    const auto copies = sprites(map, "fight1Bg.png");
    ASSERT_EQ(copies.size(), 2u);
    // Draw order puts the upper copy (z 1) before the lower one (z 2).
    const engine::Rect upper = copies[0]->getBoundingBox();
    // The lower copy covers 623.7 to 1757.7 and the upper one starts exactly there, so no gap
    // shows as the map scrolls.
    const engine::Rect lower = copies[1]->getBoundingBox();
    EXPECT_NEAR(lower.minY(), 0.55f * H, 0.01f);
    EXPECT_NEAR(lower.maxY(), 1.55f * H, 0.01f);
    EXPECT_NEAR(upper.minY(), 1.55f * H, 0.01f);
    EXPECT_NEAR(upper.maxY(), 2.55f * H, 0.01f);
    EXPECT_NEAR(upper.minX(), 0, 0.01f);
    EXPECT_NEAR(upper.maxX(), W, 0.01f);

    const auto house = sprites(map, "house.png");
    ASSERT_EQ(house.size(), 1u);
    // The house hangs from the map's top, 2268, whatever its own height.
    EXPECT_NEAR(house[0]->getBoundingBox().maxY(), 2 * H, 0.01f);
    EXPECT_NEAR(house[0]->getPositionX(), W / 2, 0.01f);
    EXPECT_EQ(house[0]->getLocalZOrder(), 3);
}

TEST_F(MapTest, PictureTwoScreensHighIsEnlargedToFour) {
    writeLevelPictures(1, 2 * 1134);
    GameMap* map = GameMap::create(layer);
    // The picture is 2 H high and is scaled by 2, so one copy measures 4 H and the two together 8
    // H, or 9072.
    EXPECT_NEAR(map->getMapSize().y, 8 * H, 0.05f);
    for (engine::Sprite* copy : sprites(map, "fight1Bg.png")) EXPECT_NEAR(copy->getScaleY(), 2.0f, 1e-5f);
}

TEST_F(MapTest, ShortPictureIsStretchedToTheScreen) {
    // Half a screen high, so a scale of 2 brings each copy to 1134 and the pair to 2 H.
    writeLevelPictures(1, 567);
    GameMap* map = GameMap::create(layer);
    EXPECT_NEAR(map->getMapSize().y, 2 * H, 0.01f);
}

TEST_F(MapTest, WallsStandFlushWithTheEdgesInTwoRows) {
    // Walls of 567 need a factor of 2 to fill a row. Only the height is stretched: the left wall
    // keeps its width of 40.
    writeLevelPictures(1, 1134, 567);
    GameMap* map = GameMap::create(layer);
    const auto left = sprites(map, "wall1_1.png");
    const auto right = sprites(map, "wall1_2.png");
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const engine::Rect l = left[static_cast<std::size_t>(pass)]->getBoundingBox();
        const engine::Rect r = right[static_cast<std::size_t>(pass)]->getBoundingBox();
        EXPECT_NEAR(l.minX(), 0, 0.01f);
        EXPECT_NEAR(r.maxX(), W, 0.01f);
        EXPECT_NEAR(l.size.height, H, 0.01f) << "a short wall is stretched by H / height";
        EXPECT_NEAR(l.size.width, 40, 0.01f);
        // The first row is positioned at H and the second at 2 H, one screen height apart.
        EXPECT_NEAR(left[static_cast<std::size_t>(pass)]->getPositionY(), pass == 0 ? H : 2 * H, 0.01f);
        EXPECT_EQ(left[static_cast<std::size_t>(pass)]->getLocalZOrder(), 4);
    }
}

TEST_F(MapTest, LevelNumberChoosesThePictures) {
    writeLevelPictures(1, 1134);
    // Both sets exist, so a map that ignored the level number would still load pictures and be
    // caught by the checks below.
    writeLevelPictures(4, 1134);
    // Must be set before create, which picks the file names from it.
    GameData::Level = 4;
    GameMap* map = GameMap::create(layer);
    EXPECT_EQ(sprites(map, "fight4Bg.png").size(), 2u);
    EXPECT_EQ(sprites(map, "wall4_1.png").size(), 2u);
    EXPECT_TRUE(sprites(map, "fight1Bg.png").empty());
}

TEST_F(MapTest, MissingPicturesGiveAnEmptyMapAndDestructionIsLogged) {
    const std::uint64_t from = engine::Log::nextIndex();
    // No pictures were written: the map is still created, only with size zero, so callers get no
    // null here.
    GameMap* map = GameMap::create(layer);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), engine::Vec2(0, 0));
    // The layer was the map's owner, so removing it leads to its destruction, which the log line
    // confirms.
    layer->removeChild(map);
    step(1);
    bool logged = false;
    for (const auto& line : engine::Log::since(from)) logged = logged || line.text == "Delete Map!";
    EXPECT_TRUE(logged);
}

}  // namespace
