#include "platform/audio/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bs {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// The noise of one effect: a fixed sequence, so each effect sounds the same every run.
struct Noise {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// A tone whose pitch glides from `from` to `to` Hz over `seconds`, decaying at `decay` per second.
void AddSweep(std::vector<float>& out, int rate, float start, float seconds, float from, float to, float level,
              float decay) {
    const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
    const size_t n = static_cast<size_t>(seconds * static_cast<float>(rate));
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float f = from + (to - from) * (t / seconds);
        phase += kTwoPi * f / static_cast<float>(rate);
        // A 5 ms attack keeps the start from clicking.
        const float env = std::min(1.0f, t / 0.005f) * std::exp(-decay * t);
        out[first + i] += level * env * std::sin(phase);
    }
}

// Noise through a one-pole low-pass whose cut-off glides from `from` to `to` (0..1 of the band).
void AddNoise(std::vector<float>& out, int rate, float start, float seconds, float from, float to, float level,
              float decay, uint32_t seed) {
    const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
    const size_t n = static_cast<size_t>(seconds * static_cast<float>(rate));
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    Noise noise{seed};
    float low = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float k = from + (to - from) * (t / seconds);
        low += k * (noise.Next() - low);
        const float env = std::min(1.0f, t / 0.003f) * std::exp(-decay * t);
        out[first + i] += level * env * low;
    }
}

// Scales to a peak of `peak` and fades the last 5 ms out, so no effect ends on a click.
void Finish(std::vector<float>& out, int rate, float peak) {
    float most = 0;
    for (float s : out) most = std::max(most, std::fabs(s));
    if (most > 0)
        for (float& s : out) s *= peak / most;
    const size_t fade = std::min(out.size(), static_cast<size_t>(rate / 200));
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

}  // namespace

std::vector<float> MakeEffect(Sound sound, int rate) {
    std::vector<float> out;
    switch (sound) {
        case Sound::Chop:  // a dull thud with a splintering edge
            AddSweep(out, rate, 0, 0.16f, 180, 70, 1.0f, 30);
            AddNoise(out, rate, 0, 0.10f, 0.5f, 0.1f, 0.8f, 45, 11);
            break;
        case Sound::BrickStack:  // two quick clacks of brick on brick
            AddSweep(out, rate, 0, 0.06f, 900, 850, 0.7f, 70);
            AddNoise(out, rate, 0, 0.04f, 0.8f, 0.4f, 0.5f, 90, 23);
            AddSweep(out, rate, 0.05f, 0.07f, 700, 650, 0.6f, 60);
            break;
        case Sound::Spawn:  // a rising chirp
            AddSweep(out, rate, 0, 0.28f, 320, 960, 0.8f, 8);
            AddSweep(out, rate, 0.04f, 0.24f, 640, 1920, 0.25f, 10);
            break;
        case Sound::MeleeHit:  // a short smack
            AddNoise(out, rate, 0, 0.09f, 0.9f, 0.3f, 1.0f, 50, 37);
            AddSweep(out, rate, 0, 0.09f, 240, 120, 0.6f, 40);
            break;
        case Sound::RocketShot:  // a whoosh that opens up, then fades
            AddNoise(out, rate, 0, 0.35f, 0.05f, 0.6f, 1.0f, 9, 41);
            AddSweep(out, rate, 0, 0.2f, 220, 520, 0.3f, 14);
            break;
        case Sound::RocketHit:  // a low boom
            AddSweep(out, rate, 0, 0.5f, 90, 35, 1.0f, 7);
            AddNoise(out, rate, 0, 0.4f, 0.35f, 0.05f, 0.9f, 9, 53);
            break;
        case Sound::CoreHit:  // a metallic clang: partials that are not harmonics of each other
            AddSweep(out, rate, 0, 0.45f, 440, 430, 0.6f, 8);
            AddSweep(out, rate, 0, 0.45f, 1108, 1100, 0.4f, 11);
            AddSweep(out, rate, 0, 0.3f, 1763, 1750, 0.25f, 15);
            AddNoise(out, rate, 0, 0.03f, 0.9f, 0.9f, 0.4f, 80, 67);
            break;
        case Sound::Victory: {  // up the major chord and an octave
            const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
            for (int i = 0; i < 4; ++i)
                AddSweep(out, rate, 0.11f * static_cast<float>(i), i == 3 ? 0.45f : 0.2f, notes[i], notes[i], 0.7f, i == 3 ? 4.0f : 9.0f);
            break;
        }
        case Sound::Defeat: {  // down a minor line, slowing
            const float notes[] = {392.0f, 311.13f, 261.63f, 196.0f};
            for (int i = 0; i < 4; ++i)
                AddSweep(out, rate, 0.16f * static_cast<float>(i), i == 3 ? 0.5f : 0.25f, notes[i], notes[i] * 0.98f, 0.7f, i == 3 ? 3.5f : 7.0f);
            break;
        }
        case Sound::CoreAlarm:  // three urgent two-tone beeps, high then low
            for (int i = 0; i < 3; ++i) {
                const float at = 0.2f * static_cast<float>(i);
                AddSweep(out, rate, at, 0.09f, 988, 988, 0.7f, 6);
                AddSweep(out, rate, at + 0.09f, 0.09f, 740, 740, 0.7f, 6);
            }
            break;
        case Sound::Count: break;
    }
    Finish(out, rate, 0.8f);
    return out;
}

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate) {
    for (int i = 0; i < static_cast<int>(Sound::Count); ++i) clips_[i] = MakeEffect(static_cast<Sound>(i), sampleRate);
}

void Mixer::Start(Sound sound, float gain) {
    if (sound == Sound::Count) return;
    Voice* slot = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.samples) {
            slot = &v;
            break;
        }
        if (v.serial < slot->serial) slot = &v;
    }
    *slot = Voice{&clips_[static_cast<int>(sound)], 0, kVoiceGain * std::clamp(gain, 0.0f, 1.0f), ++serial_};
}

void Mixer::Mix(float* out, int count) {
    const float rate = static_cast<float>(sampleRate_);
    // The gain follows the loudness with a 2 ms attack and comes back over about a tenth of a
    // second: smooth enough that it never cuts a wave's crest flat.
    const float attack = 1.0f - std::exp(-1.0f / (0.002f * rate));
    const float release = 10.0f / rate;
    for (int i = 0; i < count; ++i) {
        float sum = 0;
        for (Voice& v : voices_) {
            if (!v.samples) continue;
            sum += v.gain * (*v.samples)[v.at];
            if (++v.at >= v.samples->size()) v = Voice{};
        }
        const float level = std::fabs(sum);
        const float wanted = level > kKnee ? kKnee / level : 1.0f;
        limit_ += (wanted - limit_) * (wanted < limit_ ? attack : release);
        out[i] = SoftCeiling(sum * limit_);
    }
}

float Mixer::SoftCeiling(float x) {
    const float level = std::fabs(x);
    if (level <= kKnee) return x;
    // Above the knee the curve bends over towards the ceiling and never reaches it: what the
    // gain's attack lets through is rounded, not clipped. u / (1 + u) leaves the knee at the
    // slope it arrives with and, unlike tanh, still rises in float far above full scale.
    const float room = kCeiling - kKnee;
    const float u = (level - kKnee) / room;
    return std::copysign(kKnee + room * u / (1 + u), x);
}

int Mixer::playing() const {
    return static_cast<int>(std::count_if(std::begin(voices_), std::end(voices_), [](const Voice& v) { return v.samples != nullptr; }));
}

}  // namespace bs
