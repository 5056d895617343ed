// The render queue: batching of consecutive quads, global z-order, and the draw order the
// scene graph hands it.

#include <gtest/gtest.h>

#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

// Remembers every draw call.
class RecordingRenderer : public Renderer {
public:
    // One drawQuads call with its own copy of the quads, so it can be read after the queue has
    // been flushed and emptied.
    struct Call {
        Texture* texture;
        BlendMode blend;
        std::vector<Quad> quads;
    };
    // The loading and text functions return null because these tests make their textures
    // themselves.
    Texture* loadTexture(const std::string&) override { return nullptr; }
    Texture* createTexture(int, int, const std::uint8_t*) override { return nullptr; }
    Texture* renderText(const std::string&, float, const std::string&, TextAlign, float) override {
        return nullptr;
    }
    // Starts the record afresh with each frame, so after a second drawNow() only the second frame
    // is seen.
    void beginFrame(Color4B) override { calls.clear(); }
    void drawQuads(Texture* t, BlendMode b, const Quad* q, std::size_t n) override {
        calls.push_back({t, b, std::vector<Quad>(q, q + n)});
    }
    void endFrame() override {}
    bool saveScreenshot(const std::string&) override { return false; }
    std::size_t drawCallsLastFrame() const override { return calls.size(); }

    /// The x of each quad's bottom-left corner, in submission order.
    std::vector<float> order() const {
        // Flattens the calls, so the drawing order can be checked however the quads were batched.
        std::vector<float> xs;
        for (const Call& c : calls)
            for (const Quad& q : c.quads) xs.push_back(q.bl.x);
        return xs;
    }
    std::vector<Call> calls;
};

// The x value serves as a label that order() reads back; the other fields stay zero.
Quad quadAt(float x) {
    Quad q{};
    q.bl.x = x;
    return q;
}

TEST(RenderQueueTest, ConsecutiveQuadsWithTheSameTextureAndBlendShareOneCall) {
    Ptr<Texture> a = make<Texture>(4, 4, "a", nullptr, nullptr);
    Ptr<Texture> b = make<Texture>(4, 4, "b", nullptr, nullptr);
    RecordingRenderer r;
    RenderQueue q;
    q.add(a, BlendMode::Normal, quadAt(0), 0);
    q.add(a, BlendMode::Normal, quadAt(1), 0);
    q.add(b, BlendMode::Normal, quadAt(2), 0);
    q.add(a, BlendMode::Normal, quadAt(3), 0);
    q.add(a, BlendMode::Additive, quadAt(4), 0);
    q.add(nullptr, BlendMode::Normal, quadAt(5), 0);
    EXPECT_EQ(q.quadCount(), 6u);
    // Only neighbours are joined: quads 0 and 1 share a call, 2 changes the texture, 3 returns to
    // a but no longer touches the first batch, 4 changes the blend mode and 5 has no texture. That
    // makes five calls.
    EXPECT_EQ(q.flush(r), 5u);
    ASSERT_EQ(r.calls.size(), 5u);
    EXPECT_EQ(r.calls[0].quads.size(), 2u);
    EXPECT_EQ(r.calls[3].blend, BlendMode::Additive);
    EXPECT_EQ(r.calls[4].texture, nullptr);
    EXPECT_EQ(r.order(), (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(q.quadCount(), 0u);  // flushed
}

TEST(RenderQueueTest, GlobalZOrderSortsStablyAndMayJoinBatches) {
    Ptr<Texture> a = make<Texture>(4, 4, "a", nullptr, nullptr);
    Ptr<Texture> b = make<Texture>(4, 4, "b", nullptr, nullptr);
    RecordingRenderer r;
    RenderQueue q;
    q.add(a, BlendMode::Normal, quadAt(0), 0);
    q.add(b, BlendMode::Normal, quadAt(1), 2);
    q.add(a, BlendMode::Normal, quadAt(2), 0);
    q.add(b, BlendMode::Normal, quadAt(3), -1);
    // Sorted by global z the quads run 3, 0, 2, 1. Quads 0 and 2 keep their relative order and,
    // now adjacent with the same texture, share a call, so four quads need three calls.
    EXPECT_EQ(q.flush(r), 3u);
    EXPECT_EQ(r.order(), (std::vector<float>{3, 0, 2, 1}));
}

// Runs a scene against the recording renderer, so tests can check what a full drawNow() submits.
// The sprites share one texture, which leaves order and colour as the things that vary.
class SceneDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Runtime::instance().setRenderer(&renderer);
        scene = Scene::create();
        Runtime::instance().runWithScene(scene);
        texture = make<Texture>(10, 10, "t", nullptr, nullptr);
    }
    void TearDown() override {
        // The runtime holds a plain pointer to a member of this fixture, so it is taken back
        // before the fixture is destroyed.
        Runtime::instance().setRenderer(nullptr);
        EngineTest::TearDown();
    }
    Sprite* sprite(float x) {
        Sprite* s = Sprite::createWithTexture(texture);
        // With the anchor in the bottom-left corner, the x of the drawn corner is exactly the
        // sprite's position plus that of its parents.
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, 0);
        return s;
    }
    RecordingRenderer renderer;
    Scene* scene = nullptr;
    Ptr<Texture> texture;
};

TEST_F(SceneDrawTest, TreeOrderNegativeZBelowTheParentAndGlobalZOnTop) {
    Sprite* parent = sprite(100);
    scene->addChild(parent);
    parent->addChild(sprite(10), -1);  // at 110: below its parent
    parent->addChild(sprite(20), 1);   // at 120
    Sprite* raised = sprite(30);
    parent->addChild(raised, 0);  // at 130
    Sprite* sibling = sprite(200);
    scene->addChild(sibling);
    Sprite* hidden = sprite(300);
    hidden->setVisible(false);
    hidden->addChild(sprite(0));  // hidden with its parent
    scene->addChild(hidden);

    Runtime::instance().drawNow();
    // Local z decides among siblings, not the order of adding: the child at 130 was added last but
    // has z 0, so it comes before the one at 120 with z 1. The sibling at 200 follows the parent's
    // whole subtree.
    EXPECT_EQ(renderer.order(), (std::vector<float>{110, 100, 130, 120, 200}));
    EXPECT_EQ(renderer.calls.size(), 1u);  // one texture: one call
    raised->setGlobalZOrder(1);
    Runtime::instance().drawNow();
    // A global z of 1 lifts the sprite out of its place in the tree and past everything at 0,
    // including its parent's sibling.
    EXPECT_EQ(renderer.order(), (std::vector<float>{110, 100, 120, 200, 130}));
}

TEST_F(SceneDrawTest, OpacityAndColourReachTheVertices) {
    Sprite* parent = sprite(0);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    scene->addChild(parent);
    Sprite* child = sprite(50);
    child->setColor(Color3B{255, 0, 10});
    parent->addChild(child);
    Runtime::instance().drawNow();
    ASSERT_EQ(renderer.calls.size(), 1u);
    const auto& quads = renderer.calls[0].quads;
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].tl.color, (Color4B{255, 255, 255, 128}));
    // The child's own opacity was left alone, so its alpha of 128 comes from the parent. The
    // colour is its own, and the parent's vertices stay white.
    EXPECT_EQ(quads[1].br.color, (Color4B{255, 0, 10, 128}));
}

// A quad at opacity 0 would leave every pixel as it was: it is not drawn at all, also when the
// opacity comes down from a parent.
TEST_F(SceneDrawTest, FullyTransparentSpritesAreNotDrawn) {
    Sprite* flash = sprite(0);
    flash->setOpacity(0);
    scene->addChild(flash);
    Sprite* parent = sprite(10);
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(sprite(20));
    scene->addChild(parent);
    Runtime::instance().drawNow();
    // The flash at x 0 is missing, and the child appears at 10 + 20 = 30.
    EXPECT_EQ(renderer.order(), (std::vector<float>{10, 30}));
    parent->setOpacity(0);
    flash->setOpacity(1);
    Runtime::instance().drawNow();
    // The child was never made transparent itself, but the parent's 0 cascades to it and both
    // vanish. The flash at opacity 1 is drawn again, so only exactly 0 is skipped.
    EXPECT_EQ(renderer.order(), (std::vector<float>{0}));
}

}  // namespace
