// A still frame does no scene-graph work: no transform is rebuilt and no child list is
// re-sorted unless something moved or changed order, and then only for what changed.

#include <gtest/gtest.h>

#include "EngineTest.h"
#include "core/WorkCounters.h"
#include "engine/Engine.h"
#include "engine/NullBackends.h"

using namespace engine;

namespace {

class WorkCountersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Runtime& rt = Runtime::instance();
        rt.setRenderer(&renderer);
        Ptr<Texture> texture = make<Texture>(16, 16, "t", nullptr, nullptr);
        scene = Scene::create();
        parent = Node::create();
        scene->addChild(parent);
        // Added against their z-order, so the first frame has a list to sort.
        for (int i = 0; i < 5; ++i) {
            Sprite* s = Sprite::createWithTexture(texture);
            s->setPosition(10.0f * static_cast<float>(i), 20);
            s->setRotation(15);
            parent->addChild(s, 5 - i);
            sprites.push_back(s);
        }
        rt.runWithScene(scene);
        rt.stepFrame();
    }
    void TearDown() override {
        Runtime::instance().setRenderer(nullptr);
        EngineTest::TearDown();
    }

    /// Transforms rebuilt and lists sorted during one frame.
    std::pair<std::uint64_t, std::uint64_t> frame() {
        WorkCounters& c = WorkCounters::instance();
        const auto transforms = c.transformsRecomputed, sorts = c.childSorts;
        Runtime::instance().stepFrame();
        return {c.transformsRecomputed - transforms, c.childSorts - sorts};
    }

    NullRenderer renderer;
    Scene* scene = nullptr;
    Node* parent = nullptr;
    std::vector<Sprite*> sprites;
};

TEST_F(WorkCountersTest, AStillFrameRebuildsNothing) {
    EXPECT_EQ(renderer.quadsLastFrame(), 5u);
    EXPECT_EQ(frame(), std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
    // Setting what a node already has is no change.
    for (Sprite* s : sprites) {
        s->setPosition(s->getPosition());
        s->setScale(s->getScaleX(), s->getScaleY());
        s->setRotation(s->getRotation());
        s->setAnchorPoint(s->getAnchorPoint());
    }
    EXPECT_EQ(frame(), std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
}

TEST_F(WorkCountersTest, OnlyWhatChangedIsRebuilt) {
    sprites[1]->setPositionY(40);
    sprites[3]->setScale(2);
    EXPECT_EQ(frame(), std::make_pair(std::uint64_t{2}, std::uint64_t{0}));
    sprites[0]->setLocalZOrder(-1);
    EXPECT_EQ(frame(), std::make_pair(std::uint64_t{0}, std::uint64_t{1}));
    // A node moved by an action is rebuilt every frame it moves, and no longer once it stops.
    sprites[2]->runAction(MoveTo::create(0.05f, Vec2(100, 100)));  // three frames
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame().first, 1u);
    EXPECT_EQ(frame().first, 0u);
}

}  // namespace
