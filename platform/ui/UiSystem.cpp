/*
 * Keeps the lists of live widgets, finds which button a point hits, and gathers immediate-mode
 * labels for drawing. A tap is logged for its frame, flipped to top-left coordinates and given to
 * the hit test, which ranks overlapping buttons by their paths in the scene tree. Labels pass from
 * gui::Label to AddLabel and are kept while the overlay is open, from Render until the next
 * PollInput.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/WorldPanel.h"

namespace bs {

void UiDrawPath(const SceneObject& object, std::vector<uint64_t>& out) {
    out.clear();
    const SceneObject* at = &object;
    // Collected from the object up to the root, then reversed: the first child of the third child
    // of a root with serial 7 gives 0, 2, 7 and so {7, 2, 0}.
    for (; at->parent(); at = at->parent()) {
        const auto& siblings = at->parent()->children();
        out.push_back(static_cast<uint64_t>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
    }
    out.push_back(at->serial());
    std::reverse(out.begin(), out.end());
}

namespace {
// Whether `a` is drawn above `b`.
bool DrawnAbove(const SceneObject& a, const SceneObject& b) {
    std::vector<uint64_t> pa, pb;
    UiDrawPath(a, pa);
    UiDrawPath(b, pb);
    // A parent's path is a prefix of its child's and so compares lower, which puts the child on
    // top. Equal paths give false, so in ButtonAt the earlier of two buttons on one object stays
    // chosen.
    return std::lexicographical_compare(pb.begin(), pb.end(), pa.begin(), pa.end());
}
// A widget under a world panel can be hit only while the panel is on screen.
bool OnVisiblePanel(const SceneObject& o) {
    for (const SceneObject* at = &o; at; at = at->parent())
        if (auto* panel = at->Get<WorldPanel>()) return panel->visible();
    return true;
}
}  // namespace

std::unique_ptr<UiSystem> UiSystem::Make(World& world, const WorldConfig&) { return std::make_unique<UiSystem>(world); }

Vec2 UiSystem::screenSize() const { return world().input.screenSize; }

Button* UiSystem::ButtonAt(Vec2 p) const {
    Button* best = nullptr;
    Vec2 screen = screenSize();
    for (Button* b : buttons_) {
        if (!b->interactable || !b->isActiveAndEnabled()) continue;
        auto* rect = b->GetComponent<UiRect>();
        if (!rect || !rect->ScreenRect(screen).Contains(p)) continue;
        if (!OnVisiblePanel(b->gameObject())) continue;
        if (!best || DrawnAbove(b->gameObject(), best->gameObject())) best = b;
    }
    return best;
}

Button* UiSystem::Tap(Vec2 screenPoint) {
    if (tapsFrame_ != world().time.frameCount) {
        taps_.clear();
        tapsFrame_ = world().time.frameCount;
    }
    taps_.push_back(screenPoint);
    // On a screen 1080 pixels high, a tap at y = 100 from the bottom becomes 980 from the top.
    Vec2 topLeft{screenPoint.x, screenSize().y - screenPoint.y};
    Button* b = ButtonAt(topLeft);
    if (b) b->Click();
    return b;
}

std::span<const Vec2> UiSystem::TapsThisFrame() const {
    if (tapsFrame_ != world().time.frameCount) return {};
    return taps_;
}

void UiSystem::AddLabel(Rect rect, std::string_view text, const gui::GuiStyle& style) {
    if (!overlayOpen_) return;
    // Grows only when every kept slot is in use; otherwise an old slot and its string storage are
    // overwritten.
    if (labelCount_ == labels_.size()) labels_.emplace_back();
    OverlayLabel& l = labels_[labelCount_++];
    l.rect = rect;
    l.text.assign(text);
    l.style = style;
}

void UiSystem::PollInput() { overlayOpen_ = false; }

void UiSystem::Render() {
    labelCount_ = 0;
    overlayOpen_ = true;
}

void UiSystem::Add(Graphic* g) { graphics_.Add(g); }
void UiSystem::Remove(Graphic* g) { graphics_.Remove(g); }
void UiSystem::Add(Button* b) { buttons_.Add(b); }
void UiSystem::Remove(Button* b) { buttons_.Remove(b); }
void UiSystem::Add(InputField* f) { inputFields_.Add(f); }
void UiSystem::Remove(InputField* f) { inputFields_.Remove(f); }
void UiSystem::Add(WorldPanel* p) { worldPanels_.Add(p); }
void UiSystem::Remove(WorldPanel* p) { worldPanels_.Remove(p); }

namespace gui {
void Label(World& world, Rect rect, std::string_view text, const GuiStyle& style) {
    if (auto* ui = world.System<UiSystem>()) ui->AddLabel(rect, text, style);
}
}  // namespace gui

// Before the renderer, whose Render step draws what the overlay recorded.
BS_REGISTER_SUBSYSTEM(UiSystem, Ui)

}  // namespace bs
