/*
 * Gives callers a TouchOneByOneListener built by make with no arguments.
 */
#include "engine/Input.h"

namespace engine {

TouchOneByOneListener* TouchOneByOneListener::create() {
    return make<TouchOneByOneListener>();
}

}  // namespace engine
