/*
 * Makes a node whose content size is the runtime's design size, taken once in init().
 */
#include "engine/Layer.h"

#include "engine/Runtime.h"

namespace engine {

Layer* Layer::create() {
    Layer* layer = make<Layer>();
    layer->init();
    return layer;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Runtime::instance().getDesignSize());
    return true;
}

}  // namespace engine
