#pragma once
// The picture of a tap's judgement ("StatusFont"): it appears at the middle of the screen, 40%
// up, over everything of the layer that holds it, rises to 60% in 0.3 s, fades out in 0.3 s
// and goes; a new one replaces the last one at once.

#include <string>

namespace engine {
class Node;
}

class JudgementLabel {
public:
    JudgementLabel() = delete;

    static constexpr const char* kName = "StatusFont";

    /// Shows the picture of frameName in layer, removing the one it holds.
    static void show(engine::Node* layer, const std::string& frameName);
};
