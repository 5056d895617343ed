#pragma once
// Small pictures for the SDL tests: PNG files made on the spot and screenshots read back.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine::test {

using Rgba = std::array<std::uint8_t, 4>;

/// Writes a width x height PNG whose pixel (x, y) (origin top left) is paint(x, y).
inline void writePng(const std::string& path, int width, int height,
                     const std::function<Rgba(int, int)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = paint(x, y);
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            std::copy(c.begin(), c.end(), p);
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

/// A PNG read back as opaque RGB.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    static Picture load(const std::string& path) {
        Picture p;
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) return p;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(raw);
        if (!s) return p;
        p.width = s->w;
        p.height = s->h;
        p.rgb.resize(static_cast<std::size_t>(s->w * s->h * 3));
        for (int y = 0; y < s->h; ++y)
            std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, s->w * 3,
                        p.rgb.begin() + static_cast<std::ptrdiff_t>(y * s->w * 3));
        SDL_FreeSurface(s);
        return p;
    }
    bool empty() const { return rgb.empty(); }
    /// Pixel at (x, y), origin top left.
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>((y * width + x) * 3);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    /// How far another picture of the same size is from this one, channel by channel.
    struct Difference {
        int worst = 0;
        long channels = 0;  // channels that differ at all
    };
    Difference difference(const Picture& other) const {
        Difference d;
        for (std::size_t i = 0; i < rgb.size() && i < other.rgb.size(); ++i) {
            const int by = std::abs(rgb[i] - other.rgb[i]);
            d.worst = std::max(d.worst, by);
            d.channels += by != 0;
        }
        return d;
    }
};

/// A scratch folder of this test's own (tests run in parallel).
inline std::filesystem::path scratchDir(const std::string& what) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::path(REDHOOD_TEST_TMP) /
               ("sdl-" + what + "-" + info->name() + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

/// A TrueType/OpenType font the machine has (the deps script installs Comic Neue).
inline std::string systemFont() {
    for (const char* f : {"/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f)) return f;
    return {};
}

}  // namespace engine::test
