// The sound service: the volume setting and the mute switch decide what reaches the sink, no
// device is opened where nobody listens, and the mix of the made effects never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/Audio.h"
#include "platform/audio/Effects.h"
#include "platform/engine/World.h"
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

}  // namespace
}  // namespace bs
