#pragma once
#include "engine/Node.h"

namespace engine {

/// A scene: the root of what the runtime shows. Its content size is the design size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Scene() = default;
};

}  // namespace engine
