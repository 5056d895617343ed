#pragma once
// The game's state as one JSON object on one line, in the shape scripts and tests rely on:
// frame, time, scene, fading, data, speed, level, hud, overlays, audio, services, log.
// The lists of what happened (effects, services, log) hold what happened since the previous
// capture, oldest first. No wall-clock value goes in, so a seeded run dumps the same text.

#include <cstdint>
#include <string>

#include <engine/Node.h>

#include "automation/CompactJson.h"

class BaseGameScene;

class StateDump {
public:
    StateDump();

    /// The state now; starts the next "since the last dump" record.
    std::string capture();

    /// What the running scene shows, from its children's names: "menu", "level", "gameover",
    /// "finish", or "" when none is recognised.
    static std::string sceneKind(const engine::Node* scene);
    /// The level layer ("GameScene_NAME") among the scene's children, or null.
    static BaseGameScene* levelOf(const engine::Node* scene);

private:
    using Json = CompactJson::Document;

    static Json data();
    static Json speed();
    static Json level(const BaseGameScene* level);
    static Json audio();
    static Json services();
    Json log();

    std::uint64_t logCursor_;
};
