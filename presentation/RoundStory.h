#pragma once
// What the round tells the player in words, beyond the game's own texts: the level about to be
// played on the title screen; under "VICTORY!" or "FAILED!" why, and which level comes next;
// each core's life as a number on its bar; a warning, a flash of the bar and an alarm the first
// time the player's core is hit in a round; and, the first time in a round that the player's
// worker comes near a fall zone, a warning of the water.
//
// It only reads the round and switches its own labels; it draws no random number, so a seeded
// round plays the same with or without it.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/physics/Bounds.h"

namespace bs {

class FillImage;
class GameManager;
class MyGameManager;
class TextLabel;

class RoundStory : public Component {
public:
    /// "Level N" on the title screen.
    Ref<TextLabel> levelText;
    /// A dim band behind the end texts, the end's cause ("Green's core fell") and the next
    /// round's level: hidden until the round ends.
    Ref<> endPanel;
    Ref<TextLabel> causeText;
    Ref<TextLabel> nextText;
    /// The numbers on the two life bars.
    Ref<TextLabel> playerLifeText;
    Ref<TextLabel> greenLifeText;
    /// The player's life bar, flashed at the first hit.
    Ref<FillImage> playerBar;
    /// "Your core is under attack!", shown for `warningSeconds` at the first hit.
    Ref<> coreWarning;
    float warningSeconds = 2.5f;
    /// How long the bar flashes, and how fast (seconds per half-beat).
    float flashSeconds = 1.2f;
    float flashBeat = 0.15f;
    /// The water warning, shown for `waterSeconds` when the worker first comes within
    /// `waterDistance` metres (on the ground) of a fall zone.
    Ref<> waterWarning;
    float waterDistance = 2.5f;
    float waterSeconds = 3;

    void OnFirstFrame() override;
    void OnLate() override;

    /// Seen from outside (tests): whether the core warning or the water warning is up, and how
    /// often each was raised in this scene.
    bool coreWarningShown() const { return coreWarnings_ > 0 && time().time < warningUntil_; }
    int coreWarnings() const { return coreWarnings_; }
    bool waterWarningShown() const { return waterWarnings_ > 0 && time().time < waterUntil_; }
    int waterWarnings() const { return waterWarnings_; }

    /// The line under the end text: why the round was won or lost.
    static const char* CauseLine(bool won, bool water);

    static void Describe(TypeBuilder<RoundStory>& t);

private:
    void ShowLife(const Ref<TextLabel>& label, float life, int& shown);
    void WatchPlayerCore(float life);
    void WatchWater();
    void ShowEnd();
    static void SetActive(const Ref<>& o, bool on);

    Ref<GameManager> loader_;
    Ref<MyGameManager> manager_;
    // What the labels show now (-1: nothing yet), so texts are built only on a change.
    int playerLifeShown_ = -1, greenLifeShown_ = -1, nextLevelShown_ = -1;
    float lastPlayerLife_ = 0;
    bool lifeSeen_ = false;
    int coreWarnings_ = 0;
    double warningUntil_ = 0, flashUntil_ = 0;
    Color barColor_{};
    bool flashing_ = false;
    // The fall zones' ground boxes, read at the first frame.
    std::vector<Bounds> fallZones_;
    int waterWarnings_ = 0;
    double waterUntil_ = 0;
    bool ended_ = false;
};

}  // namespace bs
