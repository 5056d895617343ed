// The window's renderer is chosen on purpose: OpenGL when it is a GPU's, SDL's software renderer
// when the only OpenGL draws on the processor (or there is none), and whatever was asked for
// when the option or REDHOOD_RENDERER names one.

#include "RendererChoice.h"

#include <gtest/gtest.h>

using engine::sdl::RendererChoice;
using Kind = RendererChoice::Kind;

namespace {

TEST(RendererChoiceTest, AutoFollowsTheGlRendererString) {
    const struct {
        const char* gl;
        Kind chosen;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Kind::Software},
        {"softpipe", Kind::Software},
        {"Mesa DRI swrast", Kind::Software},
        {"Software Rasterizer", Kind::Software},
        {"LLVMPIPE", Kind::Software},
        {"", Kind::Software},  // no OpenGL at all
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Kind::Gl},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", Kind::Gl},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", Kind::Gl},
        {"direct3d", Kind::Gl},  // accelerated and not OpenGL
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RendererChoice::choose(Kind::Auto, c.gl), c.chosen) << c.gl;
        // Asked for by name, either renderer is taken whatever the machine has.
        EXPECT_EQ(RendererChoice::choose(Kind::Software, c.gl), Kind::Software) << c.gl;
        EXPECT_EQ(RendererChoice::choose(Kind::Gl, c.gl), Kind::Gl) << c.gl;
    }
}

TEST(RendererChoiceTest, TheOptionWinsOverTheEnvironmentAndNonsenseIsAuto) {
    const struct {
        const char* option;
        const char* environment;
        Kind wanted;
        bool problem;
    } cases[] = {
        {"", nullptr, Kind::Auto, false},        {"", "", Kind::Auto, false},
        {"", "software", Kind::Software, false}, {"", "gl", Kind::Gl, false},
        {"gl", "software", Kind::Gl, false},     {"software", "gl", Kind::Software, false},
        {"auto", "software", Kind::Auto, false}, {"", "vulkan", Kind::Auto, true},
        {"", "Software", Kind::Auto, true},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(RendererChoice::wanted(c.option, c.environment, problem), c.wanted)
            << c.option << " / " << (c.environment ? c.environment : "(unset)");
        EXPECT_EQ(!problem.empty(), c.problem) << problem;
        if (c.problem) {
            EXPECT_NE(problem.find(c.environment), std::string::npos) << problem;
        }
    }
}

}  // namespace
