/*
 * Puts the process's shared singletons back to fixed starting settings. The runtime is reset
 * first, so scenes being left still run their onExit with the view, audio and host attached.
 */
#include "engine/ProcessState.h"

#include "core/WorkCounters.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"

namespace engine {

void resetProcessState() {
    Runtime& runtime = Runtime::instance();
    runtime.reset();  // scenes, listeners, actions, timers, queues, caches, pending releases
    runtime.setInputObserver({});
    runtime.setView(nullptr);
    runtime.setRenderer(nullptr);
    runtime.setAudio(nullptr);
    runtime.setHost(nullptr);
    View::setContextAttributes(ContextAttributes{});

    Files& files = Files::instance();
    files.setAssetRoot(".");
    files.setSearchPaths({});
    files.setWritablePath(".");

    Settings& settings = Settings::instance();
    settings.close();
    settings.setBusyTimeout(2000);

    // Cleared after the teardown above, so lines logged by it go too.
    Log::clear();
    Log::setEcho(true);
    Random::reset();
    ParticleSystem::forgetParsedFiles();

    // Zeroed last, so that work done by the reset itself is not counted.
    WorkCounters& counters = WorkCounters::instance();
    counters.transformsRecomputed = 0;
    counters.childSorts = 0;
    counters.objectsMade = 0;
}

}  // namespace engine
