#include "engine/Ref.h"

#include <atomic>
#include <cassert>
#include <new>

#include "core/WorkCounters.h"

namespace engine {

namespace {

std::atomic<std::size_t> gLiveObjects{0};

}  // namespace

/// The release pool: references handed to the end of the frame, and objects whose count
/// reached zero waiting to be destroyed. Main thread only.
struct ReleasePoolAccess {
    std::vector<Ref*> pending;
    std::vector<Ref*> doomed;
    /// The lists being worked through; swapped with the two above so that every list keeps
    /// its memory and a frame's drain allocates nothing.
    std::vector<Ref*> handed;
    std::vector<Ref*> dying;
    bool draining = false;

    /// Never destroyed: objects held by other singletons may be released during the
    /// process's static teardown, after a pool with a destructor would be gone.
    static ReleasePoolAccess& pool() {
        alignas(ReleasePoolAccess) static unsigned char storage[sizeof(ReleasePoolAccess)];
        static ReleasePoolAccess* const instance = ::new (storage) ReleasePoolAccess();
        return *instance;
    }

    static void queue(Ref* r) {
        if (r->queued_) return;
        r->queued_ = true;
        pool().doomed.push_back(r);
    }

    static void drain() {
        ReleasePoolAccess& p = pool();
        // A destructor that drains again finds the outer drain's loop doing it.
        if (p.draining) return;
        p.draining = true;
        while (!p.pending.empty() || !p.doomed.empty()) {
            p.handed.swap(p.pending);
            for (Ref* r : p.handed) r->release();
            p.handed.clear();
            p.dying.swap(p.doomed);
            for (Ref* r : p.dying) {
                r->queued_ = false;
                // Retained again since it reached zero: it lives on.
                if (r->refs_ == 0) delete r;
            }
            p.dying.clear();
        }
        p.draining = false;
    }
};

Ref::Ref() {
    gLiveObjects.fetch_add(1, std::memory_order_relaxed);
    WorkCounters::instance().objectsMade.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref() {
    gLiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::retain() {
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0 && "released more often than retained");
    if (refs_ == 0) return;
    if (--refs_ == 0) ReleasePoolAccess::queue(this);
}

Ref* Ref::autorelease() {
    ReleasePoolAccess::pool().pending.push_back(this);
    return this;
}

std::size_t Ref::liveObjects() {
    return gLiveObjects.load(std::memory_order_relaxed);
}

void Ref::drainReleasePool() {
    ReleasePoolAccess::drain();
}

}  // namespace engine
