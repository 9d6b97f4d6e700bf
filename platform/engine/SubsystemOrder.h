#pragma once
// Where every registered subsystem runs. Within each phase of the frame (PollInput, FixedStep,
// AnimationUpdate, LateUpdate, Render) and at each scene or shutdown call, subsystems run in the
// order of their slots here, and worlds make them in that order too. A subsystem names its slot
// when it registers (BS_REGISTER_SUBSYSTEM(T, SubsystemSlot::Physics)); a slot holds one
// subsystem only (a second one stops the program before main), so two can never tie. A new
// subsystem gets a new slot where it must run.

namespace bs {

enum class SubsystemSlot {
    // Input sources, first: the window's events (SDL), then a script, so a script has the last word.
    WindowInput,
    ScriptedInput,
    Physics,
    // Builds the navmesh at scene load from the colliders; steps the crowd after OnLate.
    Navigation,
    // After the crowd moved the agents, so rigs follow where they are now.
    CameraRigs,
    // The game's soldier lists, cleared with the scene after the engine's own.
    SoldierRoster,
    // The game's buffer of raised events (match/GameEvents.h): takes part in no phase.
    GameEvents,
    Animation,
    // Analytics before the UI: their input steps have always run in that order.
    Analytics,
    // Opens the overlay that the renderer draws.
    Ui,
    Social,
    Audio,
    RenderLists,
    // Last: draws what every other subsystem left for this frame.
    Renderer,
};

}  // namespace bs
