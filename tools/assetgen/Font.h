#pragma once
// The game's font, loaded from its file for drawing words into pictures.

#include <cairo.h>

#include <string>

namespace assetgen {

/// A font face read with FreeType from a font file. Use one per thread.
class Font {
public:
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    cairo_font_face_t* face() const { return face_; }

private:
    cairo_font_face_t* face_ = nullptr;
};

/// Empties cairo's font caches, which frees the last faces; call once, when no drawing is left.
void releaseFonts();

}  // namespace assetgen
