#include "platform/engine/SharedMap.h"

#include <algorithm>
#include <vector>

namespace bs {
namespace {
struct CacheList {
    std::mutex mutex;
    std::vector<detail::SharedCache*> caches;
};
// Made by the first cache's constructor, so it outlives every cache (statics end in reverse).
CacheList& Caches() {
    static CacheList list;
    return list;
}
}  // namespace

detail::SharedCache::SharedCache() {
    CacheList& list = Caches();
    std::lock_guard lock(list.mutex);
    list.caches.push_back(this);
}

detail::SharedCache::~SharedCache() {
    CacheList& list = Caches();
    std::lock_guard lock(list.mutex);
    std::erase(list.caches, this);
}

void ClearSharedFileCaches() {
    CacheList& list = Caches();
    std::lock_guard lock(list.mutex);
    for (auto* c : list.caches) c->Clear();
}

}  // namespace bs
