#include "platform/engine/ObjectTable.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bs {

uint32_t ObjectTable::Add(SceneObject* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    return index;
}

void ObjectTable::Remove(uint32_t index) {
    slots_[index].object = nullptr;
    ++slots_[index].generation;
    free_.push_back(index);
}

Ref<SceneObject>::Ref(SceneObject* object) {
    if (!object) return;
    table_ = &object->world().objectTable();
    index_ = object->slot_;
    generation_ = table_->generation(index_);
}

}  // namespace bs
