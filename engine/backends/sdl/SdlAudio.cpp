/*
 * Opens SDL_mixer on the first audio driver that works, then plays effects and music by path. Both
 * kinds are loaded on first use and kept in maps by path until the destructor, so a preload is
 * just an early lookup. Failed loads are not kept: each later request tries again, but the path is
 * logged once. Music state combines the last request with what the mixer reports.
 */
#include "SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine::sdl {
namespace {

constexpr const char* kTag = "audio";
constexpr int kChannels = 32;

// Playback nodes end in "p": pcmC0D0p counts, the capture node pcmC0D0c does not. If the directory
// cannot be opened, the loop has nothing to visit and the answer is false.
bool hasAlsaPlayback() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
}

// Goes by the environment alone: a variable that is set, even to nothing, is enough, and no
// connection is tried.
bool hasSoundServerSocket() {
    return std::getenv("XDG_RUNTIME_DIR") || std::getenv("PULSE_SERVER") || std::getenv("PIPEWIRE_REMOTE");
}

/// SDL's drivers in its own order, less those that would only print their failure on the
/// terminal: ALSA (and sndio) without a playback device (nine lines of "ALSA lib ..."), the sound servers
/// without a socket to reach, JACK unasked, and the ones that play nowhere.
std::vector<std::string> quietDrivers() {
    std::vector<std::string> out;
    std::error_code ec;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "disk" || name == "dummy" || name == "jack") continue;
        if (name == "alsa" && !hasAlsaPlayback()) continue;
        // sndio without its server goes straight to ALSA's devices.
        if (name == "sndio" && !hasAlsaPlayback() && !std::getenv("AUDIODEVICE") &&
            !std::filesystem::exists("/tmp/sndio", ec))
            continue;
        if ((name == "pulseaudio" || name == "pipewire") && !hasSoundServerSocket()) continue;
        out.push_back(name);
    }
    return out;
}

/// Opens the mixer on one driver (null: SDL's choice, or the one SDL_AUDIODRIVER names).
bool openOn(const MixerLibrary& mix, const std::string* driver) {
    // A hint set this way does not override the environment variable of the same name, so open()
    // passes a driver only when that variable is unset.
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver->c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    mix.init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mix.openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    // Undoes both initialisations before the next try. SDL counts subsystem starts, so one left
    // over would keep the failed driver current and the next hint would go unread.
    mix.quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
    std::string problem;
    const MixerLibrary* mix = MixerLibrary::open(problem);
    if (!mix) {
        Log::warn(kTag, "no sound: %s; playing silent", problem.c_str());
        return nullptr;
    }
    bool opened = false;
    std::string reason = "no audio output found";
    // A driver named in the environment is the only one tried, with no fallback, and its failure
    // goes into the reason.
    if (SDL_getenv("SDL_AUDIODRIVER")) {
        opened = openOn(*mix, nullptr);
        if (!opened)
            reason = std::string("no audio on ") + SDL_getenv("SDL_AUDIODRIVER") + ": " + SDL_GetError();
    } else {
        for (const std::string& driver : quietDrivers())
            if ((opened = openOn(*mix, &driver))) break;
        // Takes back the last driver tried, so that it does not steer a later start of SDL audio.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!opened) {
        // One line, whatever was tried.
        Log::warn(kTag, "no sound device: playing silent (%s)", reason.c_str());
        return nullptr;
    }
    mix->allocateChannels(kChannels);
    const SDL_version* v = mix->linkedVersion();
    Log::debug(kTag, "sound on %s (SDL_mixer %d.%d.%d, loaded from %s)", SDL_GetCurrentAudioDriver(),
               v->major, v->minor, v->patch, MixerLibrary::defaultFile());
    return std::make_unique<SdlAudio>(Opened{}, *mix);
}

SdlAudio::~SdlAudio() {
    // The order matters: playback stops before the sounds are freed, and they are freed here, not
    // with the members, because their deleters use the mixer, which must still be open.
    mix_.haltChannel(-1);
    mix_.haltMusic();
    chunks_.clear();
    tracks_.clear();
    mix_.closeAudio();
    mix_.quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::reportOnce(const std::string& path, const char* what) {
    // insert() reports true only for a new path. Effects and music share the set, so a path that
    // failed as one is not logged again as the other.
    if (reported_.insert(path).second)
        Log::error(kTag, "cannot load %s %s: %s", what, path.c_str(), Mix_GetError());
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    // The map owns the chunk; callers get a plain pointer that lasts until the destructor clears
    // the map.
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
    const std::string full = Files::instance().fullPath(path);
    Mix_Chunk* c = full.empty() ? nullptr : mix_.loadWav(full.c_str());
    if (!c) {
        // No load was tried, so without this reportOnce() would print an older, unrelated error.
        if (full.empty()) Mix_SetError("not found");
        reportOnce(path, "effect");
        return nullptr;
    }
    chunks_.emplace(path, std::unique_ptr<Mix_Chunk, ChunkDeleter>(c, ChunkDeleter{&mix_}));
    return c;
}

Mix_Music* SdlAudio::music(const std::string& path) {
    if (auto it = tracks_.find(path); it != tracks_.end()) return it->second.get();
    const std::string full = Files::instance().fullPath(path);
    Mix_Music* m = full.empty() ? nullptr : mix_.loadMusic(full.c_str());
    if (!m) {
        if (full.empty()) Mix_SetError("not found");
        reportOnce(path, "music");
        return nullptr;
    }
    tracks_.emplace(path, std::unique_ptr<Mix_Music, MusicDeleter>(m, MusicDeleter{&mix_}));
    return m;
}

void SdlAudio::preloadEffect(const std::string& path) {
    chunk(path);
}

int SdlAudio::playEffect(const std::string& path, float /*pitch*/, float pan, float gain) {
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    const int channel = mix_.playChannel(-1, c, 0);
    // -1 asks for a free channel. With all 32 busy the call fails, and the effect is dropped with
    // the result 0, as for a failed load.
    if (channel < 0) return 0;
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Full volume on the near side, the far side fading out as the pan moves over.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    // Pan 0.5 gives left 128 and right 255; pan -1 gives 255 and 0. The clamp keeps both within a
    // Uint8.
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    mix_.setPanning(channel, left, right);
    mix_.volume(channel, static_cast<int>(std::lround(MIX_MAX_VOLUME * std::clamp(gain, 0.0f, 1.0f))));
    // The result is a running number, not the mixer's channel.
    return nextId_++;
}

void SdlAudio::pauseAllEffects() {
    mix_.pause(-1);
}
void SdlAudio::resumeAllEffects() {
    mix_.resume(-1);
}
void SdlAudio::stopAllEffects() {
    mix_.haltChannel(-1);
}

// Paused channels count as playing too.
int SdlAudio::playingEffects() const {
    return mix_.playing(-1);
}

void SdlAudio::preloadMusic(const std::string& path) {
    music(path);
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
    Mix_Music* m = music(path);
    // A track that cannot be loaded leaves the current music and its state as they were.
    if (!m) return;
    if (mix_.playMusic(m, loop ? -1 : 0) != 0) {
        Log::error(kTag, "cannot play music %s: %s", path.c_str(), Mix_GetError());
        state_ = MusicState::Stopped;
        return;
    }
    state_ = MusicState::Playing;
}

void SdlAudio::pauseMusic() {
    // Asks musicState(), not state_, which still says Playing after a track has run out; pausing
    // then would record Paused for music that is over.
    if (musicState() != MusicState::Playing) return;
    mix_.pauseMusic();
    state_ = MusicState::Paused;
}

void SdlAudio::resumeMusic() {
    if (state_ != MusicState::Paused) return;
    mix_.resumeMusic();
    state_ = MusicState::Playing;
}

void SdlAudio::stopMusic() {
    mix_.haltMusic();
    state_ = MusicState::Stopped;
}

MusicState SdlAudio::musicState() const {
    // The mixer finishes a track on its own thread; ask it rather than keep a flag in sync.
    if (state_ == MusicState::Playing && !mix_.playingMusic()) return MusicState::Stopped;
    // Reached for Paused and Stopped as recorded, and for Playing while the mixer agrees.
    return state_;
}

}  // namespace engine::sdl
