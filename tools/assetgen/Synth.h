#pragma once
// A tiny synthesiser for the game's sounds: a mono sample buffer and the instruments that
// write notes into it, all deterministic (noise comes from a seeded generator).

#include <cstdint>
#include <vector>

#include "Rng.h"

namespace assetgen {

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double midiHz(double note);

class Synth {
public:
    explicit Synth(double seconds, std::uint64_t seed = 1);

    std::vector<float>& samples() { return buffer_; }
    double seconds() const;

    /// A plucked string (Karplus-Strong): bright, decaying by itself.
    void pluck(double at, double hz, double length, double gain, double brightness = 0.5);
    /// A soft flute-like whistle with vibrato and breath.
    void flute(double at, double hz, double length, double gain);
    /// A round bass note.
    void bass(double at, double hz, double length, double gain);
    /// A warm pad chord of detuned saws, slowly swelling.
    void pad(double at, const std::vector<double>& hz, double length, double gain);
    /// A brassy tone (filtered saw with a bright attack), with optional vibrato.
    void brass(double at, double hz, double length, double gain, double vibrato = 0);
    /// A bell: sine partials that ring out.
    void bell(double at, double hz, double length, double gain);
    /// A struck chime: inharmonic sine partials, each dying away on its own (the high ones
    /// sooner), with `ring` seconds for the fundamental to fall by 60 dB.
    void chime(double at, double hz, double ring, double gain);
    /// A soft mallet on wood: a round tone with a knock on top that droops a little in pitch.
    void mallet(double at, double hz, double length, double gain, double droop);
    /// A sine whose pitch glides exponentially from hz0 to hz1.
    void sweep(double at, double hz0, double hz1, double length, double gain, double decay);
    /// A burst of noise through a one-pole low-pass (cutoff in Hz) or high-pass.
    void noise(double at, double length, double gain, double cutoffHz, bool highPass, double decay);
    /// A buzzing square wave through a low-pass, gliding from hz0 to hz1.
    void buzz(double at, double hz0, double hz1, double length, double gain, double cutoffHz);

    // Percussion for the tune.
    void kick(double at, double gain);
    void shaker(double at, double gain);
    void woodblock(double at, double hz, double gain);
    /// A closed hi-hat: a tick of noise above 7 kHz, the tune's air.
    void hat(double at, double gain, double decay = 60);

    /// Fades in over `in` seconds and out over the last `out` seconds.
    void fade(double in, double out);
    /// Scales the loudest stretch of sound (RMS over 50 ms) to `rms`, then limits peaks softly
    /// below `peak`, so nothing clips and the sounds sit at matched levels.
    void master(double rms, double peak);

private:
    std::size_t index(double t) const;
    void add(std::size_t i, double v);
    std::vector<float> buffer_;
    Rng rng_;
};

}  // namespace assetgen
