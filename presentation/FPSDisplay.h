#pragma once
#include <cstddef>

#include "platform/engine/Component.h"
#include "platform/ui/Gui.h"

namespace bs {

/// A diagnostic line along the top edge of the screen: the smoothed real frame time and the
/// matching frame rate, e.g. "16.7 ms (60 fps)". It measures unscaled time, so it keeps telling
/// the truth while the game's time scale is changed.
class FPSDisplay : public Component {
public:
    /// Each frame closes a tenth of the gap between the smoothed and the real frame time.
    static constexpr float kSmoothing = 0.1f;

    void OnFrame() override;
    /// Draws the label; changes no state, so it may run any number of times per frame.
    void OnOverlay() override;

    /// The smoothed real frame time in seconds (0 until the first frame step).
    float deltaTime() const { return deltaTime_; }

    /// The label for a smoothed frame time: one decimal of milliseconds, whole frames per second.
    /// Before any measurement (0) it reads "0.0 ms (0 fps)" rather than dividing by zero.
    static void FormatLine(float deltaTime, char* out, size_t size);
    /// The strip along the top edge and its style, for a screen of w x h pixels: 2 % of the
    /// height (integer), white text at the lower left.
    static void Layout(int w, int h, Rect& rect, gui::GuiStyle& style);

private:
    float deltaTime_ = 0;
};

}  // namespace bs
