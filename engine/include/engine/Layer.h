#pragma once
#include "engine/Node.h"

namespace engine {

/// A full-screen layer: a node whose content size is the design size.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

}  // namespace engine
