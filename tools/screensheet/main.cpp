// screensheet: lays screenshots out on one picture, each reduced to a cell with its name under
// it, so that every screen of the game can be looked over at once.
//
//   screensheet OUT.png FONT_FILE COLUMNS NAME=PICTURE.png ...

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Cairo surfaces and contexts are reference counted, so each deleter gives up one reference; a
// context holds its own reference to the surface it draws on.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A 750 x 1134 screenshot shrinks by exactly a third to fill a 250 x 378 cell. The label strip
// lies under the cell, and the gap surrounds each cell with its label.
constexpr int kCellW = 250, kCellH = 378, kLabel = 28, kGap = 12;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: screensheet OUT.png FONT_FILE COLUMNS NAME=PICTURE.png ...\n");
        return 2;
    }
    const std::string out = argv[1], fontFile = argv[2];
    // atoi gives 0 for text that is not a number; the lower bound of 1 keeps the divisions and
    // remainders by columns defined.
    const int columns = std::max(1, std::atoi(argv[3]));
    std::vector<std::pair<std::string, std::string>> shots;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        // The split is at the first '=', so a path may contain that character but a name may not.
        const auto eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "screensheet: %s is not NAME=PICTURE\n", arg.c_str());
            return 2;
        }
        shots.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
    // Rounds up so a part-filled last row still gets its space: 7 shots in 3 columns give (7 + 2)
    // / 3 = 3 rows, on a sheet of 798 x 1266.
    const int rows = static_cast<int>((shots.size() + columns - 1) / columns);
    const int width = kGap + columns * (kCellW + kGap), height = kGap + rows * (kCellH + kLabel + kGap);
    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    Context cr(cairo_create(sheet.get()));
    cairo_set_source_rgb(cr.get(), 0.16, 0.16, 0.18);
    cairo_paint(cr.get());

    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* font = nullptr;
    // If the font cannot be loaded, font stays null and the labels are drawn in cairo's default
    // face.
    if (FT_Init_FreeType(&ft) == 0 && FT_New_Face(ft, fontFile.c_str(), 0, &face) == 0)
        font = cairo_ft_font_face_create_for_ft_face(face, 0);

    int failures = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const double x = kGap + col * (kCellW + kGap), y = kGap + row * (kCellH + kLabel + kGap);
        Surface shot(cairo_image_surface_create_from_png(shots[i].second.c_str()));
        if (cairo_surface_status(shot.get()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "screensheet: cannot read %s\n", shots[i].second.c_str());
            // An unreadable picture leaves its cell and label blank, the others keep their places,
            // and the exit code becomes 1.
            ++failures;
            continue;
        }
        const double sw = cairo_image_surface_get_width(shot.get()),
                     sh = cairo_image_surface_get_height(shot.get());
        // The smaller ratio keeps the proportions and fits both sides: 1500 x 1134 scales by 1/6
        // to 250 x 189, centred across the cell and aligned to its top.
        const double s = std::min(kCellW / sw, kCellH / sh);
        cairo_save(cr.get());
        cairo_translate(cr.get(), x + (kCellW - sw * s) / 2, y);
        cairo_scale(cr.get(), s, s);
        cairo_set_source_surface(cr.get(), shot.get(), 0, 0);
        // The filter belongs to the source pattern, so it has to be set after the surface becomes
        // the source.
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
        // Undoes the shift and scale, so the label is placed and sized in sheet pixels.
        cairo_restore(cr.get());
        if (font) cairo_set_font_face(cr.get(), font);
        cairo_set_font_size(cr.get(), 18);
        cairo_set_source_rgb(cr.get(), 0.95, 0.93, 0.88);
        cairo_move_to(cr.get(), x + 4, y + kCellH + 20);
        cairo_show_text(cr.get(), shots[i].first.c_str());
    }
    cr.reset();
    const cairo_status_t written = cairo_surface_write_to_png(sheet.get(), out.c_str());
    sheet.reset();
    if (font) cairo_font_face_destroy(font);
    if (face) FT_Done_Face(face);
    if (ft) FT_Done_FreeType(ft);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "screensheet: cannot write %s\n", out.c_str());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
