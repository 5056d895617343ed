/*
 * Holds the process's single set of parts, all null until install() copies one in.
 */
#include "app/GameParts.h"

namespace {

GameParts& current() {
    static GameParts parts;
    return parts;
}

}  // namespace

void GameParts::install(const GameParts& parts) {
    current() = parts;
}

const GameParts& GameParts::installed() {
    return current();
}
