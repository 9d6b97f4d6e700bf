// The sound service: the volume setting and the mute switch decide what reaches the sink, no
// device is opened where nobody listens, and the mix of the made effects never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/Audio.h"
#include "platform/audio/Effects.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

constexpr int kRate = 22050;

// A headless world that touches no data directory.
WorldConfig Scratch() {
    WorldConfig c;
    c.storage = false;
    return c;
}

std::vector<Sound> AllSounds() {
    std::vector<Sound> all;
    for (int i = 0; i < static_cast<int>(Sound::Count); ++i) all.push_back(static_cast<Sound>(i));
    return all;
}

TEST(AudioTest, VolumeSettingAndMuteDecideWhatReachesTheSink) {
    struct Case {
        const char* what;
        int setting;  // -1: no "sound" key stored
        bool muted;
        bool heard;
        float gain;
    };
    const Case cases[] = {
        {"no setting: full volume", -1, false, true, 1.0f},
        {"half volume", 50, false, true, 0.5f},
        {"volume 0 plays nothing", 0, false, false, 0},
        {"muted plays nothing", 100, true, false, 0},
        {"above the range is full volume", 150, false, true, 1.0f},
        {"below the range is silence", -20, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world(Scratch());
        Audio* audio = world.System<Audio>();
        ASSERT_TRUE(audio);
        if (c.setting != -1) world.settings.SetInt(Audio::kVolumeKey, c.setting);
        audio->SetMuted(c.muted);
        auto sink = std::make_unique<RecordingSink>();
        RecordingSink& heard = *sink;
        audio->SetSink(std::move(sink));
        PlaySound(world, Sound::Chop);
        ASSERT_EQ(heard.played.size(), c.heard ? 1u : 0u);
        if (c.heard) {
            EXPECT_EQ(heard.played[0].sound, Sound::Chop);
            EXPECT_FLOAT_EQ(heard.played[0].gain, c.gain);
        }
    }
    // The volume is kept in the setting, clamped.
    World world(Scratch());
    world.System<Audio>()->SetVolume(0.25f);
    EXPECT_EQ(world.settings.GetInt(Audio::kVolumeKey), 25);
    world.System<Audio>()->SetVolume(3);
    EXPECT_EQ(world.settings.GetInt(Audio::kVolumeKey), 100);
}

TEST(AudioTest, NoDeviceWhereNobodyListens) {
    // Headless, and asked for no device: playing is silent and harmless.
    World headless(Scratch());
    ASSERT_TRUE(headless.System<Audio>());
    EXPECT_EQ(headless.System<Audio>()->sink(), nullptr);
    PlaySound(headless, Sound::Victory);
    WorldConfig screen = Scratch();
    screen.headless = false;
    screen.audioDevice = false;
    screen.muted = true;
    auto noDevice = Audio::Make(headless, screen);
    EXPECT_EQ(noDevice->sink(), nullptr);
    EXPECT_TRUE(noDevice->muted());
    // An offscreen video driver: nobody hears it either.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string kept = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    screen.audioDevice = true;
    EXPECT_EQ(Audio::Make(headless, screen)->sink(), nullptr);
    if (before) setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
}

TEST(AudioTest, EveryEffectIsShortQuietEnoughAndTheSameEachTime) {
    for (Sound s : AllSounds()) {
        SCOPED_TRACE(SoundName(s));
        const std::vector<float> a = MakeEffect(s, kRate);
        ASSERT_FALSE(a.empty());
        EXPECT_LE(a.size(), size_t(kRate));  // under a second
        float peak = 0;
        for (float v : a) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(peak, 0.8f, 0.01f);
        // Faded out: no click at the end.
        EXPECT_LT(std::fabs(a.back()), 0.01f);
        EXPECT_EQ(a, MakeEffect(s, kRate));
    }
    // Each is its own sound.
    for (Sound s : AllSounds())
        for (Sound t : AllSounds()) {
            if (s != t) {
                EXPECT_NE(MakeEffect(s, kRate), MakeEffect(t, kRate)) << SoundName(s) << " " << SoundName(t);
            }
        }
}

TEST(AudioTest, TheMixNeverClipsAndALoneEffectPassesUnchanged) {
    Mixer mixer(kRate);
    // A lone effect well below full scale comes out exactly as made, at its gain.
    const std::vector<float> chop = MakeEffect(Sound::Chop, kRate);
    mixer.Start(Sound::Chop, 0.5f);
    std::vector<float> out(chop.size());
    mixer.Mix(out.data(), static_cast<int>(out.size()));
    for (size_t i = 0; i < chop.size(); ++i) ASSERT_FLOAT_EQ(out[i], Mixer::kVoiceGain * 0.5f * chop[i]) << i;
    EXPECT_EQ(mixer.playing(), 0);

    // Every effect at once at full volume, twice over (more than there are voices).
    for (int round = 0; round < 2; ++round)
        for (Sound s : AllSounds()) mixer.Start(s, 1.0f);
    EXPECT_EQ(mixer.playing(), Mixer::kVoices);
    std::vector<float> loud(kRate);
    mixer.Mix(loud.data(), static_cast<int>(loud.size()));
    float peak = 0;
    for (float v : loud) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, Mixer::kCeiling);
    EXPECT_GT(peak, 0.5f);  // limited, not silenced
    EXPECT_EQ(mixer.playing(), 0);
}

TEST(AudioTest, SixSpawnsAtOnceComeOutRoundedNotFlatTopped) {
    // Six soldiers appearing in one frame: the loudest pile-up the game makes.
    Mixer mixer(kRate);
    for (int i = 0; i < 6; ++i) mixer.Start(Sound::Spawn, 1.0f);
    std::vector<float> out(kRate / 10);
    mixer.Mix(out.data(), static_cast<int>(out.size()));
    float peak = 0;
    int flat = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float v = std::fabs(out[i]);
        peak = std::max(peak, v);
        // A sample held at the top: as loud as the last one, near the ceiling.
        if (i > 0 && v >= 0.9f * Mixer::kCeiling && std::fabs(out[i] - out[i - 1]) < 1e-6f) ++flat;
    }
    EXPECT_EQ(flat, 0);
    EXPECT_LT(peak, Mixer::kCeiling);
    EXPECT_GT(peak, Mixer::kKnee);  // limited, not silenced

    // The last stage bends smoothly: unchanged up to the knee, then rising ever more slowly
    // towards the ceiling without reaching it.
    EXPECT_EQ(Mixer::SoftCeiling(0.5f), 0.5f);
    EXPECT_EQ(Mixer::SoftCeiling(-Mixer::kKnee), -Mixer::kKnee);
    float last = Mixer::kKnee;
    for (float x = 0.85f; x < 3; x += 0.05f) {
        const float y = Mixer::SoftCeiling(x);
        EXPECT_GT(y, last) << x;
        EXPECT_LT(y, Mixer::kCeiling) << x;
        EXPECT_FLOAT_EQ(Mixer::SoftCeiling(-x), -y);
        last = y;
    }
}

TEST(AudioTest, ASoundFadesWithItsDistanceFromTheCamera) {
    const struct {
        float distance, gain;
    } cases[] = {{0, 1}, {Audio::kFullGainDistance, 1}, {36, 0.2f}, {54, 1.0f / 9}, {180, 1.0f / 37}};
    for (const auto& c : cases) EXPECT_NEAR(Audio::Attenuation(c.distance), c.gain, 1e-5f) << c.distance;

    // Through the service: the camera drawing the scene is the listener; a sound raised at a
    // place is kept as a cue, heard or not.
    World world(Scratch());
    Audio* audio = world.System<Audio>();
    auto sink = std::make_unique<RecordingSink>();
    RecordingSink& heard = *sink;
    audio->SetSink(std::move(sink));
    PlaySound(world, Sound::Chop, Vec3(36, 0, 0));
    EXPECT_FLOAT_EQ(heard.played.back().gain, 1.0f) << "no camera: full volume";
    SceneObject& eye = world.CreateObject("camera");
    eye.Add<Camera>();
    PlaySound(world, Sound::Chop, Vec3(36, 0, 0));
    EXPECT_NEAR(heard.played.back().gain, 0.2f, 1e-5f);
    world.settings.SetInt(Audio::kVolumeKey, 50);
    PlaySound(world, Sound::Chop, Vec3(0, 0, 36));
    EXPECT_NEAR(heard.played.back().gain, 0.1f, 1e-5f);
    ASSERT_EQ(audio->cueCount(), 3u);
    EXPECT_EQ(audio->cue(2).sound, Sound::Chop);
    EXPECT_EQ(audio->cue(2).where, Vec3(0, 0, 36));
    // Only the latest are kept, in a ring.
    for (int i = 0; i < Audio::kCueCapacity; ++i)
        PlaySound(world, Sound::Spawn, Vec3(static_cast<float>(i), 0, 0));
    EXPECT_EQ(audio->cue(audio->cueCount() - 1).where, Vec3(Audio::kCueCapacity - 1, 0, 0));
}

}  // namespace
}  // namespace bs
