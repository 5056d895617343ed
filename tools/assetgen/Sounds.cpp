#include "Sounds.h"

#include <string>
#include <vector>

#include "Mp3.h"
#include "Synth.h"

namespace assetgen {
namespace {

// Effects are mastered a little louder than the tune, so they stand out over it; together they
// stay under full scale.
constexpr double kEffectRms = 0.2;
constexpr double kEffectPeak = 0.6;
constexpr double kTuneRms = 0.13;
constexpr double kTunePeak = 0.38;

void write(Output& out, const std::string& name, Synth& s, int kbps) {
    out.file("sound/" + name, encodeMp3(s.samples(), kbps));
}

}  // namespace

void makeEffects(Output& out) {
    {
        // A hit: a bright pluck with a chime on top that rings out by itself.
        Synth s(0.8, 11);
        s.pluck(0, midiHz(88), 0.8, 0.7, 0.9);
        s.pluck(0.005, midiHz(95), 0.8, 0.3, 0.9);
        s.chime(0, midiHz(100), 0.75, 0.22);
        s.fade(0, 0.3);
        s.master(kEffectRms, kEffectPeak);
        write(out, "sound_hit.mp3", s, 96);
    }
    {
        // A miss: a soft "uh-oh", two wooden notes falling a tritone, the second drooping.
        Synth s(0.55, 12);
        s.mallet(0, midiHz(64), 0.2, 0.8, 0.0);
        s.mallet(0.13, midiHz(58), 0.42, 0.9, 0.05);
        s.noise(0.13, 0.05, 0.12, 600, false, 40);
        s.fade(0, 0.15);
        s.master(kEffectRms * 0.85, kEffectPeak);
        write(out, "sound_miss.mp3", s, 96);
    }
    {
        // Being hit: a low thud with a puff of noise.
        Synth s(0.45, 13);
        s.sweep(0, 150, 42, 0.42, 1.0, 7);
        s.noise(0, 0.08, 0.5, 700, false, 35);
        s.sweep(0.01, 320, 90, 0.12, 0.25, 20);
        s.master(kEffectRms * 1.1, kEffectPeak);
        write(out, "sound_behit.mp3", s, 96);
    }
    {
        // The countdown: three rising tones with the pictures 3, 2, 1 and a bright "go".
        Synth s(3.4, 14);
        const double at[3] = {0, 0.88, 1.76};
        const double notes[3] = {72, 76, 79};
        for (int i = 0; i < 3; ++i) {
            s.bell(at[i], midiHz(notes[i]), 0.5, 0.55);
            s.brass(at[i], midiHz(notes[i]), 0.22, 0.35);
        }
        for (double n : {72.0, 76.0, 79.0, 84.0}) s.brass(2.64, midiHz(n), 0.7, 0.28, 0.004);
        s.bell(2.64, midiHz(84), 0.75, 0.5);
        s.noise(2.64, 0.25, 0.12, 6000, true, 12);
        s.fade(0, 0.1);
        s.master(kEffectRms, kEffectPeak);
        write(out, "OneTwoThreeGo.mp3", s, 96);
    }
    {
        // A won level: a quick rising fanfare and a held major chord with sparkles.
        Synth s(2.3, 15);
        const double run[4] = {67, 72, 76, 79};
        for (int i = 0; i < 4; ++i) s.brass(i * 0.12, midiHz(run[i]), 0.16, 0.5);
        for (double n : {72.0, 76.0, 79.0, 84.0}) s.brass(0.5, midiHz(n), 1.6, 0.3, 0.005);
        s.brass(0.5, midiHz(48), 1.6, 0.35);
        for (int i = 0; i < 6; ++i) s.pluck(0.55 + i * 0.09, midiHz(84 + (i % 3) * 4), 0.5, 0.25, 0.9);
        s.kick(0.5, 0.5);
        s.fade(0, 0.4);
        s.master(kEffectRms, kEffectPeak);
        write(out, "sound_win.mp3", s, 96);
    }
    {
        // A lost level: a falling, drooping phrase, the last note wobbling away.
        Synth s(2.3, 16);
        const double notes[4] = {67, 66, 65, 64};
        for (int i = 0; i < 3; ++i) s.brass(i * 0.38, midiHz(notes[i]), 0.34, 0.55, 0.003);
        s.brass(1.14, midiHz(notes[3]), 1.05, 0.55, 0.012);
        s.bass(1.14, midiHz(40), 1.0, 0.35);
        s.fade(0, 0.35);
        s.master(kEffectRms * 0.9, kEffectPeak);
        write(out, "sound_gameover.mp3", s, 96);
    }
    {
        // A button: a soft, short click (with some silence after it: players skip MP3s of only a
        // frame or two).
        Synth s(0.25, 17);
        s.noise(0, 0.03, 0.5, 2500, false, 150);
        s.sweep(0, 1900, 1500, 0.035, 0.35, 110);
        s.master(kEffectRms * 0.6, kEffectPeak * 0.8);
        write(out, "sound_button.mp3", s, 96);
    }
}

namespace {

struct Note {
    double beats;
    int midi;  ///< 0 for a rest
};

// G major, 112 beats a minute, four beats a bar.
constexpr double kBeat = 60.0 / 112;
constexpr double kBar = 4 * kBeat;

// Chords by bar: the root (bass) and the triad.
struct Chord {
    int root;
    std::vector<int> triad;
};
const Chord G{43, {67, 71, 74}}, Em{40, {64, 67, 71}}, C{36, {60, 64, 67}}, D{38, {62, 66, 69}},
    Bm{47, {59, 62, 66}}, Am{45, {57, 60, 64}};

const std::vector<Note> kTheme = {
    {1, 74},   {0.5, 71}, {0.5, 74}, {1.5, 79}, {0.5, 78},  // G
    {1, 76},   {0.5, 74}, {0.5, 71}, {2, 76},               // Em
    {1, 72},   {0.5, 76}, {0.5, 79}, {1, 76},   {1, 72},    // C
    {1.5, 74}, {0.5, 76}, {1, 78},   {1, 81},               // D
    {1, 79},   {0.5, 78}, {0.5, 76}, {1, 74},   {1, 71},    // G
    {1, 76},   {1, 79},   {1, 83},   {1, 79},               // Em
    {1, 76},   {1, 72},   {1, 74},   {1, 78},               // C D
    {3, 79},   {1, 0},                                      // G
};
const std::vector<Chord> kThemeChords = {G, Em, C, D, G, Em, C, G};

const std::vector<Note> kBridge = {
    {0.5, 76}, {0.5, 79}, {1, 84},   {0.5, 83}, {0.5, 81}, {1, 79},  // C
    {1, 78},   {1, 81},   {1.5, 86}, {0.5, 84},                      // D
    {1, 83},   {0.5, 78}, {0.5, 74}, {1, 78},   {1, 83},             // Bm
    {1.5, 79}, {0.5, 78}, {2, 76},                                   // Em
    {0.5, 72}, {0.5, 76}, {1, 79},   {1, 81},   {1, 79},             // C
    {1, 78},   {0.5, 76}, {0.5, 78}, {2, 81},                        // D
    {1, 79},   {1, 83},   {1, 81},   {1, 78},                        // Am D
    {2, 79},   {1, 74},   {1, 0},                                    // G
};
const std::vector<Chord> kBridgeChords = {C, D, Bm, Em, C, D, Am, G};

void melody(Synth& s, double start, const std::vector<Note>& notes, double gain, bool plucked) {
    double t = start;
    for (const Note& n : notes) {
        const double len = n.beats * kBeat;
        if (n.midi > 0) {
            if (plucked)
                s.pluck(t, midiHz(n.midi), len + 0.3, gain, 0.6);
            else
                s.flute(t, midiHz(n.midi), len * 0.95, gain);
        }
        t += len;
    }
}

/// The note a third below in G major (a harmony voice under the tune).
int thirdBelow(int midi) {
    static const int scale[7] = {0, 2, 4, 5, 7, 9, 11};  // G A B C D E F#, from G
    const int fromG = midi - 55;
    const int octave = fromG >= 0 ? fromG / 12 : (fromG - 11) / 12;
    const int within = fromG - 12 * octave;
    int step = 0;
    for (int i = 0; i < 7; ++i)
        if (scale[i] <= within) step = i;
    const int down = step - 2;
    return 55 + 12 * octave + (down >= 0 ? scale[down] : scale[down + 7] - 12);
}

/// A second voice a third under the tune, softer, on the beat of every note.
void harmony(Synth& s, double start, const std::vector<Note>& notes, double gain) {
    std::vector<Note> under;
    for (const Note& n : notes) under.push_back({n.beats, n.midi > 0 ? thirdBelow(n.midi) : 0});
    melody(s, start, under, gain, false);
}

/// Chimes an octave over the long notes of the tune: a sparkle on top.
void sparkle(Synth& s, double start, const std::vector<Note>& notes, double gain) {
    double t = start;
    for (const Note& n : notes) {
        if (n.midi > 0 && n.beats >= 1) s.chime(t, midiHz(n.midi + 12), 1.2, gain);
        t += n.beats * kBeat;
    }
}

void accompany(Synth& s, double start, const std::vector<Chord>& chords, bool drums, bool arpeggio) {
    for (std::size_t b = 0; b < chords.size(); ++b) {
        const double t = start + b * kBar;
        const Chord& c = chords[b];
        std::vector<double> hz;
        for (int n : c.triad) hz.push_back(midiHz(n - 12));
        s.pad(t, hz, kBar, 0.5);
        // Bass: root on one, fifth on three, a walking note before the next bar.
        s.bass(t, midiHz(c.root), kBeat * 1.8, 0.5);
        s.bass(t + 2 * kBeat, midiHz(c.root + 7), kBeat * 1.4, 0.42);
        s.bass(t + 3.5 * kBeat, midiHz(c.root + 12), kBeat * 0.45, 0.3);
        if (arpeggio)
            for (int i = 0; i < 8; ++i)
                s.pluck(t + i * kBeat / 2,
                        midiHz(c.triad[static_cast<std::size_t>(i % 3)] + (i % 4 == 3 ? 12 : 0)), 0.5, 0.16,
                        0.45);
        if (drums) {
            s.kick(t, 0.5);
            s.kick(t + 2 * kBeat, 0.4);
            s.woodblock(t + kBeat, 880, 0.25);
            s.woodblock(t + 3 * kBeat, 880, 0.25);
            for (int i = 0; i < 8; ++i) s.shaker(t + i * kBeat / 2, i % 2 ? 0.05 : 0.08);
            // Hi-hats on the off-beats, an open one before the bar turns: the tune's air.
            for (int i = 0; i < 8; ++i) s.hat(t + i * kBeat / 2, i % 2 ? 0.4 : 0.22, i == 7 ? 18 : 60);
        }
    }
}

}  // namespace

void makeTune(Output& out) {
    // Intro 4 bars, theme, bridge, theme with a plucked echo, bridge, theme, and a closing
    // cadence: 36 bars, about 77 seconds.
    Synth s(36 * kBar + 1.5, 21);
    double t = 0;
    accompany(s, t, {G, Em, C, D}, false, true);
    t += 4 * kBar;
    accompany(s, t, kThemeChords, true, false);
    melody(s, t, kTheme, 0.42, false);
    t += 8 * kBar;
    accompany(s, t, kBridgeChords, true, true);
    melody(s, t, kBridge, 0.4, false);
    sparkle(s, t, kBridge, 0.1);
    t += 8 * kBar;
    accompany(s, t, kThemeChords, true, true);
    melody(s, t, kTheme, 0.38, false);
    harmony(s, t, kTheme, 0.2);
    melody(s, t + kBeat / 2, kTheme, 0.14, true);
    sparkle(s, t, kTheme, 0.1);
    t += 8 * kBar;
    accompany(s, t, {C, D, Bm, Em, C, D}, true, true);
    melody(s, t, std::vector<Note>(kBridge.begin(), kBridge.begin() + 27), 0.4, false);
    harmony(s, t, std::vector<Note>(kBridge.begin(), kBridge.begin() + 27), 0.18);
    t += 6 * kBar;
    // The cadence: D then a long G chord that rings out.
    accompany(s, t, {D}, true, true);
    melody(s, t, {{1, 78}, {1, 76}, {1, 74}, {1, 78}}, 0.4, false);
    t += kBar;
    s.pad(t, {midiHz(55), midiHz(59), midiHz(62)}, kBar + 1.5, 0.6);
    s.bass(t, midiHz(43), kBar + 1.2, 0.5);
    s.flute(t, midiHz(79), kBar + 0.8, 0.4);
    s.kick(t, 0.5);
    for (int n : {67, 71, 74, 79, 83}) s.pluck(t + (n - 67) * 0.02, midiHz(n), 2.5, 0.18, 0.6);
    s.fade(0.02, 1.4);
    s.master(kTuneRms, kTunePeak);
    out.file("sound/sound_bg.mp3", encodeMp3(s.samples(), 112));
}

}  // namespace assetgen
