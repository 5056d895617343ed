/*
 * Gives callers a KeyboardListener built by make with no arguments.
 */
#include "engine/Input.h"

namespace engine {

KeyboardListener* KeyboardListener::create() {
    return make<KeyboardListener>();
}

}  // namespace engine
