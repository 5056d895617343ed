#pragma once
// The library's entry, entered by the host once when it loads the game: it creates the one
// GameApplication, which lives until the process ends. The host's native-interface
// environment is passed through and not used.

#include "app/GameApplication.h"

/// Logs the entry under the tag "main" and returns the application (made on the first call).
GameApplication& nativeEntry(void* environment);
