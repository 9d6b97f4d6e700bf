/*
 * Smooths the real frame time in the frame step; the overlay step then sizes a strip from the
 * screen, formats the value and hands both to gui::Label.
 */
#include "presentation/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace bs {

// Starting from 0, a steady 16.7 ms reads 1.67 ms after one frame and climbs from there.
void FPSDisplay::OnFrame() { deltaTime_ += (time().unscaledDeltaTime - deltaTime_) * kSmoothing; }

void FPSDisplay::FormatLine(float deltaTime, char* out, size_t size) {
    const float msec = deltaTime * 1000.0f;
    const float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    // Whole frames per second, halves away from zero.
    std::snprintf(out, size, "%.1f ms (%.0f fps)", static_cast<double>(msec), static_cast<double>(std::round(fps)));
}

void FPSDisplay::Layout(int w, int h, Rect& rect, gui::GuiStyle& style) {
    // Multiplying before the integer division keeps the precision: a height of 1080 gives 2160 /
    // 100 = 21 pixels, used as both strip height and font size.
    const int s = h * 2 / 100;
    rect = Rect{0, 0, static_cast<float>(w), static_cast<float>(s)};
    style = gui::GuiStyle{};
    style.alignment = TextAlign::LowerLeft;
    style.fontSize = static_cast<float>(s);
    style.textColor = Color{1, 1, 1, 1};
}

void FPSDisplay::OnOverlay() {
    const Vec2 screen = world().input.screenSize;
    Rect rect;
    gui::GuiStyle style;
    Layout(static_cast<int>(screen.x), static_cast<int>(screen.y), rect, style);
    char text[48];
    FormatLine(deltaTime_, text, sizeof text);
    gui::Label(world(), rect, text, style);
}

BS_REGISTER_COMPONENT(FPSDisplay)

}  // namespace bs
