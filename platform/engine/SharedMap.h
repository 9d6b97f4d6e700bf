#pragma once
// What the worlds of a process share once it is made: parsed files, build plans, navmeshes, the
// pilot's ground answers. Each such cache is one SharedMap, made as a function-local static; it
// is thread-safe (worlds on any number of threads ask it), hands out copies of its values (for
// shared, never-changed objects: handles), and takes part in ClearSharedFileCaches from its
// construction until its destruction.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace bs {

/// Empties every shared cache of the process (a cold start in benchmarks). Worlds keep the
/// copies they already hold.
void ClearSharedFileCaches();

namespace detail {
/// A cache that ClearSharedFileCaches empties: listed while it exists.
class SharedCache {
  public:
    virtual void Clear() = 0;

  protected:
    SharedCache();
    ~SharedCache();
    SharedCache(const SharedCache&) = delete;
    SharedCache& operator=(const SharedCache&) = delete;
};
}  // namespace detail

/// Process-wide, thread-safe: one Value per Key, ordered by Less (which may be transparent, so
/// that a key can be looked up by a view of it).
template <class Key, class Value, class Less = std::less<>>
class SharedMap final : public detail::SharedCache {
  public:
    /// Keeps at most `keep` entries, dropping the one put longest ago; 0 keeps every one.
    explicit SharedMap(size_t keep = 0) : keep_(keep) {}
    ~SharedMap() = default;

    /// The value kept for `key`, or Value{} when there is none (for handles, where empty means none).
    template <class K>
    Value Find(const K& key) const {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        return it == entries_.end() ? Value{} : it->second.value;
    }
    /// Copies the value kept for `key` into `out`; false when there is none.
    template <class K>
    bool Find(const K& key, Value& out) const {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return false;
        out = it->second.value;
        return true;
    }
    /// Keeps `value` for `key`, replacing what was kept for it.
    void Put(Key key, Value value) {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(std::move(key), Slot{std::move(value), ++puts_});
        if (keep_ == 0 || entries_.size() <= keep_) return;
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.put < oldest->second.put) oldest = it;
        entries_.erase(oldest);
    }
    /// The value kept for `key`, or the one `make()` returns, kept from now on. `make` runs under
    /// the lock, so every caller gets the same value.
    template <class Make>
    Value FindOrMake(const Key& key, Make&& make) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) it = entries_.emplace(key, Slot{make(), ++puts_}).first;
        return it->second.value;
    }
    /// Forgets `key`.
    template <class K>
    void Drop(const K& key) {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    }
    /// Forgets every entry for which `stale(key, value)` holds.
    template <class Stale>
    void DropIf(Stale&& stale) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const auto& entry) { return stale(entry.first, entry.second.value); });
    }
    void Clear() override {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

  private:
    struct Slot {
        Value value;
        uint64_t put = 0;
    };
    mutable std::mutex mutex_;
    std::map<Key, Slot, Less> entries_;
    size_t keep_;
    uint64_t puts_ = 0;
};

}  // namespace bs
