#pragma once
#include "platform/engine/Component.h"

namespace bs {

class Button;
class InputField;
class MyGameManager;
class TextLabel;

/// The match clock and its small tuning panel. The clock counts scaled time while the game
/// state is Start and reads 0 otherwise; the panel's buttons are bound to the operations below.
class tester : public Component {
public:
    Ref<Button> reset, speedB, horB, levelButton;
    Ref<InputField> horIn, speedIn, tapIn, levelInp;
    Ref<TextLabel> timeText;
    /// The match clock, seconds of scaled time since the round started.
    float time = 0;
    /// Set by the match manager when the round starts and by TimerOn; the clock ignores it.
    bool startTimer = false;
    /// The match manager, found in the scene when first needed.
    Ref<MyGameManager> manager;

    void OnFirstFrame() override {}
    void OnFrame() override;

    void TimerOn() { startTimer = true; }
    void TimerOff() { startTimer = false; }
    /// Deletes every saved setting, then loads the game scene again.
    void Reset();
    void SetSpeed() {}
    void SetHorSpeed() {}
    void Tap() {}
    /// Writes the settings to disk, then loads the game scene again; the level stays as it is.
    void SetLevel();

    static void Describe(TypeBuilder<tester>& t);
};

}  // namespace bs
