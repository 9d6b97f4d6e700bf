#pragma once
// Short sound effects. The game raises a Sound at the moment it happens (one call, see PlaySound);
// the Audio service turns the "sound" setting and the mute switch into a gain and hands the effect
// to its sink: the audio device when there is one, a recording sink in tests, else nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Subsystem.h"

namespace bs {

/// Every effect the game plays. The samples are made in code (platform/audio/Effects.h).
enum class Sound {
    Chop,        // a blow on a tower
    BrickStack,  // a stack of bricks lands on the worker's back
    Spawn,       // a soldier appears at its pad
    MeleeHit,    // a melee blow lands
    RocketShot,  // a rocket leaves its launcher
    RocketHit,   // a rocket hits
    CoreHit,     // a base core takes damage
    Victory,     // the round is won
    Defeat,      // the round is lost
    CoreAlarm,   // the player's core is under attack (once a round, with the warning on screen)
    Count
};

/// Lower-case name of the effect ("chop", "brickstack", ...).
const char* SoundName(Sound sound);

/// Where played effects go. `gain` is in (0, 1]: muted or silent effects never reach a sink.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void Play(Sound sound, float gain) = 0;
};

/// Keeps what was played, for tests.
class RecordingSink : public AudioSink {
public:
    struct Played {
        Sound sound;
        float gain;
    };
    void Play(Sound sound, float gain) override { played.push_back({sound, gain}); }
    /// How many times `sound` was played.
    int Count(Sound sound) const;
    std::vector<Played> played;
};

/// The engine's sound service; every world has one. Headless worlds, and worlds asked not to
/// (config.audioDevice false, or an offscreen video driver), open no device and play silently.
/// The device is the world's backends' (platform/engine/Backends.h).
class Audio : public Subsystem {
public:
    /// Settings key of the volume, 0..100 (default 100).
    static constexpr const char* kVolumeKey = "sound";

    static std::unique_ptr<Audio> Make(World& world, const WorldConfig& config);
    explicit Audio(World& world) : Subsystem(world) {}

    /// Plays `sound` at the current volume (nothing when muted, at volume 0, or without a sink).
    void Play(Sound sound);
    /// Plays `sound` raised at `where`: quieter the farther it is from the camera that draws the
    /// scene (Attenuation), and kept as a cue for what the player sees (cues()).
    void Play(Sound sound, Vec3 where);

    /// The share of the volume a sound at `distance` metres from the listener gets: full up to
    /// kFullGainDistance (about where the play camera hangs over the player's worker), then
    /// falling as the inverse of the distance, four times as steeply as in open air, so that
    /// the computer workers' effects across the field stay clearly under the player's own.
    static constexpr float kFullGainDistance = 18;
    static float Attenuation(float distance);
    /// The attenuation of a sound at `where` for the camera drawing the scene now (1 without one).
    float GainAt(Vec3 where) const;

    /// A sound raised at a place, for the effects that show it (a puff, sparks). Headless worlds
    /// keep them too: they are what happened, heard or not.
    struct Cue {
        Sound sound = Sound::Count;
        Vec3 where{0};
    };
    static constexpr int kCueCapacity = 64;
    /// How many cues have been raised in this world so far.
    uint64_t cueCount() const { return cueCount_; }
    /// Cue number `n` (0-based, counting every cue raised). Only the last kCueCapacity are kept:
    /// a reader that fell further behind skips to the oldest kept.
    const Cue& cue(uint64_t n) const { return cues_[n % kCueCapacity]; }

    /// 0..1 from the "sound" setting.
    float volume() const;
    /// Stores the volume (0..1, clamped) in the "sound" setting.
    void SetVolume(float volume);
    bool muted() const { return muted_; }
    void SetMuted(bool muted) { muted_ = muted; }
    /// Whether effects are heard: not muted and the volume above 0 (the tuning panel's switch).
    bool soundOn() const { return !muted_ && volume() > 0; }
    /// The switch. Off stores volume 0 in the "sound" setting; on clears the mute and stores the
    /// volume the switch last turned off in this run (full when there is none), so the setting
    /// always says what is heard. Takes effect with the next effect played.
    void SetSoundOn(bool on);

    /// Replaces the sink (tests give a RecordingSink); nullptr plays silently.
    void SetSink(std::unique_ptr<AudioSink> sink) { sink_ = std::move(sink); }
    AudioSink* sink() const { return sink_.get(); }

    void Shutdown() override { sink_.reset(); }

private:
    void Send(Sound sound, float gain);

    std::unique_ptr<AudioSink> sink_;
    std::array<Cue, kCueCapacity> cues_{};
    uint64_t cueCount_ = 0;
    bool muted_ = false;
    float volumeBeforeOff_ = 1;
};

/// Raises `sound` in `world` (a no-op for a world without the service).
void PlaySound(World& world, Sound sound);
/// Raises `sound` at `where`: heard by distance to the camera, and kept as a cue (Audio::Play).
void PlaySound(World& world, Sound sound, Vec3 where);

}  // namespace bs
