/*
 * Draws everything flat that lies over the scene, through ImGui's draw lists, so it needs a
 * current ImGui context with a frame under way. Draw projects the world panels, refreshes the
 * cached widget and trail lists, then draws trails, widgets, input fields and overlay labels, with
 * the pause veil and the stick last. What is drawn later covers what came before within a list, so
 * the order of calls is the order of layers. BeginEdit sets up the typing state that
 * DrawInputFields carries from frame to frame until Enter submits it.
 */
#include "platform/backends/BackendGuard.h"

#include "platform/backends/render/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backends/render/ImGuiGles.h"
#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/render/Camera.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WorldPanel.h"

namespace bs {
namespace {


// The colour's own alpha is ignored in favour of `alpha`. Channels are clamped before scaling, so
// 0.5 gives 128 and 1.3 gives 255 instead of spilling into the next channel's bits.
ImU32 ToImColor(Color c, float alpha) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(alpha));
}

// A factor above 1 lightens until a channel reaches full: 0.9 at 1.3 is 1.17, drawn as 255.
ImU32 Shade(Color c, float factor, float alpha) {
    return ToImColor(Color{c.r * factor, c.g * factor, c.b * factor, 1}, alpha);
}

// The search starts at the object itself and stops at the nearest panel, so with nested panels the
// inner one decides. Null means the widget belongs to no panel.
const WorldPanel* PanelAbove(const SceneObject& o) {
    for (const SceneObject* at = &o; at; at = at->parent())
        if (auto* p = at->Get<WorldPanel>()) return p;
    return nullptr;
}

// The corners are the middles of the rectangle's four sides, so a rectangle that is not square
// gives a stretched diamond.
void Diamond(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 col) {
    ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    dl.AddQuadFilled(ImVec2(c.x, a.y), ImVec2(b.x, c.y), ImVec2(c.x, b.y), ImVec2(a.x, c.y), col);
}

/// The shape a sprite name stands for, filling a..b.
void DrawSprite(ImDrawList& dl, const std::string& sprite, Color color, float alpha, ImVec2 a, ImVec2 b) {
    // Radii and stroke widths follow the shorter side, so they stay in proportion in a long, thin
    // rectangle.
    const float w = b.x - a.x, h = b.y - a.y, m = std::min(w, h);
    const ImU32 col = ToImColor(color, alpha);
    if (sprite == "circle" || sprite == "dot") {
        // In a 100x40 rectangle this is a circle of radius 20 in the middle, not an ellipse.
        dl.AddCircleFilled(ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), m * 0.5f, col, 48);
    } else if (sprite == "diamond") {
        Diamond(dl, a, b, col);
        // A lighter upper facet gives the gem some depth.
        ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        dl.AddTriangleFilled(ImVec2(c.x, a.y), ImVec2(b.x, c.y), ImVec2(a.x, c.y), Shade(color, 1.25f, alpha * 0.6f));
    } else if (sprite == "brick") {
        const float r = m * 0.12f;
        // Three layers from the back: a dark base, the face, which leaves the lowest 18% of the
        // base showing as a shaded edge, and a pale streak near the top. At 100x50 the face is 41
        // high and the streak runs from 6 to 14.
        dl.AddRectFilled(a, b, Shade(color, 0.7f, alpha), r);
        dl.AddRectFilled(a, ImVec2(b.x, b.y - h * 0.18f), col, r);
        dl.AddRectFilled(ImVec2(a.x + w * 0.08f, a.y + h * 0.12f), ImVec2(b.x - w * 0.08f, a.y + h * 0.28f),
                         Shade(color, 1.3f, alpha * 0.5f), r * 0.5f);
    } else if (sprite == "cross") {
        const float t = m * 0.18f;
        dl.AddLine(a, b, col, t);
        dl.AddLine(ImVec2(b.x, a.y), ImVec2(a.x, b.y), col, t);
    } else if (sprite == "rounded" || sprite == "button" || sprite == "panel" || sprite == "roundedRect") {
        dl.AddRectFilled(a, b, col, m * 0.25f);
    } else {
        // A name that matches no branch still shows up, as a plain rectangle.
        dl.AddRectFilled(a, b, col);
    }
}

// Built as a fan of separate triangles, since a sector of more than half a circle is not convex
// and could not be filled as one convex shape.
void Pie(ImDrawList& dl, ImVec2 c, float r, float fill, ImU32 col) {
    // The number of triangles grows with the angle, so the rim looks equally round at each fill: a
    // quarter takes 16, a full circle 64.
    const int segments = std::max(2, static_cast<int>(std::ceil(64 * fill)));
    // The start is straight up, and as y grows downwards the sweep runs clockwise. A fill of 0.25
    // ends at the right-hand side.
    const float start = -kPi * 0.5f, sweep = 2 * kPi * fill;
    for (int i = 0; i < segments; ++i) {
        float a0 = start + sweep * i / segments, a1 = start + sweep * (i + 1) / segments;
        dl.AddTriangleFilled(c, ImVec2(c.x + r * std::cos(a0), c.y + r * std::sin(a0)),
                             ImVec2(c.x + r * std::cos(a1), c.y + r * std::sin(a1)), col);
    }
}

}  // namespace

// Measures the text on one line without wrapping and places it by its extent. It is not clipped:
// text wider than the rectangle runs over on the right when left-aligned and on both sides when
// centred.
void DrawAlignedText(ImDrawList& dl, ImFont* font, float size, const char* begin, const char* end, ImVec2 min,
                     ImVec2 max, int align, ImU32 color) {
    if (begin == end || size <= 0) return;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, begin, end);
    // The alignment counts row by row from the top left, so 5 is column 2, row 1: right-aligned,
    // at middle height.
    const int column = align % 3, row = align / 3;
    const float x = column == 0 ? min.x : column == 1 ? (min.x + max.x - extent.x) * 0.5f : max.x - extent.x;
    const float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - extent.y) * 0.5f : max.y - extent.y;
    // The shadow fades along with the text. A text alpha of 128 gives the shadow 55 instead of
    // 110.
    const float alpha = static_cast<float>((color >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
    // At size 32 the shadow lies 1.92 pixels off before rounding. Small text keeps at least one
    // pixel, or the shadow would vanish beneath it.
    const float offset = std::max(1.0f, size * 0.06f);
    dl.AddText(font, size, ImVec2(std::round(x + offset), std::round(y + offset)),
               IM_COL32(0, 0, 0, static_cast<int>(110 * alpha)), begin, end);
    // Drawn after the shadow to lie over it, at whole pixels so the glyphs are not blurred between
    // two.
    dl.AddText(font, size, ImVec2(std::round(x), std::round(y)), color, begin, end);
}

void UiPass::RefreshWidgets(const UiSystem& ui) {
    const auto& graphics = ui.graphics();
    // The sizes are compared first because std::equal reads as many elements from the second list
    // as the first one has.
    if (graphics.size() == seenGraphics_.size() &&
        std::equal(graphics.begin(), graphics.end(), seenGraphics_.begin()))
        return;
    seenGraphics_.assign(graphics.begin(), graphics.end());
    widgets_.clear();
    for (Graphic* g : graphics) {
        const SceneObject& o = g->gameObject();
        // The component lookups and casts are done once per rebuild instead of for each widget in
        // each frame. A null pointer says the graphic is not of that kind.
        Widget w{g, o.Get<UiRect>(), PanelAbove(o), dynamic_cast<const TextLabel*>(g), dynamic_cast<const Image*>(g),
                 dynamic_cast<const FillImage*>(g)};
        // DrawWidget uses the rect without a check, so a graphic that has none is left out here.
        if (w.rect) widgets_.push_back(w);
    }
    std::vector<uint64_t> pa, pb;
    // A path that begins another sorts before it: {2} comes before {2, 0}, and both before {3}.
    // Equal paths keep the UI system's order. The two vectors live outside the comparison so that
    // their storage is reused.
    std::stable_sort(widgets_.begin(), widgets_.end(), [&](const Widget& a, const Widget& b) {
        UiDrawPath(a.graphic->gameObject(), pa);
        UiDrawPath(b.graphic->gameObject(), pb);
        return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
    });
}

void UiPass::RefreshTrails(const World& world) {
    const auto& objects = world.objects();
    const uint64_t last = objects.empty() ? 0 : objects.back()->serial();
    // The count and the last serial stand in for comparing the whole list. Removing an object
    // changes the count, and replacing one by a new object at the end changes the last serial. The
    // count starts at the largest size_t, so the first call gets past this even in an empty world.
    if (objects.size() == seenObjectCount_ && last == seenLastSerial_) return;
    seenObjectCount_ = objects.size();
    seenLastSerial_ = last;
    trails_.clear();
    for (SceneObject* o : objects)
        if (auto* t = o->Get<BladeTrail>()) trails_.emplace_back(t);
}

void UiPass::DrawWidget(ImDrawList& dl, const Widget& w, Vec2 screen, const ImGuiGles& fonts) {
    if (w.panel && !w.panel->visible()) return;
    const float alpha = std::clamp(w.graphic->EffectiveAlpha(), 0.0f, 1.0f);
    // At this alpha a channel is worth about half a step out of 255, so nothing would be seen.
    if (alpha <= 0.002f) return;
    const Rect r = w.rect->ScreenRect(screen);
    const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
    // Only a rectangle wholly outside the screen is skipped, which saves building its shapes.
    if (b.x < 0 || b.y < 0 || a.x > screen.x || a.y > screen.y) return;
    const Color& color = w.graphic->color;
    if (w.label) {
        const std::string& text = w.label->text;
        // The label's size is in layout units: 20 at a vertical scale of 1.5 is drawn at 30
        // pixels.
        const float size = w.label->fontSize * w.rect->ScreenScale(screen).y;
        DrawAlignedText(dl, fonts.FontFor(size), size, text.data(), text.data() + text.size(), a, b,
                        static_cast<int>(w.label->alignment), ToImColor(color, alpha));
        return;
    }
    if (!w.image) return;
    if (!w.fill) {
        DrawSprite(dl, w.image->sprite, color, alpha, a, b);
        return;
    }
    const float fill = w.fill->clampedFill();
    if (fill <= 0) return;
    switch (w.fill->fillMethod) {
        case FillMethod::Horizontal:
            // The sprite is drawn whole and clipped, so its corners and shading do not squeeze as
            // the bar empties. A bar 200 wide at 0.25 shows its left 50 pixels.
            dl.PushClipRect(a, ImVec2(a.x + r.w * fill, b.y), true);
            DrawSprite(dl, w.image->sprite, color, alpha, a, b);
            dl.PopClipRect();
            break;
        case FillMethod::Vertical:
            // Fills from the bottom up: at 0.3 a bar 100 high shows its lowest 30 pixels.
            dl.PushClipRect(ImVec2(a.x, b.y - r.h * fill), b, true);
            DrawSprite(dl, w.image->sprite, color, alpha, a, b);
            dl.PopClipRect();
            break;
        case FillMethod::Radial360:
            // The sprite name plays no part here. The pie takes the largest circle that fits in
            // the rectangle.
            Pie(dl, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), std::min(r.w, r.h) * 0.5f, fill,
                ToImColor(color, alpha));
            break;
    }
}

void UiPass::DrawTrails(ImDrawList& dl, const Camera& camera, Vec2 screen) {
    const Vec3 eye = camera.gameObject().position();
    // Pixels per world unit at distance 1, for the ribbon's width.
    const float focal = screen.y * 0.5f / std::tan(glm::radians(camera.VerticalFov(screen.x / screen.y)) * 0.5f);
    for (auto& ref : trails_) {
        const BladeTrail* trail = ref.Get();
        // The list may be older than the trail's last change, so whether it still exists and is
        // enabled is looked up each frame.
        if (!trail || !trail->isActiveAndEnabled()) continue;
        const auto points = trail->points();
        const int n = static_cast<int>(points.size());
        if (n < 2) continue;
        ImVec2 prevL, prevR;
        bool havePrev = false;
        Vec2 prevScreen(0);
        for (int i = 0; i < n; ++i) {
            Vec2 s;
            if (!camera.WorldToScreen(points[i], screen, s)) {
                // A point that cannot be projected cuts the ribbon. The next good point only
                // starts a new piece, so no quad is stretched across the gap.
                havePrev = false;
                continue;
            }
            const float depth = std::max(0.1f, glm::length(points[i] - eye));
            // Runs from 1 for a fresh point to 0 at the end of its lifetime and drives both width
            // and opacity, so the tail thins as it fades. Age 0.1 of 0.4 gives 0.75.
            const float life = std::clamp(1.0f - trail->AgeOf(i) / std::max(trail->lifetime, 1e-3f), 0.0f, 1.0f);
            // A trail 0.2 wide at distance 4, with a focal of 360 and a life of 0.5, gets 4.5
            // pixels on each side.
            const float halfWidth = 0.5f * trail->width * focal / depth * life;
            Vec2 dir = i > 0 ? s - prevScreen : Vec2(1, 0);
            // Two points on the same pixel have no direction, and normalising a zero vector would
            // give NaN corners.
            if (glm::dot(dir, dir) < 1e-6f) dir = Vec2(1, 0);
            dir = glm::normalize(dir);
            const Vec2 side(-dir.y * halfWidth, dir.x * halfWidth);
            const ImVec2 l(s.x + side.x, s.y + side.y), r(s.x - side.x, s.y - side.y);
            // The corners go round the outline, left edge then right, so the quad does not cross
            // itself. The whole quad takes the opacity of its second point.
            if (havePrev)
                dl.AddQuadFilled(prevL, l, r, prevR, ToImColor(trail->color, trail->color.a * life));
            prevL = l;
            prevR = r;
            prevScreen = s;
            havePrev = true;
        }
    }
}

void UiPass::DrawInputFields(const UiSystem& ui, Vec2 screen, const ImGuiGles& fonts) {
    InputField* active = editing.Get();
    if (active && !active->isActiveAndEnabled()) active = nullptr;
    // Submitting runs the field's bindings, which may switch fields on or off: not while the
    // list is walked.
    Ref<InputField> submitted;
    for (InputField* field : ui.inputFields()) {
        const UiRect* rect = field->gameObject().Get<UiRect>();
        if (!rect) continue;
        const Rect r = rect->ScreenRect(screen);
        // A box 40 high gives a text size of 22.
        float size = std::clamp(r.h * 0.55f, 14.0f, 64.0f);
        // A field with its own label is edited at the label's size, so the text keeps its size
        // when typing starts.
        const TextLabel* label = field->gameObject().GetInChildren<TextLabel>();
        if (label)
            if (const UiRect* labelRect = label->gameObject().Get<UiRect>())
                size = label->fontSize * labelRect->ScreenScale(screen).y;
        if (field != active) {
            // A field drawn by its own image and label needs nothing more; a bare one gets a box
            // and its text.
            const SceneObject& o = field->gameObject();
            ImDrawList& dl = *ImGui::GetBackgroundDrawList();
            if (!o.Get<Graphic>()) {
                dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(255, 255, 255, 235), r.h * 0.2f);
                dl.AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(60, 60, 70, 255), r.h * 0.2f, 0, 2);
            }
            if (label) continue;
            const std::string& text = field->text;
            // Alignment 3 is left, at middle height. The inset of 0.3 of the height keeps the text
            // off the box's rounded corner.
            DrawAlignedText(dl, fonts.FontFor(size), size, text.data(), text.data() + text.size(),
                            ImVec2(r.x + r.h * 0.3f, r.y), ImVec2(r.x + r.w, r.y + r.h), 3, IM_COL32(20, 20, 30, 255));
            continue;
        }
        // The field being edited becomes a real text box for the frame.
        if (editBuffer_.capacity() < 256) editBuffer_.reserve(256);
        ImGui::SetNextWindowPos(ImVec2(r.x, r.y));
        ImGui::SetNextWindowSize(ImVec2(r.w, r.h));
        ImGui::Begin("##edit", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBackground);
        // The fonts are baked at a few sizes, the nearest at or above `size`: scaled down to it,
        // the text is drawn as large as it is shown when not edited.
        ImFont* font = fonts.FontFor(size);
        ImGui::PushFont(font);
        // Text of size 30 from a font baked at 32 is scaled by 0.9375.
        ImGui::SetWindowFontScale(size / font->FontSize);
        // Focus is asked for once after BeginEdit, in the first frame the box exists.
        if (focusPending_) ImGui::SetKeyboardFocusHere();
        focusPending_ = false;
        ImGui::SetNextItemWidth(r.w - 2 * ImGui::GetStyle().WindowPadding.x);
        char buffer[256];
        std::strncpy(buffer, editBuffer_.c_str(), sizeof buffer - 1);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set by hand.
        buffer[sizeof buffer - 1] = 0;
        // With this flag the call returns true on Enter, not on each change. The text is copied
        // back to editBuffer_ either way, as the local buffer lasts only for this frame.
        const bool done = ImGui::InputText("##text", buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue);
        editBuffer_.assign(buffer);
        ImGui::PopFont();
        ImGui::End();
        if (done) {
            editing = nullptr;
            submitted = field;
        }
    }
    if (InputField* field = submitted.Get()) field->Submit(editBuffer_);
}

// Typing works on a copy of the field's text, and the field hears of it only through Submit.
// Switching to another field or passing null therefore drops what was typed.
void UiPass::BeginEdit(InputField* field) {
    editing = field;
    editBuffer_ = field ? field->text : std::string();
    focusPending_ = field != nullptr;
}

void UiPass::Draw(World& world, const Camera* camera, Vec2 screen, const ImGuiGles& fonts, const StickVisual& stick) {
    UiSystem* ui = world.System<UiSystem>();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    if (ui) {
        // Panels first: the widgets under them lay out around the projected point.
        for (WorldPanel* panel : ui->worldPanels()) {
            Vec2 s(0);
            bool onScreen = camera && camera->WorldToScreen(panel->anchorPoint(), screen, s);
            // A quarter of the screen is allowed on each side, since widgets around an anchor just
            // outside can still reach into view. On a screen 1000 wide the anchor may lie between
            // -250 and 1250.
            onScreen = onScreen && s.x > -screen.x * 0.25f && s.x < screen.x * 1.25f && s.y > -screen.y * 0.25f &&
                       s.y < screen.y * 1.25f;
            // Called for each panel even without a camera, so that none keeps last frame's
            // projection.
            panel->SetProjection(s, onScreen);
        }
        RefreshWidgets(*ui);
    }
    RefreshTrails(world);
    if (camera) DrawTrails(dl, *camera, screen);
    if (ui) {
        // Switching a widget on or off need not change the cached list, so it is tested per frame.
        for (const Widget& w : widgets_)
            if (w.graphic->isActiveAndEnabled()) DrawWidget(dl, w, screen, fonts);
        DrawInputFields(*ui, screen, fonts);
    }

    // Runs before the overlay labels are read, so any it adds appear in this same frame, over the
    // widgets.
    world.RunOverlay();
    if (ui) {
        for (const OverlayLabel& label : ui->overlayLabels()) {
            const Rect& r = label.rect;
            // A size of 0 or less asks for the default size.
            const float size = label.style.fontSize > 0 ? label.style.fontSize : gui::GuiStyle{}.fontSize;
            DrawAlignedText(dl, fonts.FontFor(size), size, label.text.data(),
                            label.text.data() + label.text.size(), ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h),
                            static_cast<int>(label.style.alignment),
                            ToImColor(label.style.textColor, label.style.textColor.a));
        }
    }

    // The game stands still in the background: say so over it.
    if (world.paused()) {
        const char* text = "Paused";
        // On a 1280x720 screen the size is 64.8.
        const float size = std::clamp(std::min(screen.x, screen.y) * 0.09f, 18.0f, 96.0f);
        // The foreground list lies over ImGui's windows too, so the veil also covers a text box
        // being edited.
        ImDrawList& fg = *ImGui::GetForegroundDrawList();
        fg.AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), IM_COL32(0, 0, 0, 110));
        DrawAlignedText(fg, fonts.FontFor(size), size, text, text + std::strlen(text), ImVec2(0, 0),
                        ImVec2(screen.x, screen.y), 4, IM_COL32(255, 255, 255, 255));
    }

    if (stick.shown) {
        ImDrawList& fg = *ImGui::GetForegroundDrawList();
        const ImVec2 c(stick.centre.x, stick.centre.y), k(stick.knob.x, stick.knob.y);
        // Comes after the pause veil on the same list, so the stick is not dimmed. The ring and
        // knob scale with the radius: at 100 the ring is 5 thick and the knob's radius is 42.
        fg.AddCircleFilled(c, stick.radius, IM_COL32(20, 20, 30, 60), 48);
        fg.AddCircle(c, stick.radius, IM_COL32(255, 255, 255, 150), 48, std::max(2.0f, stick.radius * 0.05f));
        fg.AddCircleFilled(k, stick.radius * 0.42f, IM_COL32(255, 255, 255, 170), 32);
    }
}

}  // namespace bs
