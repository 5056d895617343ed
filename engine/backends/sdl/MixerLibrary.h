#pragma once
// SDL_mixer, opened when the first sound is wanted rather than linked into the program. With it
// come a score of codec libraries (FLAC, Opus, Vorbis, modplug, fluidsynth and theirs) that
// would otherwise all be mapped and relocated before main, for a game that plays a few MP3s
// some time after its first frame. The few mixer functions the audio engine calls are looked up
// once into this table. In the browser build the mixer is linked in, and the table points at it.

#include <SDL_mixer.h>

#include <string>

namespace engine::sdl {

class MixerLibrary {
public:
    /// The mixer, opened (once per process) from the first of the names given that loads; null
    /// when none does or one lacks a function, with why in problem. Later calls answer the same.
    static const MixerLibrary* open(std::string& problem);
    /// Opens one named file now, whatever open() found (for tests: a library that is missing,
    /// or not a mixer at all). Null, with why in problem, unless it has every function.
    static const MixerLibrary* openFile(const std::string& file, std::string& problem);
    /// Whether open() has loaded the mixer in this process.
    static bool isOpen();
    /// The library file open() tries first.
    static const char* defaultFile();

    decltype(&Mix_Linked_Version) linkedVersion = nullptr;
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_LoadMUS) loadMusic = nullptr;
    decltype(&Mix_FreeMusic) freeMusic = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_SetPanning) setPanning = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_Pause) pause = nullptr;
    decltype(&Mix_Resume) resume = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_PlayMusic) playMusic = nullptr;
    decltype(&Mix_PauseMusic) pauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) resumeMusic = nullptr;
    decltype(&Mix_HaltMusic) haltMusic = nullptr;
    decltype(&Mix_PlayingMusic) playingMusic = nullptr;

private:
    /// Fills the table from a loaded library handle; false (and the missing name) if one is absent.
    bool bind(void* handle, std::string& missing);
};

}  // namespace engine::sdl
