/*
 * Turns a raised sound into a gain and passes it to the sink, if there is one. Both PlaySound
 * functions look up the world's Audio service and call Play; the placed form also records a cue
 * and scales by distance to the camera. Send then applies the mute and the volume, which lives in
 * the world's settings rather than in Audio.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/engine/Backends.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"

namespace bs {

const char* SoundName(Sound sound) {
    switch (sound) {
        case Sound::Chop: return "chop";
        case Sound::BrickStack: return "brickstack";
        case Sound::Spawn: return "spawn";
        case Sound::MeleeHit: return "meleehit";
        case Sound::RocketShot: return "rocketshot";
        case Sound::RocketHit: return "rockethit";
        case Sound::CoreHit: return "corehit";
        case Sound::Victory: return "victory";
        case Sound::Defeat: return "defeat";
        case Sound::CoreAlarm: return "corealarm";
        case Sound::Count: break;
    }
    return "?";
}

int RecordingSink::Count(Sound sound) const {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Played& p) { return p.sound == sound; }));
}

std::unique_ptr<Audio> Audio::Make(World& world, const WorldConfig& config) {
    auto audio = std::make_unique<Audio>(world);
    // Set before the early returns, so a world that opens no device still honours the mute if it
    // is given a sink later.
    audio->muted_ = config.muted;
    if (config.headless || !config.audioDevice) return audio;
    // An offscreen or dummy video driver means nobody is there to listen (screenshots, tests).
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) return audio;
    std::string why = "none in this build";
    if (const auto open = BackendsFor(config).audioDevice) audio->sink_ = open(why);
    if (!audio->sink_) log::Warn("no audio device (" + why + "): playing without sound");
    return audio;
}

void Audio::Play(Sound sound) { Send(sound, 1.0f); }

void Audio::Play(Sound sound, Vec3 where) {
    // The cues form a ring: with 64 slots, cue 64 overwrites cue 0. The cue is stored before the
    // sink is checked, so silent worlds record it too.
    cues_[cueCount_ % kCueCapacity] = Cue{sound, where};
    ++cueCount_;
    if (sink_) Send(sound, GainAt(where));
}

void Audio::Send(Sound sound, float share) {
    if (!sink_ || muted_) return;
    const float gain = volume() * share;
    if (gain <= 0) return;
    sink_->Play(sound, gain);
}

float Audio::Attenuation(float distance) {
    // Written as a negation so that a NaN distance also gets full gain.
    if (!(distance > kFullGainDistance)) return 1.0f;
    constexpr float kRolloff = 4;
    // At 18 metres this gives 1, so there is no jump at the edge; at 36 it gives 18 / (18 + 4 *
    // 18) = 0.2.
    return kFullGainDistance / (kFullGainDistance + kRolloff * (distance - kFullGainDistance));
}

float Audio::GainAt(Vec3 where) const {
    const Camera* listener = Camera::Current(world());
    if (!listener) return 1.0f;
    return Attenuation(glm::length(where - listener->gameObject().position()));
}

float Audio::volume() const {
    // Out-of-range settings are tolerated: 150 reads as 1.0 and -5 as 0.
    return static_cast<float>(std::clamp(world().settings.GetInt(kVolumeKey, 100), 0, 100)) / 100.0f;
}

void Audio::SetVolume(float volume) {
    // Stored as a whole percent, so 0.297 becomes 30 and anything under 0.005 becomes 0, which is
    // silence.
    world().settings.SetInt(kVolumeKey, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f)));
}

void Audio::SetSoundOn(bool on) {
    if (on) {
        muted_ = false;
        // A volume above 0 is kept, as when only the mute was silencing it.
        SetVolume(volume() > 0 ? volume() : volumeBeforeOff_);
        return;
    }
    // Switching off twice must not overwrite the remembered volume with 0.
    if (volume() > 0) volumeBeforeOff_ = volume();
    SetVolume(0);
}

void PlaySound(World& world, Sound sound) {
    if (Audio* audio = world.System<Audio>()) audio->Play(sound);
}

void PlaySound(World& world, Sound sound, Vec3 where) {
    if (Audio* audio = world.System<Audio>()) audio->Play(sound, where);
}

// It takes no part in the frame: effects are raised by the game as they happen.
BS_REGISTER_SUBSYSTEM(Audio, Audio)

}  // namespace bs
