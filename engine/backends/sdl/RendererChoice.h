#pragma once
// Which SDL renderer a window draws with. A GPU's OpenGL is the fastest; but a machine without
// one often still offers OpenGL, drawn on the processor (Mesa's llvmpipe, softpipe or swrast),
// and that is several times slower than SDL's own software renderer and stalls for shader
// compiles. So the automatic choice takes OpenGL only when it is a real GPU's.

#include <optional>
#include <string>
#include <string_view>

namespace engine::sdl {

class RendererChoice {
public:
    enum class Kind { Auto, Software, Gl };

    /// "auto", "software" or "gl"; nullopt for anything else.
    static std::optional<Kind> parse(std::string_view text);
    static const char* name(Kind kind);
    /// What was asked for: the option when given, else REDHOOD_RENDERER, else auto. A value
    /// that is neither is reported in problem and read as auto.
    static Kind wanted(const std::string& option, const char* environment, std::string& problem);
    /// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the
    /// processor.
    static bool isSoftwareGl(std::string_view glRenderer);
    /// The renderer to use: asked for, or (auto) OpenGL unless its renderer string is a software
    /// rasteriser's or there is no OpenGL at all ("").
    static Kind choose(Kind wanted, std::string_view glRenderer);
    /// Whether this machine can have a GPU's OpenGL at all (Linux: a DRM or NVIDIA device
    /// node). Without one only a software OpenGL is possible, and auto need not load OpenGL to
    /// find that out.
    static bool mayHaveGpu();
};

}  // namespace engine::sdl
