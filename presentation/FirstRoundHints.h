#pragma once
// Short hints for a first-time player, each shown at the moment it helps: how to move once the
// round has started, that standing at one of your own towers chops it while the worker walks
// with too few stacks for a soldier, and that walking onto a pad turns the carried stacks into
// soldiers once there are enough. The first soldier made from the player's own stacks ends the
// hints for good: the settings remember it, so a reload or a new start shows none. A panel stays
// up for at least `minShownSeconds` once shown, so that a hint the round needs only for a moment
// (a short walk between two towers) can still be read.
//
// The hints only read the round (the match manager and the player's worker) and switch their own
// panels; they draw no random number and touch nothing the round reads, so a seeded round plays
// the same with or without them.
#include <optional>

#include "platform/engine/Component.h"

namespace bs {

class AIManager;
class MyGameManager;

class FirstRoundHints : public Component {
public:
    enum class Hint { None, Move, Chop, Pad };

    /// The panels of the three hints (level data); the component shows at most one of them and
    /// hides the others, starting at its first frame.
    Ref<> moveHint;
    Ref<> chopHint;
    Ref<> padHint;
    /// Ground distance in metres the worker must cover from where it stood when play began before
    /// the move hint counts as learnt.
    float movedDistance = 1;
    /// Seconds a panel stays up at least, unless another hint takes its place or the hints or
    /// the round end.
    float minShownSeconds = 2.5f;

    /// Reads whether the hints are done and finds the match manager and the player's worker.
    void OnFirstFrame() override;
    /// Picks the hint for what the round looks like after this frame's steps and sequences.
    void OnLate() override;

    /// The hint the round calls for now.
    Hint shown() const { return shown_; }
    /// The hint whose panel is up: shown(), or the last one while it is held up to be read.
    Hint onScreen() const { return onScreen_; }
    /// True once the hints have ended (read from the settings, or reached in this scene).
    bool done() const { return done_; }
    /// "none", "move", "chop" or "pad".
    static const char* HintName(Hint hint);

    static void Describe(TypeBuilder<FirstRoundHints>& t);

private:
    /// Puts up the panel of the hint called for, holding the last one for minShownSeconds;
    /// `holdAllowed` false takes it down at once.
    void UpdatePanel(bool holdAllowed);
    /// Switches on the panel of `hint` and off the others (all off for None).
    void SetPanels(Hint hint);
    /// The hint for the worker's state; Move until it has walked movedDistance or begun to chop.
    Hint Choose(const AIManager& worker);

    Ref<MyGameManager> manager_;
    Ref<AIManager> worker_;
    Hint shown_ = Hint::None;
    Hint onScreen_ = Hint::None;
    double onScreenSince_ = 0;
    bool done_ = false;
    // Where the worker stood on the first frame of play, and whether it has walked off since.
    std::optional<Vec3> startPos_;
    bool moved_ = false;
    // Soldiers the worker had made when the scene began: one more means the base was filled.
    int soldiersAtStart_ = 0;
};

}  // namespace bs
