// Every game test runs with the game put together as the desktop entry does it before the
// native entry: the router and the application object have their scenes and services.

#include "automation/GameAssembly.h"

namespace {

const bool kGamePartsInstalled = (installGameParts(), true);

}  // namespace
