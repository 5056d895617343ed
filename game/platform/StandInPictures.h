#pragma once
// Plain pictures drawn in code for the desktop's service stand-ins (the services panel, the
// sponsor card): they stand where a phone shows the service's own screens, so they use no game
// art of their own. Each is a new sprite; with no renderer (headless tests) it is size-only.

#include <engine/Math.h>
#include <engine/Sprite.h>

class StandInPictures {
public:
    StandInPictures() = delete;

    /// A w x h rounded rectangle filled with fill, with a border of borderWidth pixels.
    static engine::Sprite* roundedBox(int w, int h, int radius, engine::Color4B fill, engine::Color4B border,
                                      int borderWidth);
    /// A round close button of the given diameter: a disc with a cross.
    static engine::Sprite* closeButton(int diameter, engine::Color4B disc, engine::Color4B cross);
};
