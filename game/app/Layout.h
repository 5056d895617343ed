#pragma once
// Small pieces of screen layout every part of the game shares: the design size, a picture
// stretched to a size, the dimmed full-screen overlay with its board, and the create() of an
// overlay layer.

#include <cstdint>

#include <engine/Layer.h>
#include <engine/Math.h>
#include <engine/Ref.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

class Layout {
public:
    Layout() = delete;

    /// The z-order of an overlay in its scene: over the level and its HUD.
    static constexpr int kOverlayZ = 20;
    /// The opacity of the dimming picture under an overlay's board.
    static constexpr std::uint8_t kDimOpacity = 100;

    /// The design size (750 x 1134 in the game).
    static engine::Size design();
    /// The centre of the design area.
    static engine::Vec2 centre();
    /// Stretches sprite to width x height when it has a size (a missing picture has none and
    /// stays as it is); returns sprite.
    static engine::Sprite* fit(engine::Sprite* sprite, float width, float height);
    /// "mask.png" stretched over the whole screen at the centre, at opacity 100 (cascading),
    /// added to parent at z.
    static engine::Sprite* addDimming(engine::Node* parent, int z);
    /// The dimming at z and the board picture over it at z + 1, 80 % of the screen's width
    /// and heightShare of its height, at the centre; returns the board.
    static engine::Sprite* addDimmedBoard(engine::Node* parent, const char* board, float heightShare, int z);

    /// An overlay layer: made, named T::kName, built (initOptions, then addEvent) and added to
    /// scene (when given) at the overlay z-order. Null on failure.
    template <class T>
    static T* createOverlay(engine::Scene* scene) {
        auto* self = engine::make<T>();
        if (!self->init()) return nullptr;
        self->setName(T::kName);
        self->initOptions();
        self->addEvent();
        if (scene) scene->addChild(self, kOverlayZ);
        return self;
    }
};
