#pragma once
#include "engine/Node.h"

namespace engine {

/// A full-screen layer: a node whose content size is the design size.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Layer() = default;
};

}  // namespace engine
