#pragma once
// Parsed data files shared by every world of the process. A file is read and parsed once; what
// the cache hands out never changes after, so worlds on any number of threads read it without
// locks. Each entry remembers the file's identity (device and inode), size, and modification and
// change times: a file rewritten on disk (a test, the level designer's editor) is read again by
// the next world that asks, while worlds holding the old copy keep it. The change time and the
// inode catch a rewrite of the same size whose modification time was put back (`cp -p`,
// `rsync -t`, `tar`, or a file system that keeps whole seconds): the system sets the change time
// itself on every write, and a file renamed over the old one is another inode.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/SharedMap.h"

namespace bs {

/// What a file looked like when it was read.
struct FileStamp {
    /// False when the file could not be looked at.
    bool known = false;
    /// Modification and change times, in nanoseconds.
    int64_t modified = 0;
    int64_t changed = 0;
    uintmax_t size = 0;
    uintmax_t device = 0;
    uintmax_t inode = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
    /// The stamp of `file` now.
    static FileStamp Of(const std::filesystem::path& file);
};

/// Process-wide, thread-safe: one parsed T per file path. Make one as a function-local static.
template <class T>
class SharedFileCache {
public:
    /// The entry for `key` if it was read from a file with this stamp, else nullptr.
    std::shared_ptr<const T> Find(const std::string& key, const FileStamp& stamp) const {
        Entry e;
        if (!stamp.known || !entries_.Find(key, e) || !(e.stamp == stamp)) return nullptr;
        return e.value;
    }
    /// Keeps `value` as what `key` holds when it has this stamp (replacing an older entry).
    /// A file that could not be looked at is not kept.
    void Put(const std::string& key, const FileStamp& stamp, std::shared_ptr<const T> value) {
        if (!stamp.known) return;
        entries_.Put(key, Entry{stamp, std::move(value)});
    }
    /// Forgets `key`: the next Find misses and the file is read again.
    void Drop(const std::string& key) { entries_.Drop(key); }

private:
    struct Entry {
        FileStamp stamp;
        std::shared_ptr<const T> value;
    };
    SharedMap<std::string, Entry> entries_;
};

}  // namespace bs
