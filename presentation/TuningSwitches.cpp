/*
 * Each switch changes its setting on a click, saves it and refreshes its caption. The captions are
 * also polled every frame, so they follow changes made elsewhere, and `shown_` starts at -1 so
 * that the first refresh always counts as a change.
 */
#include "presentation/TuningSwitches.h"

#include <string>

#include "platform/audio/Audio.h"
#include "platform/engine/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextLabel.h"

namespace bs {

void SoundSwitch::OnFrame() { ShowState(); }

void SoundSwitch::Toggle() {
    Audio* audio = world().System<Audio>();
    if (!audio) return;
    audio->SetSoundOn(!audio->soundOn());
    world().settings.Save();
    ShowState();
}

// Without an audio system the caption reads "Sound: off".
void SoundSwitch::ShowState() {
    const Audio* audio = world().System<Audio>();
    const int on = audio && audio->soundOn() ? 1 : 0;
    // The caption's text is built only when the state changes, not every frame.
    if (on == shown_ || !caption) return;
    shown_ = on;
    caption->text = on ? "Sound: on" : "Sound: off";
}

void SoundSwitch::Describe(TypeBuilder<SoundSwitch>& t) {
    t.Field("caption", &SoundSwitch::caption).Entry("Toggle", &SoundSwitch::Toggle);
}
BS_REGISTER_COMPONENT(SoundSwitch)

namespace {
// The renderer's level wins over the stored one, since the renderer can lower it on its own.
Quality InPlay(const World& world) {
    const Renderer* renderer = world.System<Renderer>();
    return renderer ? renderer->quality() : StoredQuality(world.settings);
}
}  // namespace

void QualitySwitch::OnFrame() { ShowState(); }

void QualitySwitch::Next() {
    const Quality now = InPlay(world());
    // Steps by enumerator value, so the levels must stay consecutive with Low at the bottom:
    // Medium goes to Low, and Low wraps to High.
    const Quality next = now == Quality::Low ? Quality::High : static_cast<Quality>(static_cast<int>(now) - 1);
    if (Renderer* renderer = world().System<Renderer>()) renderer->SetQuality(next);
    StoreQuality(world().settings, next);
    world().settings.Save();
    ShowState();
}

void QualitySwitch::ShowState() {
    const int level = static_cast<int>(InPlay(world()));
    // With no caption `shown_` is left alone, so the text is still written once a caption is set.
    if (level == shown_ || !caption) return;
    shown_ = level;
    caption->text = std::string("Quality: ") + QualityName(static_cast<Quality>(level));
}

void QualitySwitch::Describe(TypeBuilder<QualitySwitch>& t) {
    t.Field("caption", &QualitySwitch::caption).Entry("Next", &QualitySwitch::Next);
}
BS_REGISTER_COMPONENT(QualitySwitch)

}  // namespace bs
