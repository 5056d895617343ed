// Sprites: content size from the frame, and quads for trimmed, rotated and flipped frames.

#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

// Draws one sprite on its own and returns its quad.
Quad drawn(Sprite* s) {
    // Stands in for a real renderer: it draws nothing and keeps the quad it is handed, so a test
    // can read the final vertices.
    struct Catch : Renderer {
        // Value-initialised, so a sprite that queues nothing yields a default quad instead of
        // garbage.
        Quad last{};
        Texture* loadTexture(const std::string&) override { return nullptr; }
        Texture* createTexture(int, int, const std::uint8_t*) override { return nullptr; }
        Texture* renderText(const std::string&, float, const std::string&, TextAlign, float) override {
            return nullptr;
        }
        void beginFrame(Color4B) override {}
        // Keeps the first quad of the latest call, which is enough for one sprite without
        // children.
        void drawQuads(Texture*, BlendMode, const Quad* q, std::size_t) override { last = q[0]; }
        void endFrame() override {}
        bool saveScreenshot(const std::string&) override { return false; }
        std::size_t drawCallsLastFrame() const override { return 0; }
    } renderer;
    RenderQueue queue;
    // Visiting only fills the queue; the flush is what reaches drawQuads. With the identity as
    // parent transform, vertices come out in the same coordinates as the sprite's position.
    s->visit(queue, Transform::identity(), 255, false);
    queue.flush(renderer);
    return renderer.last;
}

// Texture coordinates get the tighter tolerance because they are fractions of the sheet: one texel
// of 256 is only about 0.004.
void expectVertex(const Vertex& v, float x, float y, float u, float vv, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4) << what;
    EXPECT_NEAR(v.y, y, 1e-4) << what;
    EXPECT_NEAR(v.u, u, 1e-6) << what;
    EXPECT_NEAR(v.v, vv, 1e-6) << what;
}

class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A size with no renderer data is enough, as the tests use the texture only to turn pixels
        // into fractions.
        sheet = make<Texture>(256, 128, "sheet.png", nullptr, nullptr);
    }
    void TearDown() override {
        Ref::drainReleasePool();
        EngineTest::TearDown();
    }
    Ptr<Texture> sheet;
};

TEST_F(SpriteTest, ATrimmedFrameSitsInItsOriginalBoxByItsOffset) {
    // 30 x 40 picture trimmed out of a 50 x 60 original, its centre 2 right and 3 down.
    SpriteFrame* f = SpriteFrame::create(sheet, Rect(10, 20, 30, 40), false, Vec2(2, -3), Size(50, 60));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(s->getContentSize(), Size(50, 60));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    s->setPosition(200, 300);  // the box spans (175, 270) to (225, 330)
    const Quad q = drawn(s);
    // Positions grow upwards but v grows downwards from the sheet's top, so v0 belongs to the top
    // vertices and v1 to the bottom ones.
    const float u0 = 10 / 256.f, u1 = 40 / 256.f, v0 = 20 / 128.f, v1 = 60 / 128.f;
    // The margin left by trimming is halved, then shifted by the offset: (50 - 30) / 2 + 2 = 12
    // across and (60 - 40) / 2 - 3 = 7 up. Adding the picture's size gives 42 and 47.
    expectVertex(q.bl, 175 + 12, 270 + 7, u0, v1, "bottom left");
    expectVertex(q.tl, 175 + 12, 270 + 47, u0, v0, "top left");
    expectVertex(q.tr, 175 + 42, 270 + 47, u1, v0, "top right");
    expectVertex(q.br, 175 + 42, 270 + 7, u1, v1, "bottom right");

    s->setFlippedX(true);  // mirrored in its box, picture and offset alike
    const Quad m = drawn(s);
    // The left margin becomes the old right one, 50 - 42 = 8, and the right edge 8 + 30 = 38. The
    // u values swap sides while y and v stay.
    expectVertex(m.bl, 175 + 8, 270 + 7, u1, v1, "flipped bottom left");
    expectVertex(m.tr, 175 + 38, 270 + 47, u0, v0, "flipped top right");
}

TEST_F(SpriteTest, ARotatedFrameIsReadTurnedBack) {
    // Stored a quarter turn clockwise: the 30 x 40 picture occupies 40 x 30 at (100, 10).
    SpriteFrame* f = SpriteFrame::create(sheet, Rect(100, 10, 30, 40), true, Vec2(), Size(30, 40));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    // With this anchor and no position set, the box starts at the origin and the vertices equal
    // the picture's own size.
    s->setAnchorPoint(Vec2(0, 0));
    EXPECT_EQ(s->getContentSize(), Size(30, 40));
    const Quad q = drawn(s);
    // The frame's rectangle gives the upright size, so the area read from the sheet swaps it: 100
    // + 40 = 140 across and 10 + 30 = 40 down.
    const float u0 = 100 / 256.f, u1 = 140 / 256.f, v0 = 10 / 128.f, v1 = 40 / 128.f;
    // The stored right edge is the picture's top, so both top vertices take u1, and going from
    // left to right on screen moves down the sheet.
    expectVertex(q.tl, 0, 40, u1, v0, "top left: the stored top right");
    expectVertex(q.tr, 30, 40, u1, v1, "top right: the stored bottom right");
    expectVertex(q.bl, 0, 0, u0, v0, "bottom left: the stored top left");
    expectVertex(q.br, 30, 0, u0, v1, "bottom right: the stored bottom left");
}

TEST_F(SpriteTest, FramesChangeTheContentSizeAndAMissingPictureLeavesAnEmptySprite) {
    Sprite* s = Sprite::createWithTexture(sheet);
    EXPECT_EQ(s->getContentSize(), Size(256, 128));
    // The content size follows the untrimmed 16 x 12, not the 8 x 8 rectangle.
    s->setSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 8, 8), false, {}, Size(16, 12)));
    EXPECT_EQ(s->getContentSize(), Size(16, 12));
    // The cast gives the null a type, so the call goes to the version that takes a frame.
    s->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    EXPECT_EQ(s->getContentSize(), Size(16, 12));  // kept

    // A missing picture still gives a usable sprite object, one without size or texture.
    Sprite* empty = Sprite::create("no/such/picture.png");
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getTexture(), nullptr);
    RenderQueue queue;
    empty->visit(queue, Transform::identity(), 255, false);
    // Without a texture nothing may be queued, or the renderer would be asked to draw with none.
    EXPECT_EQ(queue.quadCount(), 0u);
}

}  // namespace
