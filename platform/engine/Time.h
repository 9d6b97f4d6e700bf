#pragma once

namespace bs {

/// The clocks of the frame loop. Scaled time follows `timeScale`; unscaled time does not.
struct Time {
    /// Length of this frame in scaled time (clamped), or of the fixed step inside OnPhysics.
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    /// The physics step; inside OnPhysics deltaTime equals it.
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    /// Longest frame the game clock accepts; longer frames are cut to this.
    float maximumDeltaTime = 1.0f / 3.0f;
    /// Scaled seconds since the world started.
    double time = 0;
    double unscaledTime = 0;
    /// Scaled time that the fixed steps have covered.
    double fixedTime = 0;
    long frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace bs
