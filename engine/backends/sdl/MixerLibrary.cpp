/*
 * Finds SDL_mixer at run time and hands out one shared table of its functions. open() remembers
 * its single attempt and passes the default name to openFile(), which loads the library, has
 * bind() fill a table, checks the version and keeps the table in a map. Both caches last as long
 * as the process, so callers may hold on to the pointers they get.
 */
#include "MixerLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <map>
#include <type_traits>

namespace engine::sdl {
namespace {

// SDL_mixer 2's file name has stayed the same through all of its releases.
constexpr const char* kDefaultFile = "libSDL2_mixer-2.0.so.0";

// tried tells a failed attempt from none yet, since library is null in both cases.
struct Opened {
    bool tried = false;
    const MixerLibrary* library = nullptr;
    std::string problem;
};

Opened& opened() {
    static Opened state;
    return state;
}

}  // namespace

const char* MixerLibrary::defaultFile() {
    return kDefaultFile;
}

// Looks without loading: false before the first open() and after a failed one. A library loaded
// through openFile() alone does not count.
bool MixerLibrary::isOpen() {
    return opened().library != nullptr;
}

const MixerLibrary* MixerLibrary::open(std::string& problem) {
    Opened& state = opened();
    if (!state.tried) {
        // A failure is final too: later calls get the stored null and the same problem text.
        state.tried = true;
        state.library = openFile(kDefaultFile, state.problem);
    }
    problem = state.problem;
    return state.library;
}

bool MixerLibrary::bind([[maybe_unused]] void* handle, std::string& missing) {
#ifdef __EMSCRIPTEN__
    // Linked in: every function is there.
    missing.clear();
    linkedVersion = &Mix_Linked_Version;
    init = &Mix_Init;
    quit = &Mix_Quit;
    openAudio = &Mix_OpenAudio;
    closeAudio = &Mix_CloseAudio;
    allocateChannels = &Mix_AllocateChannels;
    loadWav = &Mix_LoadWAV;
    freeChunk = &Mix_FreeChunk;
    loadMusic = &Mix_LoadMUS;
    freeMusic = &Mix_FreeMusic;
    playChannel = &Mix_PlayChannel;
    setPanning = &Mix_SetPanning;
    volume = &Mix_Volume;
    pause = &Mix_Pause;
    resume = &Mix_Resume;
    haltChannel = &Mix_HaltChannel;
    playing = &Mix_Playing;
    playMusic = &Mix_PlayMusic;
    pauseMusic = &Mix_PauseMusic;
    resumeMusic = &Mix_ResumeMusic;
    haltMusic = &Mix_HaltMusic;
    playingMusic = &Mix_PlayingMusic;
    return true;
#else
    bool ok = true;
    // After the first miss the other lookups do nothing, so missing names the first absent
    // function. Were Mix_Init absent, linkedVersion would be set, and init and all after it stay
    // null.
    auto look = [&](const char* name, auto& slot) {
        if (!ok) return;
        void* found = dlsym(handle, name);
        if (!found) {
            ok = false;
            missing = name;
            return;
        }
        // The cast takes its type from the field, so name and field must be paired correctly
        // below.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)> >(found);
    };
    look("Mix_Linked_Version", linkedVersion);
    look("Mix_Init", init);
    look("Mix_Quit", quit);
    look("Mix_OpenAudio", openAudio);
    look("Mix_CloseAudio", closeAudio);
    look("Mix_AllocateChannels", allocateChannels);
    look("Mix_LoadWAV", loadWav);
    look("Mix_FreeChunk", freeChunk);
    look("Mix_LoadMUS", loadMusic);
    look("Mix_FreeMusic", freeMusic);
    look("Mix_PlayChannel", playChannel);
    look("Mix_SetPanning", setPanning);
    look("Mix_Volume", volume);
    look("Mix_Pause", pause);
    look("Mix_Resume", resume);
    look("Mix_HaltChannel", haltChannel);
    look("Mix_Playing", playing);
    look("Mix_PlayMusic", playMusic);
    look("Mix_PauseMusic", pauseMusic);
    look("Mix_ResumeMusic", resumeMusic);
    look("Mix_HaltMusic", haltMusic);
    look("Mix_PlayingMusic", playingMusic);
    return ok;
#endif
}

const MixerLibrary* MixerLibrary::openFile(const std::string& file, std::string& problem) {
    // A library once opened stays for the process, as a linked one would: the mixer's threads
    // and the chunks it made may be in use until the very end.
    static std::map<std::string, MixerLibrary> loaded;
    problem.clear();
    // Only successes are kept here, so a file that failed is tried again. Map nodes do not move,
    // so earlier pointers survive later insertions.
    if (const auto it = loaded.find(file); it != loaded.end()) return &it->second;
    void* handle = nullptr;
#ifndef __EMSCRIPTEN__
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        problem = "SDL_mixer cannot be loaded (" + std::string(why ? why : file) + ")";
        return nullptr;
    }
#endif
    MixerLibrary table;
    std::string missing;
    if (!table.bind(handle, missing)) {
        problem = file + " is not SDL_mixer 2 (it has no " + missing + ")";
#ifndef __EMSCRIPTEN__
        dlclose(handle);
#endif
        return nullptr;
    }
    // Needs the pointer bind() has just set. Only the major number must match.
    if (const SDL_version* v = table.linkedVersion(); !v || v->major != SDL_MIXER_MAJOR_VERSION) {
        problem = file + " is not SDL_mixer " + std::to_string(SDL_MIXER_MAJOR_VERSION);
#ifndef __EMSCRIPTEN__
        dlclose(handle);
#endif
        return nullptr;
    }
    return &loaded.emplace(file, table).first->second;
}

}  // namespace engine::sdl
