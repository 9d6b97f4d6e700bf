#include "platform/engine/ObjectTable.h"

#include <mutex>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bs {
namespace {
// The retired tables, for the next worlds. Never freed (nor are the tables in it), as handles to
// them may outlive every world; reachable from here, so leak checkers do not count them.
struct TablePool {
    std::mutex mutex;
    std::vector<ObjectTable*> retired;
};
TablePool& Pool() {
    static TablePool* pool = new TablePool;
    return *pool;
}
}  // namespace

ObjectTable::Owner ObjectTable::Acquire() {
    TablePool& pool = Pool();
    {
        std::lock_guard lock(pool.mutex);
        if (!pool.retired.empty()) {
            ObjectTable* table = pool.retired.back();
            pool.retired.pop_back();
            return Owner(table);
        }
    }
    return Owner(new ObjectTable);
}

void ObjectTable::Release::operator()(ObjectTable* table) const {
    table->Retire();
    TablePool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    pool.retired.push_back(table);
}

void ObjectTable::Retire() {
    free_.clear();
    free_.reserve(slots_.size());
    for (uint32_t i = static_cast<uint32_t>(slots_.size()); i-- > 0;) {
        slots_[i].object = nullptr;
        ++slots_[i].generation;
        free_.push_back(i);
    }
}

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
