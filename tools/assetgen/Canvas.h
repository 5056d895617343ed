#pragma once
// A transparent ARGB picture with a cairo context, and the colour type the drawings use.

#include <cairo.h>

#include <cstdint>
#include <filesystem>

namespace assetgen {

/// A colour with components in 0..1.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

/// 0xRRGGBB to a colour.
constexpr Rgb hex(std::uint32_t v) {
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}
/// a at t = 0, b at t = 1.
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);
Rgb darken(Rgb c, double t);

/// How much a picture is stretched on the screen: a pixel shows as sx x sy design units.
struct Stretch {
    double sx = 1, sy = 1;
};

/// An owned cairo image surface (premultiplied ARGB32, starts transparent) and its context.
/// Move-only. PNGs written from it carry no time stamp, so equal drawings give equal files.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    /// Flushes pending drawing and writes the picture; throws std::runtime_error on failure.
    void writePng(const std::filesystem::path& path) const;
    /// Premultiplied ARGB of one pixel (after a flush).
    std::uint32_t pixel(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

/// Sets up a context so that the drawing code works in design units on the screen: the picture
/// of pw x ph pixels shown with the stretch s covers pw*sx x ph*sy units, origin top left.
void enterDisplaySpace(cairo_t* cr, Stretch s);

}  // namespace assetgen
