#pragma once
// The process-wide singleton of small utilities: the rotation that turns a sprite towards a
// point, particle bursts, a two-step scale animation and the recursive pause of a tree.

#include <string>

#include <engine/Engine.h>

class Helper : public engine::Node {
public:
    /// The one instance, made on first use and kept for the whole run.
    static Helper* getInstance();

    /// Degrees (clockwise) that turn a picture pointing up (+y), standing at from, towards to.
    /// from == to gives -90.
    float getDesiredRotationTowards(engine::Vec2 from, engine::Vec2 to);
    /// The same, from the sprite's current position.
    float getDesiredRotationTowards(engine::Sprite* sprite, engine::Vec2 to);

    /// A particle system from the file, at position, uniformly scaled, moving with its
    /// parent's particles and removing itself when finished. Not added to any parent; if no
    /// one adds it, it is released at the end of the frame.
    engine::ParticleSystem* initParticleEffect(engine::Vec2 position, const std::string& file, float scale);

    /// Scales node to (sx1, sy1) over duration seconds, then to (sx2, sy2) over as long.
    void scaleAniamtion(engine::Node* node, float sx1, float sy1, float sx2, float sy2, float duration);

    /// Pauses (or resumes) node and every node below it, parent before children. Null: nothing.
    void pauseRecursive(engine::Node* node, bool pause);

private:
    friend Helper* engine::make<Helper>();
    Helper() = default;

    static Helper* instance;
};
