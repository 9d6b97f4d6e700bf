#pragma once
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace bs {

/// The members a system walks once per pass (a step's components, animators, agents, widgets,
/// rigs), in the order they joined. The code a walk calls may make members join or leave, its
/// own or others: a member that leaves before its turn is not visited, one that joins waits for
/// the next pass, and every other member is visited exactly once. Leaving during a walk leaves
/// a hole instead of shifting the members behind it; the holes are closed when the outermost
/// walk ends. Reading the members (range-for) skips holes.
template <class T>
class PassList {
public:
    /// Appends `item` unless it is listed already.
    void Add(T* item) {
        if (!Contains(item)) Append(item);
    }
    /// Appends `item`, which the caller knows is not listed.
    void Append(T* item) {
        items_.push_back(item);
        ++live_;
    }
    /// Takes `item` out (nothing when it is not listed).
    void Remove(const T* item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return;
        --live_;
        if (walks_ > 0) {
            *it = nullptr;
            holes_ = true;
        } else {
            items_.erase(it);
        }
    }
    /// Takes out every member for which `pred(member)` holds.
    template <class Pred>
    void RemoveIf(Pred pred) {
        if (walks_ == 0) {
            live_ -= std::erase_if(items_, [&](T* item) { return pred(item); });
            return;
        }
        for (T*& item : items_)
            if (item && pred(item)) {
                item = nullptr;
                holes_ = true;
                --live_;
            }
    }
    void Clear() { RemoveIf([](T*) { return true; }); }
    bool Contains(const T* item) const {
        return item && std::find(items_.begin(), items_.end(), item) != items_.end();
    }
    bool empty() const { return live_ == 0; }
    /// Members now listed (holes not counted).
    std::size_t size() const { return live_; }

    /// Calls `visit(member)` for every member present when the walk starts and still present
    /// at its turn. `visit` must not throw: catch what the members' code throws inside it.
    template <class Fn>
    void ForEach(Fn&& visit) {
        ++walks_;
        const std::size_t n = items_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (T* item = items_[i]) visit(item);
        if (--walks_ == 0 && holes_) {
            std::erase(items_, nullptr);
            holes_ = false;
        }
    }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T* const&;
        Iterator() = default;
        Iterator(typename std::vector<T*>::const_iterator at, typename std::vector<T*>::const_iterator end)
            : at_(at), end_(end) {
            Skip();
        }
        reference operator*() const { return *at_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        typename std::vector<T*>::const_iterator at_, end_;
    };
    Iterator begin() const { return Iterator(items_.begin(), items_.end()); }
    Iterator end() const { return Iterator(items_.end(), items_.end()); }

    /// The members in order, as a plain list.
    std::vector<T*> Members() const { return std::vector<T*>(begin(), end()); }
    friend bool operator==(const PassList& list, const std::vector<T*>& members) {
        return std::equal(list.begin(), list.end(), members.begin(), members.end());
    }

private:
    std::vector<T*> items_;
    std::size_t live_ = 0;
    int walks_ = 0;
    bool holes_ = false;
};

}  // namespace bs
