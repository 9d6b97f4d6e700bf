#pragma once
#include "platform/backends/BackendGuard.h"

#include <string>
#include <vector>

#include <imgui.h>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bs {

class BladeTrail;
class Camera;
class FillImage;
class Graphic;
class ImGuiGles;
class Image;
class InputField;
class TextLabel;
class UiRect;
class UiSystem;
class World;
class WorldPanel;
struct OverlayLabel;

/// What the on-screen stick looks like this frame (screen pixels, top-left origin).
struct StickVisual {
    bool shown = false;
    Vec2 centre{0}, knob{0};
    float radius = 0;
};

/// The 2D part of a frame, drawn with ImGui over the scene: world panels are projected, then the
/// UI widgets in scene order, blade-trail ribbons, overlay labels and the stick.
class UiPass {
public:
    /// `camera` may be null (no world panels, no trails then).
    void Draw(World& world, const Camera* camera, Vec2 screen, const ImGuiGles& fonts, const StickVisual& stick);

    /// Starts typing into `field` (a tap on it), or stops (nullptr).
    void BeginEdit(InputField* field);
    Ref<InputField> editing;

private:
    struct Widget {
        Graphic* graphic;
        const UiRect* rect;
        const WorldPanel* panel;
        const TextLabel* label;
        const Image* image;
        const FillImage* fill;
    };
    void RefreshWidgets(const UiSystem& ui);
    void RefreshTrails(const World& world);
    void DrawWidget(ImDrawList& dl, const Widget& w, Vec2 screen, const ImGuiGles& fonts);
    void DrawTrails(ImDrawList& dl, const Camera& camera, Vec2 screen);
    void DrawInputFields(const UiSystem& ui, Vec2 screen, const ImGuiGles& fonts);

    // Widgets in drawing order (scene depth-first), rebuilt only when the UI system's list of
    // graphics changes.
    std::vector<Graphic*> seenGraphics_;
    std::vector<Widget> widgets_;
    // Blade trails, found again only when objects come or go.
    std::vector<Ref<BladeTrail>> trails_;
    size_t seenObjectCount_ = ~size_t{0};
    uint64_t seenLastSerial_ = 0;
    std::string editBuffer_;
    bool focusPending_ = false;
};

/// Text placed in a rectangle with one of the nine alignments (TextAlign as an int), with a soft
/// shadow so it reads over the scene.
void DrawAlignedText(ImDrawList& dl, ImFont* font, float size, const char* begin, const char* end, ImVec2 min,
                     ImVec2 max, int align, ImU32 color);

}  // namespace bs
