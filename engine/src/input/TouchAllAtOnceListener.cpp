/*
 * Gives callers a TouchAllAtOnceListener built by make with no arguments.
 */
#include "engine/Input.h"

namespace engine {

TouchAllAtOnceListener* TouchAllAtOnceListener::create() {
    return make<TouchAllAtOnceListener>();
}

}  // namespace engine
