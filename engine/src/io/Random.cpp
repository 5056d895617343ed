#include "engine/Random.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64: small, fast and defined bit for bit, so a seed gives
// the same run on every machine and compiler (the standard distributions are not portable).
class Generator {
public:
    explicit Generator(std::uint64_t s) { reseed(s); }

    void reseed(std::uint64_t s) {
        seed_ = s;
        std::uint64_t x = s;
        for (auto& word : state_) word = splitmix(x);
    }

    std::uint64_t seed() const { return seed_; }

    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    /// Uniform in [0, range) without modulo bias (range > 0).
    std::uint64_t below(std::uint64_t range) {
        const std::uint64_t threshold = (0 - range) % range;
        for (;;) {
            const std::uint64_t x = next();
            if (x >= threshold) return x % range;
        }
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    static std::uint64_t splitmix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t seed_ = 0;
    std::uint64_t state_[4] = {};
};

// Until the game seeds it, runs are repeatable from this fixed seed.
constexpr std::uint64_t kDefaultSeed = 20261223;

struct Shared {
    std::mutex mutex;
    Generator generator{kDefaultSeed};
};

Shared& shared() {
    static Shared s;
    return s;
}

template <class T>
T realIn(T lo, T hi, T unit) {
    if (lo > hi) std::swap(lo, hi);
    if (!(lo < hi)) return lo;
    const T value = lo + unit * (hi - lo);
    // Rounding can land exactly on hi; the interval is open there.
    return value < hi ? value : std::nextafter(hi, lo);
}

}  // namespace

void Random::seed(std::uint64_t s) {
    Shared& sh = shared();
    std::lock_guard lock(sh.mutex);
    sh.generator.reseed(s);
}

void Random::reset() {
    seed(kDefaultSeed);
}

std::uint64_t Random::currentSeed() {
    Shared& sh = shared();
    std::lock_guard lock(sh.mutex);
    return sh.generator.seed();
}

int Random::integer(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    Shared& sh = shared();
    std::lock_guard lock(sh.mutex);
    return static_cast<int>(lo + static_cast<std::int64_t>(sh.generator.below(range)));
}

float Random::real(float lo, float hi) {
    Shared& sh = shared();
    std::uint64_t bits;
    {
        std::lock_guard lock(sh.mutex);
        bits = sh.generator.next();
    }
    return realIn(lo, hi, static_cast<float>(bits >> 40) * 0x1.0p-24f);
}

double Random::real(double lo, double hi) {
    Shared& sh = shared();
    std::uint64_t bits;
    {
        std::lock_guard lock(sh.mutex);
        bits = sh.generator.next();
    }
    return realIn(lo, hi, static_cast<double>(bits >> 11) * 0x1.0p-53);
}

}  // namespace engine
