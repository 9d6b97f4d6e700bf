#include "platform/engine/SharedFileCache.h"

#include <vector>

namespace bs {
namespace {
struct CacheList {
    std::mutex mutex;
    std::vector<detail::SharedFileCacheBase*> caches;
};
CacheList& Caches() {
    static CacheList list;
    return list;
}
}  // namespace

FileStamp FileStamp::Of(const std::filesystem::path& file) {
    std::error_code ec;
    FileStamp s;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) return s;
    uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return s;
    s.known = true;
    s.modified = static_cast<int64_t>(time.time_since_epoch().count());
    s.size = size;
    return s;
}

detail::SharedFileCacheBase::SharedFileCacheBase() {
    CacheList& list = Caches();
    std::lock_guard lock(list.mutex);
    list.caches.push_back(this);
}

void ClearSharedFileCaches() {
    CacheList& list = Caches();
    std::lock_guard lock(list.mutex);
    for (auto* c : list.caches) c->Clear();
}

}  // namespace bs
