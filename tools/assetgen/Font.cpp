#include "Font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace assetgen {
namespace {

const cairo_user_data_key_t kFaceKey{};

/// Each font has a FreeType library of its own (FreeType objects are not shared between
/// threads); the face and then its library go when cairo lets go of the face.
void releaseFace(void* face) {
    FT_Face f = static_cast<FT_Face>(face);
    FT_Library library = f->glyph->library;
    FT_Done_Face(f);
    FT_Done_FreeType(library);
}

}  // namespace

Font::Font(const std::string& path) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        throw std::runtime_error("cannot read the font " + path);
    }
    face_ = cairo_ft_font_face_create_for_ft_face(face, 0);
    // The FreeType face lives exactly as long as cairo's face that draws with it.
    if (cairo_font_face_set_user_data(face_, &kFaceKey, face, releaseFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face_);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        throw std::runtime_error("cannot use the font " + path);
    }
}

Font::~Font() {
    // cairo may still hold the face in its font caches (it is released with them, see
    // releaseFonts); the library that made it stays until then too.
    cairo_font_face_destroy(face_);
}

void releaseFonts() {
    cairo_debug_reset_static_data();
}

}  // namespace assetgen
