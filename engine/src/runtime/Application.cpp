/*
 * Keeps a process-wide pointer to the Application constructed last; destroying an earlier one
 * leaves it in place.
 */
#include "engine/Runtime.h"

namespace engine {

namespace {

Application* gApplication = nullptr;

}  // namespace

Application::Application() {
    gApplication = this;
}

Application::~Application() {
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::instance() {
    return gApplication;
}

}  // namespace engine
