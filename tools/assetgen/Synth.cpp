/*
 * Builds a sound as one mono track of float samples. An instrument turns its start time into a
 * sample position with index, shapes an oscillator or noise with filters and an envelope, and
 * mixes the result into the shared buffer through add, so overlapping notes sum. The noisy
 * instruments draw from one seeded generator, so adding, dropping or reordering such a call
 * changes the noise of the later ones. fade and master rework the whole buffer and belong after
 * the last note, with master last so that it measures the faded sound.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "Mp3.h"

namespace assetgen {
namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kRate = kSampleRate;

/// Attack-release envelope: rises over a, holds, falls over r at the end of a note of length len.
double ar(double t, double len, double a, double r) {
    if (t < 0 || t > len) return 0;
    double e = 1;
    if (a > 0 && t < a) e = t / a;
    // Taking the smaller ramp avoids a jump when attack and release overlap in a short note, which
    // then peaks below 1: with len 0.1 and both ramps 0.08, they cross at t = 0.05 with 0.625.
    if (r > 0 && t > len - r) e = std::min(e, (len - t) / r);
    return e;
}

/// One-pole low-pass coefficient for a cutoff.
double onePole(double cutoffHz) {
    // For a positive cutoff this lies between 0 and 1, so a step of y += k * (x - y) does not
    // overshoot. A cutoff at a tenth of the sample rate gives about 0.47.
    return 1 - std::exp(-kTau * cutoffHz / kRate);
}

/// sin(2 pi cycles) from a table: the oscillators run many millions of samples a build.
double sine(double cycles) {
    constexpr int kSize = 4096;
    // Built once, on the first call. The extra entry at kSize lets table[i + 1] be read in the
    // last slot, i = 4095.
    static const std::vector<double> table = [] {
        std::vector<double> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[static_cast<std::size_t>(i)] = std::sin(kTau * i / kSize);
        return t;
    }();
    const double x = (cycles - std::floor(cycles)) * kSize;
    const std::size_t i = static_cast<std::size_t>(x);
    const double f = x - static_cast<double>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

}  // namespace

double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The length is rounded up to a whole sample, so seconds() can be slightly more than was asked
// for. The buffer starts silent because add sums into it.
Synth::Synth(double seconds, std::uint64_t seed)
    : buffer_(static_cast<std::size_t>(std::ceil(seconds * kRate)), 0.0f), rng_(seed) {}

double Synth::seconds() const {
    return static_cast<double>(buffer_.size()) / kRate;
}

std::size_t Synth::index(double t) const {
    // The clamp comes before the cast, because converting a negative double to an unsigned type is
    // undefined; a negative time lands on sample 0.
    return static_cast<std::size_t>(std::max(0.0, std::round(t * kRate)));
}

void Synth::add(std::size_t i, double v) {
    // Samples past the end are dropped, so a note may ring beyond the buffer. The sum is not
    // limited here and can pass full scale until master runs.
    if (i < buffer_.size()) buffer_[i] += static_cast<float>(v);
}

void Synth::pluck(double at, double hz, double length, double gain, double brightness) {
    // A delay line of noise, averaged round and round: the classic plucked string.
    const std::size_t period = std::max<std::size_t>(2, static_cast<std::size_t>(std::round(kRate / hz)));
    // One trip round the line is one cycle of the note, so its length sets the pitch.
    std::vector<double> line(period);
    double lp = 0;
    const double a = 0.2 + 0.7 * brightness;
    for (double& v : line) {
        lp += a * (rng_.real(-1, 1) - lp);
        v = lp;
    }
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    // Below 0.5 for a brightness up to 1, so each averaging loses a little and the string dies
    // away. Brightness 0.5 gives 0.4991, which keeps about 99.8 % of a slow wave per trip; finer
    // detail fades sooner.
    const double damping = 0.4985 + 0.0012 * brightness;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (pos + 1) % period;
        const double out = line[pos];
        line[pos] = damping * (line[pos] + line[next]);
        pos = next;
        const double env = ar(static_cast<double>(i) / kRate, length, 0.002, 0.05);
        add(start + i, out * gain * env);
    }
}

void Synth::flute(double at, double hz, double length, double gain) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    double phase = 0, breath = 0;
    const double k = onePole(2500);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vib = 1 + 0.004 * sine(5.4 * t) * std::min(1.0, t / 0.25);
        // The phase is summed step by step, not taken as hz * t, so the vibrato bends the pitch
        // without making the wave jump.
        phase += hz * vib / kRate;
        breath += k * (rng_.real(-1, 1) - breath);
        const double tone = sine(phase) + 0.18 * sine(2 * phase) + 0.06 * sine(3 * phase);
        // Short notes get a shorter release: half a beat of the tune, sounded for 0.254 s,
        // releases over 0.102 s, not 0.12 s.
        const double env = ar(t, length, 0.035, std::min(0.12, length * 0.4));
        add(start + i, (tone + 0.12 * breath) * gain * env);
    }
}

void Synth::bass(double at, double hz, double length, double gain) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double ph = hz * t;
        const double tone = sine(ph) + 0.25 * sine(2 * ph) + 0.08 * sine(3 * ph);
        const double env = ar(t, length, 0.008, 0.06) * (0.75 + 0.25 * std::exp(-t * 6));
        add(start + i, tone * gain * env);
    }
}

void Synth::pad(double at, const std::vector<double>& hz, double length, double gain) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    std::vector<double> phases(hz.size() * 2, 0.0);
    // Random starting phases keep the saws from jumping all together.
    for (double& p : phases) p = rng_.real(0, 1);
    double lp = 0;
    const double k = onePole(1600);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (std::size_t j = 0; j < phases.size(); ++j) {
            // Each chord note owns two neighbouring phases, so j / 2 finds its frequency. At 200
            // Hz the pair, 0.4 % low and 0.4 % high, beats 1.6 times a second.
            const double detune = j % 2 == 0 ? 0.996 : 1.004;
            phases[j] += hz[j / 2] * detune / kRate;
            phases[j] -= std::floor(phases[j]);
            v += 2 * phases[j] - 1;
        }
        lp += k * (v - lp);
        const double env = ar(t, length, std::min(0.35, length * 0.4), std::min(0.45, length * 0.4));
        add(start + i, lp * gain * env / static_cast<double>(phases.size()));
    }
}

void Synth::brass(double at, double hz, double length, double gain, double vibrato) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    double phase = 0, lp = 0, lp2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vib = 1 + vibrato * sine(5.5 * t) * std::min(1.0, t / 0.3);
        phase += hz * vib / kRate;
        phase -= std::floor(phase);
        const double saw = 2 * phase - 1;
        // The filter opens at the attack and settles: the brassy "blat".
        const double cutoff = hz * (2.5 + 5 * std::exp(-t * 9));
        // The cutoff falls from 7.5 times the pitch towards 2.5 times, so the coefficient is
        // worked out anew for each sample.
        const double k = onePole(cutoff);
        lp += k * (saw - lp);
        lp2 += k * (lp - lp2);
        const double env = ar(t, length, 0.02, std::min(0.15, length * 0.4));
        add(start + i, lp2 * gain * env);
    }
}

void Synth::bell(double at, double hz, double length, double gain) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    const double ratios[4] = {1, 2, 3.01, 4.2};
    const double amps[4] = {1, 0.45, 0.22, 0.12};
    const double decays[4] = {3.2, 5, 7, 10};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int p = 0; p < 4; ++p) v += amps[p] * std::exp(-t * decays[p]) * sine(hz * ratios[p] * t);
        add(start + i, v * gain * ar(t, length, 0.003, 0.03));
    }
}

void Synth::chime(double at, double hz, double ring, double gain) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(ring * kRate);
    // ln(1000) / ring: the fundamental is 60 dB down when the buffer of the note ends.
    const double base = 6.907755 / ring;
    const double ratios[5] = {1, 2.76, 5.40, 8.93, 3.0};
    const double amps[5] = {1, 0.5, 0.25, 0.12, 0.2};
    const double decays[5] = {1, 1.6, 2.4, 3.4, 1.3};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int p = 0; p < 5; ++p) {
            // A partial above half the sample rate would fold back as a false lower tone. In the
            // hit's chime, note 100 at 2637 Hz, the 8.93 partial would lie at 23.5 kHz and is left
            // out.
            if (hz * ratios[p] > 18000) continue;
            v += amps[p] * std::exp(-t * base * decays[p]) * sine(hz * ratios[p] * t);
        }
        add(start + i, v * gain * ar(t, ring, 0.0015, 0.01));
    }
}

void Synth::mallet(double at, double hz, double length, double gain, double droop) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    double phase = 0, knock = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch slides from hz towards hz * (1 - droop): the miss's second note starts at 233
        // Hz and heads for 221 Hz.
        const double f = hz * (1 - droop * (1 - std::exp(-t * 6)));
        phase += f / kRate;
        knock += 3.9 * f / kRate;
        const double body = sine(phase) + 0.3 * sine(2 * phase) * std::exp(-t * 14);
        const double v = body * std::exp(-t * 5.5) + 0.35 * sine(knock) * std::exp(-t * 45);
        add(start + i, v * gain * ar(t, length, 0.002, length * 0.3));
    }
}

void Synth::sweep(double at, double hz0, double hz1, double length, double gain, double decay) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Equal times give equal pitch ratios, so both frequencies must be above zero. The kick,
        // 120 to 45 Hz, passes 73 Hz halfway.
        const double hz = hz0 * std::pow(hz1 / hz0, t / length);
        phase += hz / kRate;
        add(start + i, sine(phase) * gain * std::exp(-t * decay) * ar(t, length, 0.002, 0.02));
    }
}

void Synth::noise(double at, double length, double gain, double cutoffHz, bool highPass, double decay) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    const double k = onePole(cutoffHz);
    double lp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = rng_.real(-1, 1);
        lp += k * (x - lp);
        // The high-pass is what the low-pass leaves behind.
        const double v = highPass ? x - lp : lp;
        add(start + i, v * gain * std::exp(-t * decay) * ar(t, length, 0.001, 0.01));
    }
}

void Synth::buzz(double at, double hz0, double hz1, double length, double gain, double cutoffHz) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(length * kRate);
    const double k = onePole(cutoffHz);
    double phase = 0, lp = 0, lp2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = hz0 * std::pow(hz1 / hz0, t / length);
        phase += hz / kRate;
        phase -= std::floor(phase);
        const double sq = phase < 0.5 ? 1 : -1;
        lp += k * (sq - lp);
        lp2 += k * (lp - lp2);
        add(start + i, lp2 * gain * ar(t, length, 0.004, length * 0.5));
    }
}

void Synth::kick(double at, double gain) {
    sweep(at, 120, 45, 0.18, gain, 14);
    noise(at, 0.012, gain * 0.3, 3000, false, 200);
}

void Synth::shaker(double at, double gain) {
    noise(at, 0.05, gain, 5000, true, 70);
}

void Synth::woodblock(double at, double hz, double gain) {
    sweep(at, hz, hz * 0.96, 0.06, gain, 60);
    // A weaker tone 2.7 times higher and half as long adds the knock.
    sweep(at, hz * 2.7, hz * 2.6, 0.03, gain * 0.3, 90);
}

void Synth::hat(double at, double gain, double decay) {
    const std::size_t start = index(at), n = static_cast<std::size_t>(0.09 * kRate);
    const double k = onePole(7000);
    double lp1 = 0, lp2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = rng_.real(-1, 1);
        lp1 += k * (x - lp1);
        const double h1 = x - lp1;
        lp2 += k * (h1 - lp2);
        // At the default decay of 60 the noise is down to 0.5 % after 0.09 s. The tune's open hat
        // passes 18, which leaves 20 %, and the envelope's last 10 ms bring that to zero.
        add(start + i, (h1 - lp2) * gain * std::exp(-t * decay) * ar(t, 0.09, 0.0005, 0.01));
    }
}

void Synth::fade(double in, double out) {
    const double total = seconds();
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double g = 1;
        if (in > 0 && t < in) g = t / in;
        // Counted from the end of the buffer, not of the last note. Where both fades overlap, the
        // lower gain wins.
        if (out > 0 && t > total - out) g = std::min(g, (total - t) / out);
        buffer_[i] = static_cast<float>(buffer_[i] * g);
    }
}

void Synth::master(double rms, double peak) {
    // Loudness: the loudest 50 ms window.
    const std::size_t window = static_cast<std::size_t>(0.05 * kRate);
    double loudest = 0, sum = 0;
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
        sum += static_cast<double>(buffer_[i]) * buffer_[i];
        // The window slides: the newest sample enters and the one 50 ms older leaves, so the cost
        // per sample does not depend on the window's size.
        if (i >= window) sum -= static_cast<double>(buffer_[i - window]) * buffer_[i - window];
        // Rounding can leave sum a hair below zero, and its square root would be NaN without the
        // max.
        loudest = std::max(loudest, std::sqrt(std::max(0.0, sum) / static_cast<double>(window)));
    }
    // A silent buffer keeps a gain of 1 instead of dividing by zero.
    const double g = loudest > 0 ? rms / loudest : 1;
    // A soft knee above 70 % of the peak: quiet parts are untouched, peaks round off below it.
    const double knee = 0.7 * peak;
    for (float& s : buffer_) {
        double v = s * g;
        const double a = std::abs(v);
        // tanh starts with a slope of 1 and levels off at 1, so the curve leaves the knee smoothly
        // and approaches peak. With a peak of 0.6 the knee is 0.42, and a sample at 0.6 becomes
        // 0.42 + 0.18 * tanh(1), about 0.56.
        if (a > knee) v = std::copysign(knee + (peak - knee) * std::tanh((a - knee) / (peak - knee)), v);
        s = static_cast<float>(v);
    }
}

}  // namespace assetgen
