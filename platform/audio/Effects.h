#pragma once
// The effects' samples, made in code at start-up: short tones, sweeps and filtered noise with
// fast attacks and exponential decays. Nothing is loaded from files.
#include <vector>

#include "platform/audio/Audio.h"

namespace bs {

/// Mono samples in [-1, 1] of `sound` at `sampleRate`; the same every time.
std::vector<float> MakeEffect(Sound sound, int sampleRate);

/// Mixes the effects playing into an output buffer. Not thread-safe: the device locks around it.
class Mixer {
public:
    /// The most effects heard at once; a new one beyond it replaces the oldest.
    static constexpr int kVoices = 8;
    /// Each voice's share of full scale: an effect at full volume peaks at about half of it, so
    /// only several loud effects at once reach the limiter.
    static constexpr float kVoiceGain = 0.6f;
    /// The limiter holds the mix below this.
    static constexpr float kCeiling = 0.95f;
    /// Up to this level the mix passes unchanged; above it the limiter's gain and a soft curve
    /// take over.
    static constexpr float kKnee = 0.8f;

    explicit Mixer(int sampleRate);
    /// Starts `sound` at `gain` (0..1).
    void Start(Sound sound, float gain);
    /// Writes `count` mono samples. The sum of the voices goes through a smooth limiter: the
    /// output stays inside (-kCeiling, kCeiling), however many loud effects overlap, and its
    /// crests stay round (no run of samples held flat at a ceiling).
    void Mix(float* out, int count);
    /// The limiter's last stage: `x` unchanged up to kKnee, then bent towards kCeiling.
    static float SoftCeiling(float x);
    int playing() const;
    int sampleRate() const { return sampleRate_; }

private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        size_t at = 0;
        float gain = 0;
        unsigned serial = 0;
    };
    int sampleRate_;
    std::vector<float> clips_[static_cast<int>(Sound::Count)];
    Voice voices_[kVoices];
    unsigned serial_ = 0;
    // The limiter's gain: follows loud passages down quickly, recovers slowly.
    float limit_ = 1.0f;
};

}  // namespace bs
