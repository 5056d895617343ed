/*
 * The function-local static builds the application on the first call; later calls return that same
 * object.
 */
#include "app/NativeEntry.h"

#include <memory>

#include <engine/Log.h>

GameApplication& nativeEntry(void* /*environment*/) {
    engine::Log::debug("main", "nativeEntry: creating the application");
    static const auto application = std::make_unique<GameApplication>();
    return *application;
}
