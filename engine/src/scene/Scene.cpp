/*
 * Makes a scene, the kind of root Node::getScene() looks for, sized to the design size.
 */
#include "engine/Scene.h"

#include "engine/Runtime.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = make<Scene>();
    scene->init();
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Runtime::instance().getDesignSize());
    return true;
}

}  // namespace engine
