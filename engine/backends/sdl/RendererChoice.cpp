/*
 * Turns a setting's text and an OpenGL renderer string into a renderer kind. The text is settled
 * first; an explicit kind then passes through choose() untouched, and only Auto is decided by the
 * string. Nothing is kept between calls.
 */
#include "RendererChoice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace engine::sdl {

std::optional<RendererChoice::Kind> RendererChoice::parse(std::string_view text) {
    if (text == "auto") return Kind::Auto;
    if (text == "software") return Kind::Software;
    if (text == "gl") return Kind::Gl;
    return std::nullopt;
}

const char* RendererChoice::name(Kind kind) {
    switch (kind) {
        case Kind::Software:
            return "software";
        case Kind::Gl:
            return "gl";
        case Kind::Auto:
            break;
    }
    return "auto";
}

RendererChoice::Kind RendererChoice::wanted(const std::string& option, const char* environment,
                                            std::string& problem) {
    problem.clear();
    // A non-empty option hides the environment even when misspelt: option "opengl" with
    // environment "gl" gives Auto and a problem. Null is swapped for "" because a std::string
    // cannot be built from it.
    const std::string text = !option.empty() ? option : environment ? environment : "";
    if (text.empty()) return Kind::Auto;
    if (const auto kind = parse(text)) return *kind;
    problem = "unknown renderer \"" + text + "\" (auto, software or gl); choosing automatically";
    return Kind::Auto;
}

bool RendererChoice::isSoftwareGl(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // The names searched for below are lower case. The unsigned char parameter matters, as
    // std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(software) != std::string::npos) return true;
    return false;
}

RendererChoice::Kind RendererChoice::choose(Kind wanted, std::string_view glRenderer) {
    if (wanted != Kind::Auto) return wanted;
    return glRenderer.empty() || isSoftwareGl(glRenderer) ? Kind::Software : Kind::Gl;
}

bool RendererChoice::mayHaveGpu() {
#ifdef __linux__
    // With an error_code a failed lookup counts as absent instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists("/dev/dri", ec)) return true;
    return std::filesystem::exists("/dev/nvidiactl", ec) || std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

}  // namespace engine::sdl
