#pragma once
// Running counts of work that a still frame should not do: local transforms recomputed, child
// lists re-sorted, engine objects made. Benchmarks read them around a frame; they are internal
// (engine/src), never part of the public API. Main thread only, like the scene graph, except
// the object count (an object may be made on another thread).

#include <atomic>
#include <cstdint>

namespace engine {

struct WorkCounters {
    std::uint64_t transformsRecomputed = 0;     ///< node-to-parent transforms rebuilt from a dirty node
    std::uint64_t childSorts = 0;               ///< child lists sorted because their order changed
    std::atomic<std::uint64_t> objectsMade{0};  ///< engine objects (Ref) constructed

    static WorkCounters& instance() {
        static WorkCounters counters;
        return counters;
    }
};

}  // namespace engine
