#include "platform/engine/SharedFileCache.h"

#include <sys/stat.h>

namespace bs {

FileStamp FileStamp::Of(const std::filesystem::path& file) {
    // One look at the disk for all of it (every world stamps each file it reads); like
    // file_size, it knows only regular files.
    FileStamp s;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.known = true;
    s.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t>(st.st_mtim.tv_nsec);
    s.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + static_cast<int64_t>(st.st_ctim.tv_nsec);
    s.size = static_cast<uintmax_t>(st.st_size);
    s.device = static_cast<uintmax_t>(st.st_dev);
    s.inode = static_cast<uintmax_t>(st.st_ino);
    return s;
}

}  // namespace bs
