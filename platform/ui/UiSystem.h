#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/PassList.h"
#include "platform/engine/Subsystem.h"
#include "platform/ui/Gui.h"

namespace bs {

class Button;
class CanvasScaler;
class SceneObject;
class Graphic;
class InputField;
class WorldPanel;

/// Where an object comes in the UI's drawing order: the path of sibling indices from its root,
/// the root by creation. Later paths (in lexicographic order) draw above earlier ones: children
/// over their parents, later siblings over earlier ones, later roots over earlier roots.
void UiDrawPath(const SceneObject& object, std::vector<uint64_t>& out);

/// One immediate-mode label of this frame's overlay.
struct OverlayLabel {
    Rect rect;
    std::string text;
    gui::GuiStyle style;
};

/// Keeps the live widgets for the renderer and for pointer hits, and collects the overlay
/// labels. Its Render step opens the overlay (clearing the last frame's labels); it must run
/// before the renderer's, which draws them.
class UiSystem : public Subsystem {
public:
    explicit UiSystem(World& world) : Subsystem(world) {}
    static std::unique_ptr<UiSystem> Make(World& world, const WorldConfig& config);

    /// Screen size in pixels (from the input state).
    Vec2 screenSize() const;

    /// Clicks the top-most interactable Button (on an active object, enabled) whose rectangle
    /// holds the point. `screenPoint` is in input coordinates: pixels, origin bottom-left, as
    /// touches report them. Returns the clicked button or nullptr.
    Button* Tap(Vec2 screenPoint);
    /// The points tapped in this frame (input coordinates), in order: what a recording keeps.
    std::span<const Vec2> TapsThisFrame() const;
    /// The same hit test in screen coordinates (top-left origin, y down), without clicking.
    Button* ButtonAt(Vec2 topLeftPoint) const;

    /// Enabled widgets on active objects, in the order they became so.
    const PassList<Graphic>& graphics() const { return graphics_; }
    const PassList<Button>& buttons() const { return buttons_; }
    const PassList<InputField>& inputFields() const { return inputFields_; }
    const PassList<WorldPanel>& worldPanels() const { return worldPanels_; }

    /// Labels recorded by this frame's overlay steps.
    std::span<const OverlayLabel> overlayLabels() const { return {labels_.data(), labelCount_}; }
    bool overlayOpen() const { return overlayOpen_; }
    void AddLabel(Rect rect, std::string_view text, const gui::GuiStyle& style);

    /// The scene's enabled CanvasScaler (the last one enabled), or nullptr: UI in raw pixels.
    const CanvasScaler* canvasScaler() const { return canvasScaler_; }
    void SetCanvasScaler(const CanvasScaler* scaler) { canvasScaler_ = scaler; }

    // Widget registration (from the widgets' enable/disable steps).
    void Add(Graphic* g);
    void Remove(Graphic* g);
    void Add(Button* b);
    void Remove(Button* b);
    void Add(InputField* f);
    void Remove(InputField* f);
    void Add(WorldPanel* p);
    void Remove(WorldPanel* p);

    void PollInput() override;
    void Render() override;

private:
    PassList<Graphic> graphics_;
    PassList<Button> buttons_;
    PassList<InputField> inputFields_;
    PassList<WorldPanel> worldPanels_;
    // Kept between frames so that the label texts reuse their storage.
    std::vector<OverlayLabel> labels_;
    size_t labelCount_ = 0;
    bool overlayOpen_ = false;
    const CanvasScaler* canvasScaler_ = nullptr;
    // This frame's taps; emptied by the first tap of a later frame.
    std::vector<Vec2> taps_;
    long tapsFrame_ = -1;
};

}  // namespace bs
