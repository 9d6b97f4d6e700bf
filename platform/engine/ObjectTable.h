#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace bs {

class SceneObject;

/// Slots for live objects; a handle holds a slot index and the generation it was made in.
/// Freeing a slot bumps its generation, so every old handle to it reads empty.
///
/// A handle may be kept past its world (a cache, a test, a component of another world), so a
/// table is never freed: tables come from a pool of the process, and a world that ends hands
/// its table back with every slot retired (emptied, its generation bumped). A handle of an ended
/// world therefore reads empty, also once a later world has the table: its slots' generations
/// only grow, so no later handle matches an earlier one. Reading a handle costs what it did, one
/// slot and one comparison. Worlds on other threads may be using the table by then, so such a
/// handle is read only where its world was (as any handle is).
class ObjectTable {
public:
    struct Release {
        void operator()(ObjectTable* table) const;
    };
    using Owner = std::unique_ptr<ObjectTable, Release>;
    /// A table for a new world: a retired one when the pool has one. Slots are handed out in the
    /// same order as from a table never used.
    static Owner Acquire();

    uint32_t Add(SceneObject* object);
    void Remove(uint32_t index);
    SceneObject* Get(uint32_t index, uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    uint32_t generation(uint32_t index) const { return slots_[index].generation; }

private:
    ObjectTable() = default;
    ~ObjectTable() = default;
    // Empties every slot and bumps its generation; frees them so that Add hands out 0, 1, 2...
    void Retire();

    struct Slot {
        SceneObject* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace bs
