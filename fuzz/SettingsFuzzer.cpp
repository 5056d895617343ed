// The settings store opened on a file of arbitrary bytes: it either reads the file or moves
// it aside and starts empty; either way it answers every read, and a value written after the
// open is there when the store is opened again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <engine/Engine.h>

#include "FuzzScratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzScratch& scratch = FuzzScratch::instance();
    scratch.clear();
    const std::string path = scratch.write("settings.db", data, size);
    bool saved = false;
    {
        engine::Settings store;
        store.setBusyTimeout(0);
        store.open(path);
        for (const std::string& key : store.keysWithPrefix("")) {
            if (!store.hasKey(key)) std::abort();
            (void)store.getBool(key);
            (void)store.getInt(key);
            (void)store.getString(key);
        }
        (void)store.getBool("TURN OFF MUSIC");
        (void)store.getInt("HIGHSCORE");
        const bool heart = store.setInt("HEART", 3);
        const bool music = store.setBool("TURN OFF MUSIC", true);
        saved = heart && music;
        if (store.getInt("HEART") != 3 || !store.getBool("TURN OFF MUSIC")) std::abort();
    }
    if (saved) {
        engine::Settings again;
        if (!again.open(path) || again.getInt("HEART") != 3 || !again.getBool("TURN OFF MUSIC")) std::abort();
    }
    // Kept log lines would look like a leak to the fuzzer's per-input leak check.
    engine::Log::clear();
    return 0;
}
