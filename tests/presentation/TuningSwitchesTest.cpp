// The tuning panel's sound and quality switches in scene "1": what a click changes, what the
// caption says, and that both are kept in the settings over a restart.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/Audio.h"
#include "platform/render/Quality.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

class TuningSwitches : public ::testing::Test {
protected:
    // Scene "1" (again after a restart) with the tuning panel opened, effects kept by a
    // recording sink.
    void Load() {
        ASSERT_TRUE(w->LoadSceneNow("1"));
        auto sink = std::make_unique<RecordingSink>();
        played = sink.get();
        w->System<Audio>()->SetSink(std::move(sink));
        w.Frames(1);
        Click("Tuning button");
        w.Frames(1);
    }
    void Click(const char* button) {
        SceneObject* b = w->FindByName(button);
        ASSERT_TRUE(b && b->Get<Button>()) << button;
        b->Get<Button>()->Click();
    }
    std::string Caption(const char* button) const {
        SceneObject* b = w.world->FindByName(button);
        if (!b || b->children().empty() || !b->children()[0]->Get<TextLabel>()) return "?";
        return b->children()[0]->Get<TextLabel>()->text;
    }
    // The gain a chop blow is played at now; 0 when it does not reach the sink.
    float ChopGain() {
        played->played.clear();
        PlaySound(*w, Sound::Chop);
        return played->played.empty() ? 0 : played->played.back().gain;
    }

    test::TestWorld w;
    RecordingSink* played = nullptr;
};

TEST_F(TuningSwitches, TheSoundSwitchTurnsTheEffectsOffAndBackAtOnce) {
    w->settings.SetInt(Audio::kVolumeKey, 60);
    Load();
    EXPECT_EQ(Caption("Sound switch"), "Sound: on");
    EXPECT_FLOAT_EQ(ChopGain(), 0.6f);
    Click("Sound switch");
    EXPECT_EQ(Caption("Sound switch"), "Sound: off");
    EXPECT_EQ(ChopGain(), 0) << "the next effect is silent already";
    EXPECT_EQ(w->settings.GetInt(Audio::kVolumeKey), 0);
    Click("Sound switch");
    EXPECT_EQ(Caption("Sound switch"), "Sound: on");
    EXPECT_FLOAT_EQ(ChopGain(), 0.6f) << "back at the volume it had";

    // Off survives a restart; turned on again with no volume to go back to, it is full.
    Click("Sound switch");
    w.Restart();
    Load();
    EXPECT_EQ(Caption("Sound switch"), "Sound: off");
    EXPECT_EQ(ChopGain(), 0);
    Click("Sound switch");
    EXPECT_FLOAT_EQ(ChopGain(), 1.0f);
    w.Restart();
    EXPECT_EQ(w->settings.GetInt(Audio::kVolumeKey), 100);
}

TEST_F(TuningSwitches, TheSoundSwitchUndoesMute) {
    Load();
    w->System<Audio>()->SetMuted(true);  // as --mute starts
    w.Frames(1);
    EXPECT_EQ(Caption("Sound switch"), "Sound: off");
    EXPECT_EQ(ChopGain(), 0);
    Click("Sound switch");
    EXPECT_FALSE(w->System<Audio>()->muted());
    EXPECT_FLOAT_EQ(ChopGain(), 1.0f);
}

TEST_F(TuningSwitches, TheQualitySwitchStepsDownRoundAndIsKept) {
    Load();
    EXPECT_EQ(Caption("Quality switch"), "Quality: high");
    const struct {
        Quality stored;
        const char* caption;
    } steps[] = {{Quality::Medium, "Quality: medium"}, {Quality::Low, "Quality: low"}, {Quality::High, "Quality: high"},
                 {Quality::Medium, "Quality: medium"}};
    for (const auto& s : steps) {
        Click("Quality switch");
        EXPECT_EQ(Caption("Quality switch"), s.caption);
        EXPECT_EQ(StoredQuality(w->settings), s.stored) << s.caption;
    }
    w.Restart();
    Load();
    EXPECT_EQ(Caption("Quality switch"), "Quality: medium") << "kept over a restart";
}

}  // namespace
}  // namespace bs
