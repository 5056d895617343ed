#pragma once
#include <cstdint>

namespace engine {

/// The one shared, seedable random generator. Same seed, same sequence, on every machine.
class Random {
public:
    static void seed(std::uint64_t s);
    static std::uint64_t currentSeed();
    /// Back on the fixed seed every process starts from (what an unseeded run draws).
    static void reset();
    /// Uniform integer in [lo, hi], both bounds included (lo > hi: swapped).
    static int integer(int lo, int hi);
    /// Uniform real in [lo, hi).
    static float real(float lo, float hi);
    static double real(double lo, double hi);
};

}  // namespace engine
