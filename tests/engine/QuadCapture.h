#pragma once
// A renderer for tests that draws nothing and keeps every quad handed to it, with the texture
// and blend mode of its batch, so a test can check what a node put on screen.

#include <vector>

#include "engine/Node.h"
#include "engine/NullBackends.h"

namespace engine::test {

class QuadCapture : public NullRenderer {
public:
    struct Drawn {
        Texture* texture;
        BlendMode blend;
        Quad quad;
    };
    void drawQuads(Texture* texture, BlendMode blend, const Quad* quads, std::size_t count) override {
        NullRenderer::drawQuads(texture, blend, quads, count);
        for (std::size_t i = 0; i < count; ++i) drawn.push_back({texture, blend, quads[i]});
    }
    /// Draws node's own quads with the given world transform and returns them.
    std::vector<Drawn> capture(Node& node, const Transform& world = Transform::identity(),
                               std::uint8_t opacity = 255) {
        drawn.clear();
        RenderQueue queue;
        node.draw(queue, world, opacity);
        beginFrame({});
        queue.flush(*this);
        endFrame();
        return drawn;
    }
    std::vector<Drawn> drawn;
};

}  // namespace engine::test
