/*
 * Owns a cairo ARGB32 picture with its drawing context, and saves it as an RGBA PNG. Drawing goes
 * through the context; writePng then flushes it and converts it row by row through pixel. Both
 * cairo objects pass to the new owner on a move, and setup and write failures are thrown as
 * std::runtime_error.
 */
#include "Canvas.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

// t = 0 gives a and t = 1 gives b; t is not clamped, so keep it within 0 to 1.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighten(Rgb c, double t) {
    return mix(c, {1, 1, 1}, t);
}
Rgb darken(Rgb c, double t) {
    return mix(c, {0, 0, 0}, t);
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // cairo reports failure through an error object, not null, so the status has to be asked.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " picture");
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// The nulls left behind make the other destructor skip its release.
Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
        width_ = other.width_;
        height_ = other.height_;
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
    }
    return *this;
}

void Canvas::writePng(const std::filesystem::path& path) const {
    // pixel reads the memory directly, so pending drawing must reach it first.
    cairo_surface_flush(surface_);
    std::filesystem::create_directories(path.parent_path());
    // Our own writer rather than cairo's: the same bytes (no time stamp, no text chunks), but a
    // lighter compression level, which keeps a clean build's generation within seconds.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path.string());
    }
    // Built before setjmp, because a libpng error jumps back without running destructors.
    std::vector<unsigned char> row(static_cast<std::size_t>(width_) * 4);
    // Gives 0 at first; a libpng error in the calls below comes back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 2);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // cairo keeps premultiplied ARGB; PNG wants straight RGBA.
            const std::uint32_t p = pixel(x, y);
            const unsigned a = p >> 24;
            unsigned char* out = &row[static_cast<std::size_t>(x) * 4];
            // Undoes the premultiply with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 =
            // 128. As c does not exceed a in premultiplied data, the result stays within 255; a =
            // 0 must skip the division.
            auto straight = [a](unsigned c) { return a == 0 ? 0u : (c * 255 + a / 2) / a; };
            out[0] = static_cast<unsigned char>(straight((p >> 16) & 0xff));
            out[1] = static_cast<unsigned char>(straight((p >> 8) & 0xff));
            out[2] = static_cast<unsigned char>(straight(p & 0xff));
            out[3] = static_cast<unsigned char>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

// Rows are stepped by stride, which may exceed width * 4. x and y must lie inside the picture.
std::uint32_t Canvas::pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
}

// With sx = 0.5 one unit then covers two canvas pixels across. The scale multiplies what is
// already set, so a second call would compound it.
void enterDisplaySpace(cairo_t* cr, Stretch s) {
    cairo_scale(cr, 1.0 / s.sx, 1.0 / s.sy);
}

}  // namespace assetgen
