#pragma once
// Running counts of scene-graph work that a still frame should not do: local transforms
// recomputed and child lists re-sorted. Benchmarks read them around a frame; they are internal
// (engine/src), never part of the public API. Main thread only, like the scene graph.

#include <cstdint>

namespace engine {

struct WorkCounters {
    std::uint64_t transformsRecomputed = 0;  ///< node-to-parent transforms rebuilt from a dirty node
    std::uint64_t childSorts = 0;            ///< child lists sorted because their order changed

    static WorkCounters& instance() {
        static WorkCounters counters;
        return counters;
    }
};

}  // namespace engine
