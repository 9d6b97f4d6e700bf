#pragma once
// Two switches of the tuning panel: the sound on or off, and the renderer's quality level. Each
// is bound to a button's click and keeps its caption saying what is in play.
#include "platform/engine/Component.h"

namespace bs {

class TextLabel;

/// A click turns the sound effects off or on (Audio::SetSoundOn, heard from the next effect on)
/// and saves the settings. `caption` reads "Sound: on" or "Sound: off".
class SoundSwitch : public Component {
public:
    Ref<TextLabel> caption;

    void OnEnable() override { ShowState(); }
    void OnFrame() override;
    void Toggle();

    static void Describe(TypeBuilder<SoundSwitch>& t);

private:
    void ShowState();
    int shown_ = -1;
};

/// A click steps the quality level down one (high, medium, low, then high again), plays it from
/// the next frame on and saves it in the settings. `caption` reads e.g. "Quality: high", and
/// follows the renderer when it lowers the level on its own. Without a renderer (headless) the
/// switch steps the stored level.
class QualitySwitch : public Component {
public:
    Ref<TextLabel> caption;

    void OnEnable() override { ShowState(); }
    void OnFrame() override;
    void Next();

    static void Describe(TypeBuilder<QualitySwitch>& t);

private:
    void ShowState();
    int shown_ = -1;
};

}  // namespace bs
