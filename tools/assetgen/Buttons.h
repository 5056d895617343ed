#pragma once
// Button faces shared by every screen: glossy pills and round buttons with a lip, and the
// cream icons drawn on them.

#include <cairo.h>

#include <string>

#include "Canvas.h"
#include "Font.h"

namespace assetgen {

/// A glossy pill filling (x, y, w, h) with a darker lip at the bottom.
void pillFace(cairo_t* cr, double x, double y, double w, double h, Rgb base);
/// A glossy round button of radius r centred on (cx, cy).
void roundFace(cairo_t* cr, double cx, double cy, double r, Rgb base);
/// Words on a button: cream with a dark outline, fitted into maxWidth.
void buttonWords(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy, double size,
                 double maxWidth);

// Icons, drawn in cream with an outline, to fit a circle of radius r.
void playIcon(cairo_t* cr, double cx, double cy, double r);
void pauseIcon(cairo_t* cr, double cx, double cy, double r);
void restartIcon(cairo_t* cr, double cx, double cy, double r);
void homeIcon(cairo_t* cr, double cx, double cy, double r);
void speakerIcon(cairo_t* cr, double cx, double cy, double r, bool on);
void trophyIcon(cairo_t* cr, double cx, double cy, double r);
void medalIcon(cairo_t* cr, double cx, double cy, double r);
void letterIcon(cairo_t* cr, const Font& font, const std::string& letter, double cx, double cy, double r);

}  // namespace assetgen
