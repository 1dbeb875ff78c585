/*
 * Builds each clip by calling a recipe function that adds voices to a Mix at start times in
 * seconds, then has Finish scale the buffer to a chosen peak and convert it to 16-bit. Levels
 * within a recipe therefore matter only relative to each other. Render looks the recipe up by name
 * and synthesises afresh on each call, so a caller that wants to reuse the samples must keep them.
 * Each Mix starts its noise from the same seed, which makes a clip identical every time.
 */
#include "platform/sdl/SoundSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>

namespace {

constexpr double kRate = SoundSynthesizer::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One overtone of a tone: frequency ratio, level, and how much faster it dies away.
struct Partial {
    double ratio = 1.0;
    double gain = 1.0;
    // Multiplies the decay time, so 0.5 makes the partial fade twice as fast as the tone's own
    // decay. Tone reads it; Glide does not.
    double decayScale = 1.0;
};

const std::vector<Partial> kPure{{1.0, 1.0, 1.0}};
const std::vector<Partial> kWarm{{1.0, 1.0, 1.0}, {2.0, 0.35, 0.6}, {3.0, 0.12, 0.4}};
// The ratios 2.76 and 5.4 are not whole multiples of the base, which gives the metallic ring; the
// other tables use whole ratios, heard as one pitch.
const std::vector<Partial> kBell{{1.0, 1.0, 1.0}, {2.76, 0.35, 0.45}, {5.4, 0.12, 0.25}};
const std::vector<Partial> kCoin{{1.0, 1.0, 1.0}, {2.0, 0.25, 0.5}, {4.0, 0.08, 0.3}};
const std::vector<Partial> kReed{{1.0, 1.0, 1.0}, {3.0, 0.18, 0.7}, {5.0, 0.06, 0.5}};

// Equal temperament around note 69 at 440 Hz: 12 steps double the frequency, so Note(81) is 880.
double Note(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A stereo float buffer that voices add into; music writes wrap around its end so the loop joins.
class Mix {
public:
    // The buffers are sized from frames, which must stay declared before left and right because
    // members are initialised in declaration order.
    Mix(double seconds, bool wraps) : frames(static_cast<std::size_t>(seconds * kRate)), wrap(wraps),
        left(frames, 0.0f), right(frames, 0.0f) {}

    // Frames past the end are dropped, or wrapped to the start when the mix loops; a looping mix
    // needs at least one frame for the modulo. A pan of 0 puts the full value in both channels,
    // and 0.25 gives 0.75 left and 1.25 right.
    void Add(std::size_t frame, double value, double pan) {
        if (frame >= frames) {
            if (!wrap) {
                return;
            }
            frame %= frames;
        }
        left[frame] += static_cast<float>(value * (1.0 - pan));
        right[frame] += static_cast<float>(value * (1.0 + pan));
    }

    // A tone of partials with a quick attack and an exponential decay, cut softly after `length`.
    // Each partial runs as a resonator recurrence with a decay factor per sample: no sin or exp
    // per sample, which keeps the music loop quick to make at start.
    void Tone(double start, double length, double frequency, double level, const std::vector<Partial>& partials,
              double attack, double decay, double pan = 0.0) {
        std::size_t first = static_cast<std::size_t>(start * kRate);
        std::size_t count = static_cast<std::size_t>(length * kRate);
        struct Oscillator {
            double twoCos, previous, current, gain, fade;
        };
        std::vector<Oscillator> oscillators;
        for (const Partial& partial : partials) {
            double step = kTwoPi * frequency * partial.ratio / kRate;
            // A partial at or above half the sample rate (22050 Hz) would fold back as a wrong,
            // lower pitch, so it is left out.
            if (step >= std::numbers::pi) {
                continue;
            }
            // The recurrence is sin(n+1) = 2cos(step) * sin(n) - sin(n-1). It is seeded with
            // samples -1 and 0, so every partial starts at zero without a jump. The fade factor
            // brings the gain to 1/e after decay * decayScale seconds, which must be above zero.
            oscillators.push_back({2.0 * std::cos(step), std::sin(-step), 0.0, partial.gain,
                                   std::exp(-1.0 / (decay * partial.decayScale * kRate))});
        }
        for (std::size_t i = 0; i < count; ++i) {
            double sum = 0.0;
            for (Oscillator& o : oscillators) {
                sum += o.gain * o.current;
                double next = o.twoCos * o.current - o.previous;
                o.previous = o.current;
                o.current = next;
                o.gain *= o.fade;
            }
            Add(first + i, level * sum * Shape(i / kRate, length, attack), pan);
        }
    }

    // A sine whose pitch slides from `from` to `to` (exponentially), with vibrato when asked.
    void Glide(double start, double length, double from, double to, double level, const std::vector<Partial>& partials,
               double attack, double decay, double vibratoHz = 0.0, double vibratoDepth = 0.0) {
        std::size_t first = static_cast<std::size_t>(start * kRate);
        std::size_t count = static_cast<std::size_t>(length * kRate);
        double phase = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            double t = i / kRate;
            // Equal times give equal pitch ratios: halfway from 620 to 1040 Hz the pitch is about
            // 803, the geometric mean, not 830. Both ends must be positive.
            double frequency = from * std::pow(to / from, t / length);
            frequency *= 1.0 + vibratoDepth * std::sin(kTwoPi * vibratoHz * t);
            // Phase is summed sample by sample because the frequency keeps changing; computing it
            // as frequency times t would bend the slide. Partials multiply this one phase and so
            // follow the glide and the vibrato together.
            phase += kTwoPi * frequency / kRate;
            double sum = 0.0;
            for (const Partial& partial : partials) {
                sum += partial.gain * std::sin(phase * partial.ratio);
            }
            Add(first + i, level * sum * Shape(t, length, attack) * std::exp(-t / decay), 0.0);
        }
    }

    // Soft noise: white noise through a one-pole low-pass (`smoothing` near 1 is darker).
    void Noise(double start, double length, double level, double smoothing, double attack, double decay) {
        std::size_t first = static_cast<std::size_t>(start * kRate);
        std::size_t count = static_cast<std::size_t>(length * kRate);
        double filtered = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            double t = i / kRate;
            // Unsigned overflow supplies the modulo of this linear congruential generator. The
            // seed lives in the Mix, so a second Noise call carries on the sequence instead of
            // repeating the first burst.
            seed = seed * 1664525u + 1013904223u;
            // The low 8 bits are dropped because they are the least random in such a generator;
            // the other 24 map to -1 up to just below 1.
            double white = (seed >> 8) / double(1u << 24) * 2.0 - 1.0;
            filtered = smoothing * filtered + (1.0 - smoothing) * white;
            Add(first + i, level * filtered * Shape(t, length, attack) * std::exp(-t / decay), 0.0);
        }
    }

    // Interleaved 16-bit samples with the loudest peak at `peak` of full scale.
    std::vector<std::int16_t> Finish(double peak) const {
        // The tiny floor keeps a silent buffer from dividing by zero; it then comes out as zeros.
        float loudest = 1e-9f;
        for (std::size_t i = 0; i < frames; ++i) {
            loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
        }
        // One gain serves both channels, which preserves the panning. A peak of 0.7 puts the
        // loudest sample near 22937; a peak above 1 would not fit in 16 bits.
        double gain = peak * 32767.0 / loudest;
        std::vector<std::int16_t> samples(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            samples[2 * i] = static_cast<std::int16_t>(std::lround(left[i] * gain));
            samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(right[i] * gain));
        }
        return samples;
    }

private:
    // Rises over `attack`, and falls to zero over the last few milliseconds so nothing clicks.
    static double Shape(double t, double length, double attack) {
        constexpr double kRelease = 0.006;
        // An attack of zero starts at full level instead of dividing by zero.
        double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
        // The fall is measured back from the voice's own length: for 0.16 s, the factor is 0.5 at
        // 0.157 s. A voice that outlasts a non-looping mix is cut before this fade, so the recipes
        // keep start plus length within the buffer.
        double fall = std::clamp((length - t) / kRelease, 0.0, 1.0);
        return rise * fall;
    }

    std::size_t frames;
    bool wrap;
    std::vector<float> left;
    std::vector<float> right;
    std::uint32_t seed = 0x2545F491u;
};

constexpr double kEffectPeak = 0.7;
constexpr double kMusicPeak = 0.4;

// Starts a note every step seconds and lets each ring for three steps, overlapping the next ones.
// The last note gets its own length and twice the decay; in Surprise it starts at 0.24 s and runs
// 0.66 s, exactly filling the 0.9 s buffer.
void Arpeggio(Mix& mix, const std::vector<int>& notes, double step, double level, const std::vector<Partial>& partials,
              double decay, double lastLength) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        bool last = i + 1 == notes.size();
        mix.Tone(i * step, last ? lastLength : step * 3.0, Note(notes[i]), level, partials, 0.004, last ? decay * 2.0 : decay);
    }
}

std::vector<std::int16_t> Popup() {
    Mix mix(0.16, false);
    mix.Glide(0.0, 0.16, 620.0, 1040.0, 0.8, kWarm, 0.005, 0.06);
    return mix.Finish(kEffectPeak * 0.8);
}

std::vector<std::int16_t> Surprise() {
    Mix mix(0.9, false);
    Arpeggio(mix, {84, 88, 91, 96}, 0.08, 0.5, kBell, 0.22, 0.66);
    // Enters together with the fourth note, three steps of 0.08 s in.
    mix.Noise(0.24, 0.5, 0.05, 0.3, 0.02, 0.15);
    return mix.Finish(kEffectPeak);
}

std::vector<std::int16_t> Notification() {
    Mix mix(0.4, false);
    mix.Tone(0.0, 0.16, Note(81), 0.6, kReed, 0.006, 0.09);
    // Starts 0.01 s before the first tone ends, so there is no gap between the two.
    mix.Tone(0.15, 0.25, Note(77), 0.6, kReed, 0.006, 0.12);
    return mix.Finish(kEffectPeak * 0.85);
}

std::vector<std::int16_t> Cash() {
    Mix mix(0.45, false);
    mix.Tone(0.0, 0.08, Note(83), 0.5, kCoin, 0.002, 0.06);
    mix.Tone(0.07, 0.38, Note(88), 0.6, kCoin, 0.002, 0.14);
    return mix.Finish(kEffectPeak);
}

std::vector<std::int16_t> Collect() {
    Mix mix(0.35, false);
    Arpeggio(mix, {91, 95, 98}, 0.045, 0.45, kBell, 0.07, 0.25);
    return mix.Finish(kEffectPeak * 0.85);
}

std::vector<std::int16_t> Paper() {
    Mix mix(0.3, false);
    mix.Noise(0.0, 0.12, 0.8, 0.55, 0.01, 0.05);
    mix.Noise(0.1, 0.2, 0.6, 0.65, 0.02, 0.07);
    return mix.Finish(kEffectPeak * 0.6);
}

std::vector<std::int16_t> Rewarded() {
    Mix mix(1.0, false);
    Arpeggio(mix, {72, 76, 79, 84, 88}, 0.07, 0.45, kBell, 0.18, 0.72);
    // The sustained chord enters after the last arpeggio note (0.28 s) and, with its slower 0.05 s
    // attack, swells beneath it until the buffer ends at 1.0 s.
    for (int note : {72, 76, 79}) {
        mix.Tone(0.35, 0.65, Note(note), 0.18, kWarm, 0.05, 0.3);
    }
    return mix.Finish(kEffectPeak);
}

std::vector<std::int16_t> Boost() {
    Mix mix(0.55, false);
    // Rises two octaves, 220 to 880 Hz. The partials leave out decayScale since Glide gives them
    // all one decay.
    mix.Glide(0.0, 0.5, 220.0, 880.0, 0.5, {{1.0, 1.0}, {2.0, 0.4}, {3.0, 0.2}, {4.0, 0.1}}, 0.03, 0.35);
    mix.Noise(0.0, 0.45, 0.25, 0.85, 0.15, 0.3);
    mix.Tone(0.42, 0.13, Note(93), 0.3, kBell, 0.002, 0.06);
    return mix.Finish(kEffectPeak);
}

std::vector<std::int16_t> Upgrade() {
    Mix mix(0.65, false);
    Arpeggio(mix, {72, 76, 79, 84}, 0.07, 0.5, kWarm, 0.1, 0.42);
    return mix.Finish(kEffectPeak);
}

std::vector<std::int16_t> SpinWheel() {
    Mix mix(1.6, false);
    double t = 0.0;
    double gap = 0.05;
    // Each gap is 7% longer than the one before, so the ticks slow down like a wheel: 17 of them,
    // the last near 1.39 s. Stopping at 1.5 s leaves room for a whole 0.02 s tick in the 1.6 s
    // buffer.
    while (t < 1.5) {
        mix.Noise(t, 0.012, 0.5, 0.2, 0.0005, 0.004);
        mix.Tone(t, 0.02, 2100.0, 0.25, kPure, 0.0005, 0.006);
        t += gap;
        gap *= 1.07;
    }
    return mix.Finish(kEffectPeak * 0.7);
}

std::vector<std::int16_t> SpinWin() {
    Mix mix(1.2, false);
    Arpeggio(mix, {79, 84, 88}, 0.1, 0.45, kCoin, 0.12, 0.3);
    for (int note : {84, 88, 91, 96}) {
        mix.Tone(0.3, 0.9, Note(note), 0.25, kBell, 0.01, 0.35);
    }
    return mix.Finish(kEffectPeak);
}

std::vector<std::int16_t> Yawning() {
    Mix mix(1.0, false);
    // The last two arguments make the voice waver 5 times a second by 1.2% of its pitch.
    mix.Glide(0.0, 1.0, 420.0, 190.0, 0.5, {{1.0, 1.0}, {2.0, 0.5}, {3.0, 0.25}, {4.0, 0.1}}, 0.18, 0.6, 5.0, 0.012);
    mix.Noise(0.0, 0.9, 0.08, 0.9, 0.2, 0.5);
    return mix.Finish(kEffectPeak * 0.75);
}

std::vector<std::int16_t> BagBlast() {
    Mix mix(0.35, false);
    mix.Glide(0.0, 0.25, 170.0, 50.0, 0.8, kPure, 0.002, 0.09);
    mix.Noise(0.0, 0.3, 0.6, 0.35, 0.001, 0.06);
    mix.Tone(0.05, 0.25, Note(91), 0.2, kBell, 0.002, 0.08);
    return mix.Finish(kEffectPeak);
}

std::vector<std::int16_t> FlightTap() {
    Mix mix(0.14, false);
    mix.Noise(0.0, 0.08, 0.6, 0.8, 0.004, 0.025);
    mix.Glide(0.0, 0.1, 360.0, 240.0, 0.4, kPure, 0.003, 0.03);
    return mix.Finish(kEffectPeak * 0.7);
}

// Four bars of a calm I-vi-IV-V in C at 96 beats a minute: soft pads, a plucked bass and a
// pentatonic melody. Every voice writes around the loop's end, so the loop joins seamlessly.
std::vector<std::int16_t> Music() {
    // A beat is 0.625 s and a bar 2.5 s, so the loop is 10 s or 441000 frames.
    constexpr double kBeat = 60.0 / 96.0;
    constexpr double kBar = 4.0 * kBeat;
    Mix mix(4.0 * kBar, true);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int bass[4] = {36, 33, 29, 31};
    // Melody notes per eighth (0 = rest), C major pentatonic.
    const int melody[4][8] = {{76, 0, 79, 0, 81, 79, 76, 0},
                              {72, 0, 76, 0, 74, 0, 72, 0},
                              {69, 0, 72, 74, 76, 0, 74, 0},
                              {74, 0, 79, 0, 76, 74, 71, 0}};
    for (int bar = 0; bar < 4; ++bar) {
        double start = bar * kBar;
        for (int voice = 0; voice < 3; ++voice) {
            double pan = (voice - 1) * 0.3;
            // Each pad outlasts its bar by a tenth, covering the slow attack of the next chord.
            // The fourth bar's pads end at 10.25 s, and their last 0.25 s wraps onto the first
            // bar. The three voices sit at pans -0.3, 0 and 0.3.
            mix.Tone(start, kBar * 1.1, Note(chords[bar][voice]), 0.12, kWarm, 0.35, 1.6, pan);
        }
        for (int beat = 0; beat < 4; beat += 2) {
            mix.Tone(start + beat * kBeat, kBeat * 2.0, Note(bass[bar]), 0.35, kWarm, 0.01, 0.5);
        }
        for (int eighth = 0; eighth < 8; ++eighth) {
            if (int note = melody[bar][eighth]) {
                // An eighth is 0.3125 s, but a note rings for 0.9375 s, so it sounds on through
                // the two eighths after it.
                mix.Tone(start + eighth * kBeat / 2.0, kBeat * 1.5, Note(note), 0.2, kBell, 0.004, 0.35, 0.25);
            }
        }
    }
    return mix.Finish(kMusicPeak);
}

// Built on the first call. The keys are the names callers must use, which can differ from the
// function names: Surprise answers to "Srprise" and BagBlast to "bag_blast".
const std::map<std::string, std::function<std::vector<std::int16_t>()>>& Recipes() {
    static const std::map<std::string, std::function<std::vector<std::int16_t>()>> recipes{
        {"Popup", Popup}, {"Srprise", Surprise}, {"Notification", Notification}, {"Cash", Cash},
        {"Collect", Collect}, {"Paper", Paper}, {"Rewarded", Rewarded}, {"Boost", Boost},
        {"Upgrade", Upgrade}, {"SpinWheel", SpinWheel}, {"SpinWin", SpinWin}, {"Yawning", Yawning},
        {"bag_blast", BagBlast}, {"flight_tap", FlightTap}, {SoundSynthesizer::kMusic, Music}};
    return recipes;
}

}  // namespace

// Kept by hand because the recipe map would give alphabetical order. A name added here needs a
// recipe too, or Render returns nothing for it.
const std::vector<std::string>& SoundSynthesizer::ClipNames() {
    static const std::vector<std::string> names{"Popup", "Srprise", "Notification", "Cash", "Collect", "Paper",
        "Rewarded", "Boost", "Upgrade", "SpinWheel", "SpinWin", "Yawning", "bag_blast", "flight_tap", kMusic};
    return names;
}

bool SoundSynthesizer::IsBuiltIn(const std::string& name) {
    return Recipes().contains(name);
}

std::vector<std::int16_t> SoundSynthesizer::Render(const std::string& name) {
    auto recipe = Recipes().find(name);
    return recipe == Recipes().end() ? std::vector<std::int16_t>{} : recipe->second();
}
