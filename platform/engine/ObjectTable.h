#pragma once
#include <cstdint>
#include <vector>

namespace bs {

class SceneObject;

/// Slots for live objects; a handle holds a slot index and the generation it was made in.
/// Freeing a slot bumps its generation, so every old handle to it reads empty.
class ObjectTable {
public:
    uint32_t Add(SceneObject* object);
    void Remove(uint32_t index);
    SceneObject* Get(uint32_t index, uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    uint32_t generation(uint32_t index) const { return slots_[index].generation; }

private:
    struct Slot {
        SceneObject* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace bs
