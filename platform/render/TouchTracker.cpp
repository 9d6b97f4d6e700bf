#include "platform/render/TouchTracker.h"

namespace bs {

int TouchTracker::Find(int64_t id) const {
    for (int i = 0; i < count_; ++i)
        if (contacts_[i].id == id && !contacts_[i].released) return i;
    return -1;
}

void TouchTracker::Press(int64_t id, Vec2 position, bool onButton) {
    if (Find(id) >= 0 || count_ == Input::kMaxTouches) return;
    // The lowest finger id not in use, as touch screens number them.
    int finger = 0;
    for (bool taken = true; taken; ++finger) {
        taken = false;
        for (int i = 0; i < count_; ++i) taken = taken || contacts_[i].fingerId == finger;
        if (!taken) break;
    }
    contacts_[count_++] = Contact{id, finger, position, position, false, false, onButton, false};
}

void TouchTracker::Move(int64_t id, Vec2 position) {
    if (int i = Find(id); i >= 0) contacts_[i].position = position;
}

void TouchTracker::Release(int64_t id, Vec2 position) {
    if (int i = Find(id); i >= 0) {
        contacts_[i].position = position;
        contacts_[i].released = true;
    }
}

void TouchTracker::ReleaseAll() {
    for (int i = 0; i < count_; ++i) contacts_[i].released = true;
}

void TouchTracker::WriteFrame(Input& input) {
    int out = 0;
    bool first = true;
    for (int i = 0; i < count_; ++i) {
        Contact& c = contacts_[i];
        Touch t;
        t.fingerId = c.fingerId;
        t.position = c.position;
        t.deltaPosition = c.reportedOnce ? c.position - c.reported : Vec2(0);
        if (!c.reportedOnce) t.phase = TouchPhase::Began;
        else if (c.released) t.phase = TouchPhase::Ended;
        else if (t.deltaPosition != Vec2(0)) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
        c.ending = t.phase == TouchPhase::Ended;
        c.reported = c.position;
        c.reportedOnce = true;
        if (c.onButton) continue;
        if (first && t.phase == TouchPhase::Began) input.firstTouchBeganSinceStep = true;
        first = false;
        input.touches[out++] = t;
    }
    input.touchCount = out;
    // Contacts whose Ended has now been reported go; the rest keep their order. A contact
    // released in the frame it was first reported stays one more frame to report Ended.
    int keep = 0;
    for (int i = 0; i < count_; ++i)
        if (!contacts_[i].ending) contacts_[keep++] = contacts_[i];
    count_ = keep;
}

}  // namespace bs
