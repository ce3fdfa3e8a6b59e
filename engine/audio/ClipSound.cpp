#include "engine/audio/ClipSound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;

double sine(double f, double t) { return std::sin(kTwoPi * f * t); }

// Semitones above A4 as a frequency.
double note(double semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// -1 ... 1, the same for the same lattice point.
double lattice(int64_t i, uint32_t seed)
{
    return static_cast<double>(hash(static_cast<uint32_t>(i) * 2654435761u ^ seed)) / 2147483647.5 - 1.0;
}

// Smooth noise with about `rate` changes a second; with `period` > 0 it repeats every `period`
// lattice points, so a loop of it is seamless.
double noise(double t, double rate, uint32_t seed, int64_t period = 0)
{
    const double x = t * rate;
    const double i = std::floor(x);
    const double f = x - i;
    int64_t a = static_cast<int64_t>(i);
    int64_t b = a + 1;
    if (period > 0) {
        a = ((a % period) + period) % period;
        b = ((b % period) + period) % period;
    }
    const double s = f * f * (3.0 - 2.0 * f);
    return lattice(a, seed) + (lattice(b, seed) - lattice(a, seed)) * s;
}

// A plucked note: quick attack, exponential decay.
double pluck(double t, double decay) { return t < 0.0 ? 0.0 : std::min(1.0, t / 0.004) * std::exp(-t / decay); }

// Closes a note just before `length`, so that the next one starts without a click.
double gate(double t, double length) { return std::clamp((length - t) / 0.008, 0.0, 1.0); }

// A tone with a few harmonics: 1 sine-like, more for brighter.
double tone(double f, double t, int harmonics)
{
    double v = 0.0;
    for (int k = 1; k <= harmonics; ++k) {
        v += sine(f * k, t) / (k * k);
    }
    return v;
}

// ---- music ----

struct Style {
    double bpm;
    int bars;                     // the loop's length
    std::array<int, 4> chords;    // roots, semitones above A, one chord per bar in turn
    std::array<bool, 4> minor;    // whether each chord is minor
    double bass;                  // bass level
    double drums;                 // 0: none
    double leadDensity;           // share of eighths that play a note
    uint32_t seed;
};

constexpr std::array<int, 5> kPentatonic = {0, 2, 4, 7, 9};

double music(const Style& s, double t)
{
    const double beat = 60.0 / s.bpm;
    const double bar = 4.0 * beat;
    const int barIndex = static_cast<int>(std::floor(t / bar)) % s.bars;
    const double inBar = std::fmod(t, bar);
    const int chord = barIndex % 4;
    const double root = s.chords[static_cast<size_t>(chord)] - 24; // two octaves under A4
    const double third = s.minor[static_cast<size_t>(chord)] ? 3 : 4;

    // Pad: the chord, soft, swelling over the bar.
    const double swell = std::min(1.0, inBar / 0.05) * gate(inBar, bar) * (0.8 + 0.2 * std::cos(kTwoPi * inBar / bar));
    double pad = 0.0;
    for (const double step : {12.0, 12.0 + third, 19.0}) {
        const double f = note(root + step);
        pad += sine(f, t) + 0.25 * sine(2.0 * f * 1.003, t);
    }
    pad *= 0.12 * swell;

    // Bass: the root on every eighth, an octave jump on the off-beats.
    const double eighth = 0.5 * beat;
    const int eighthIndex = static_cast<int>(std::floor(inBar / eighth));
    const double inEighth = inBar - eighthIndex * eighth;
    const double bassNote = root + ((eighthIndex % 2) ? 12.0 : 0.0);
    const double bass = s.bass * tone(note(bassNote), t, 3) * pluck(inEighth, 0.18) * gate(inEighth, eighth);

    // Lead: notes of the pentatonic scale over the chord's root, picked per eighth from the loop's
    // seed; some eighths rest.
    const uint32_t cell = hash(static_cast<uint32_t>(barIndex * 8 + eighthIndex) ^ s.seed);
    double lead = 0.0;
    if ((cell % 1000) < s.leadDensity * 1000.0) {
        const int degree = kPentatonic[(cell >> 10) % kPentatonic.size()];
        const double f = note(root + 24.0 + degree + 12.0 * ((cell >> 14) % 2));
        lead = 0.35 * tone(f, t, 2) * pluck(inEighth, 0.22) * gate(inEighth, eighth);
    }

    // Drums: kick on 1 and 3, snare on 2 and 4, a hat on every off-beat.
    double drums = 0.0;
    if (s.drums > 0.0) {
        const int beatIndex = static_cast<int>(std::floor(inBar / beat));
        const double inBeat = inBar - beatIndex * beat;
        if (beatIndex % 2 == 0) {
            const double sweep = 50.0 + 90.0 * std::exp(-inBeat / 0.03);
            drums += 0.9 * std::sin(kTwoPi * sweep * inBeat) * pluck(inBeat, 0.12) * gate(inBeat, beat);
        } else {
            drums += 0.35 * noise(t, 6000.0, s.seed + 7) * pluck(inBeat, 0.08);
        }
        if (eighthIndex % 2 == 1) {
            drums += 0.12 * noise(t, 16000.0, s.seed + 11) * pluck(inEighth, 0.025);
        }
        drums *= s.drums;
    }
    return pad + bass + lead + drums;
}

// Run levels: bright and quick, C G Am F.
constexpr Style kRunStyle{128.0, 16, {3, 10, 0, 8}, {false, false, true, false}, 0.5, 0.8, 0.55, 101u};
// Menus: calm, no drums, F Am Dm C.
constexpr Style kMenuStyle{96.0, 8, {8, 0, 5, 3}, {false, true, true, false}, 0.35, 0.0, 0.35, 202u};
// Driving levels: driving beat, Am F C G.
constexpr Style kDriveStyle{150.0, 16, {0, 8, 3, 10}, {true, false, false, false}, 0.65, 1.0, 0.45, 303u};

double loopSeconds(const Style& s) { return s.bars * 4.0 * 60.0 / s.bpm; }

double runMusic(double t) { return music(kRunStyle, t); }
double menuMusic(double t) { return music(kMenuStyle, t); }
double driveMusic(double t) { return music(kDriveStyle, t); }

// ---- effects ----

double buttonClick(double t) { return sine(1750.0, t) * pluck(t, 0.012) + 0.4 * noise(t, 9000.0, 5) * pluck(t, 0.004); }

double jump(double t)
{
    const double phase = 320.0 * t + 700.0 * (t < 0.18 ? t * t / 0.36 : t - 0.09);
    return (std::sin(kTwoPi * phase) + 0.3 * std::sin(3.0 * kTwoPi * phase)) * pluck(t, 0.09);
}

double land(double t)
{
    const double phase = 45.0 * t + 60.0 * 0.05 * (1.0 - std::exp(-t / 0.05));
    return std::sin(kTwoPi * phase) * pluck(t, 0.08) + 0.5 * noise(t, 900.0, 9) * pluck(t, 0.04);
}

double roar(double t)
{
    const double length = 1.4;
    const double env = std::min(1.0, t / 0.12) * std::clamp((length - t) / 0.5, 0.0, 1.0);
    const double f = 78.0 + 14.0 * std::sin(kTwoPi * 0.9 * t) - 10.0 * t;
    double growl = 0.0;
    for (int k = 1; k <= 10; ++k) {
        growl += std::sin(kTwoPi * f * k * t + 0.3 * k) / k;
    }
    const double rough = 0.6 + 0.4 * noise(t, 34.0, 13);
    const double breath = noise(t, 2500.0, 17) * 0.5;
    return env * (growl * rough + breath);
}

// A bell: a few inharmonic partials, each decaying at its own rate.
double bell(double f, double t)
{
    if (t < 0.0) {
        return 0.0;
    }
    return sine(f, t) * pluck(t, 0.5) + 0.5 * sine(2.76 * f, t) * pluck(t, 0.25) + 0.25 * sine(5.4 * f, t) * pluck(t, 0.12);
}

double checkpoint(double t) { return bell(note(19.0), t) + 0.8 * bell(note(26.0), t - 0.12); }

double levelComplete(double t)
{
    double v = 0.0;
    const std::array<double, 4> run = {3.0, 7.0, 10.0, 15.0}; // C E G C
    for (size_t i = 0; i < run.size(); ++i) {
        const double start = 0.12 * static_cast<double>(i);
        v += 0.6 * tone(note(run[i]), t - start, 3) * pluck(t - start, 0.25);
    }
    const double held = t - 0.5;
    if (held > 0.0) {
        const double env = std::min(1.0, held / 0.02) * std::exp(-held / 0.9);
        for (const double n : {3.0, 7.0, 10.0, 15.0}) {
            v += 0.35 * tone(note(n), held, 3) * env;
        }
    }
    return v;
}

double levelFailed(double t)
{
    const std::array<double, 4> fall = {-2.0, -3.0, -4.0, -5.0}; // G F# F E under A4
    double v = 0.0;
    for (size_t i = 0; i < fall.size(); ++i) {
        const double start = 0.32 * static_cast<double>(i);
        const double local = t - start;
        if (local < 0.0) {
            continue;
        }
        const bool last = i + 1 == fall.size();
        const double wobble = last ? 0.25 * std::sin(kTwoPi * 6.0 * local) : 0.0;
        const double f = note(fall[i] + wobble);
        const double env = std::min(1.0, local / 0.01) * std::exp(-local / (last ? 0.5 : 0.2));
        v += (std::sin(kTwoPi * f * local) + 0.3 * std::sin(kTwoPi * 2.0 * f * local)) * env;
    }
    return v;
}

double nitro(double t)
{
    const double length = 1.5;
    const double env = std::min(1.0, t / 0.08) * std::clamp((length - t) / 0.6, 0.0, 1.0);
    const double rate = 1500.0 + 5000.0 * std::min(1.0, t / length);
    const double phase = 180.0 * t + 200.0 * t * t;
    return env * (0.7 * noise(t, rate, 23) + 0.3 * std::sin(kTwoPi * phase));
}

// A car's engine at its idle pitch, one second that loops: firing pulses at 55 Hz with their
// harmonics and a little rumble. A source's pitch raises it with the car's speed.
double engineLoop(double t)
{
    const double f = 55.0;
    double v = 0.0;
    for (int k = 1; k <= 8; ++k) {
        v += std::sin(kTwoPi * f * k * t + 0.7 * k) * (k % 2 ? 1.0 : 0.6) / k;
    }
    return v * (0.85 + 0.15 * std::sin(kTwoPi * 5.0 * t)) + 0.25 * noise(t, 400.0, 29, 400);
}

// Tyres skidding, one second that loops: a squeal wavering around 1.1 kHz over hiss.
double skidLoop(double t)
{
    const double phase = 1100.0 * t + 40.0 / (kTwoPi * 7.0) * (1.0 - std::cos(kTwoPi * 7.0 * t));
    return 0.6 * std::sin(kTwoPi * phase) * (0.8 + 0.2 * noise(t, 30.0, 31, 30)) + 0.4 * noise(t, 7000.0, 37, 7000);
}

struct Known {
    const char* name;
    double (*voice)(double);
    ClipSound::Bus bus;
    double seconds;
};

const Known kKnown[] = {
    {"runmusic", runMusic, ClipSound::Bus::Music, loopSeconds(kRunStyle)},
    {"menumusic", menuMusic, ClipSound::Bus::Music, loopSeconds(kMenuStyle)},
    {"drivemusic", driveMusic, ClipSound::Bus::Music, loopSeconds(kDriveStyle)},
    {"buttonclick", buttonClick, ClipSound::Bus::Effects, 0.12},
    {"jump", jump, ClipSound::Bus::Effects, 0.35},
    {"land", land, ClipSound::Bus::Effects, 0.3},
    {"roar", roar, ClipSound::Bus::Effects, 1.4},
    {"checkpoint", checkpoint, ClipSound::Bus::Effects, 1.2},
    {"levelcomplete", levelComplete, ClipSound::Bus::Effects, 2.4},
    {"levelfailed", levelFailed, ClipSound::Bus::Effects, 2.0},
    {"nitro", nitro, ClipSound::Bus::Effects, 1.5},
    {"engine", engineLoop, ClipSound::Bus::Effects, 1.0},
    {"skid", skidLoop, ClipSound::Bus::Effects, 1.0},
};

} // namespace

ClipSound::ClipSound(const std::string& name) : tone_(name)
{
    for (const Known& k : kKnown) {
        if (name == k.name) {
            voice_ = k.voice;
            bus_ = k.bus;
            seconds_ = k.seconds;
        }
    }
    if (!voice_) {
        // The ClipTone peaks near 1.
        gain_ = kEffectPeak;
    }
}

void ClipSound::measureGain() const
{
    // Level the sound from samples across its length: music by its RMS, effects by their peak.
    const double rate = bus_ == Bus::Music ? 4000.0 : 22050.0;
    const int n = static_cast<int>(seconds_ * rate);
    double squares = 0.0;
    double peak = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = voice_(i / rate);
        squares += v * v;
        peak = std::max(peak, std::fabs(v));
    }
    const double rms = n > 0 ? std::sqrt(squares / n) : 0.0;
    const double level = bus_ == Bus::Music ? rms / kMusicRms : peak / kEffectPeak;
    gain_ = level > 0.0 ? static_cast<float>(1.0 / level) : 0.0f;
}

std::shared_ptr<const ClipSound> ClipSound::named(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ClipSound>> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto& sound = made[name];
    if (!sound) {
        sound = std::make_shared<const ClipSound>(name);
    }
    return sound;
}

float ClipSound::sample(double seconds) const
{
    if (seconds < 0.0) {
        return 0.0f;
    }
    if (!voice_) {
        return gain_ * tone_.sample(seconds);
    }
    std::call_once(levelled_, [this] { measureGain(); });
    return gain_ * static_cast<float>(voice_(seconds));
}

} // namespace eng
