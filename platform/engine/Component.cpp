#include "platform/engine/Component.h"

#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/World.h"

namespace bs {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().UpdateRunnable(*this);
}

bool Component::StartSequence(std::string_view name) {
    auto it = type_->sequences.find(name);
    if (it == type_->sequences.end()) {
        log::Error(type_->name + " has no timed sequence \"" + std::string(name) + "\"");
        return false;
    }
    world().scheduler().Start(*this, it->second(*this));
    return true;
}

void Component::StopAllSequences() { world().scheduler().StopOwner(this); }

bool Component::CallEntry(std::string_view name) {
    auto it = type_->entries.find(name);
    if (it == type_->entries.end()) return false;
    it->second(*this);
    return true;
}

}  // namespace bs
