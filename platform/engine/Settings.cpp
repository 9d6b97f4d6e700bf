#include "platform/engine/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

namespace bs {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// The file a path finally names, following symbolic links (a dangling link names the file a
// save will create). Saving through the link keeps it a link.
fs::path FollowLinks(fs::path p) {
    std::error_code ec;
    // The kernel's own limit on links in a chain; past it the path is used as it is.
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

// Moves `from` to `to` unless `to` exists; false with errno set otherwise.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: check, then rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// The ending mkstemp gives our temp files: ".tmp-" and six letters or digits.
bool IsOurTemp(const std::string& name, const std::string& settingsName) {
    const std::string prefix = settingsName + ".tmp-";
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temp files a save killed part way left beside `file` (in its own folder only, and
// only regular files of our own name). A save under way holds a lock on its temp file, so one
// being written by another store right now is left alone.
void RemoveLeftTemps(const fs::path& file) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string name = file.filename().string();
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!IsOurTemp(it->path().filename().string(), name)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes `copy` a new regular file holding `text` (never replacing one); false with errno set.
bool WriteNewFile(const fs::path& copy, const std::string& text) {
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(copy.c_str());
        errno = error;
    }
    return ok;
}

}  // namespace

fs::path Settings::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "bricksiege";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "bricksiege";
    return fs::current_path() / ".bricksiege";
}

void Settings::OpenMemory(std::shared_ptr<SettingsMemory> memory) {
    file_.clear();
    memory_ = std::move(memory);
    values_ = memory_ ? memory_->values : decltype(values_){};
    keepFile_.clear();
    saveFailed_ = false;
}

void Settings::Open(fs::path file) {
    file_ = std::move(file);
    memory_.reset();
    values_.clear();
    keepFile_.clear();
    saveFailed_ = false;
    RemoveLeftTemps(file_);
    const fs::path real = FollowLinks(file_);
    struct stat st;
    // Nothing there (or no data folder yet): an empty store, and the first save makes the file.
    if (::stat(real.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return;

    const std::string name = "settings file " + file_.string();
    std::string text, why;
    if (!ReadRegularFile(real, kMaxSettingsBytes, text, why)) {
        // Unreadable is not corrupt: the file may be fine, or not ours at all (a device, a pipe),
        // so it is neither moved nor saved over.
        keepFile_ = "it could not be read";
        log::Error(name + " cannot be read (" + why + "); playing on defaults and leaving it untouched");
        return;
    }

    std::string problem;
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problem = " is not a settings file";
    } else {
        std::string dropped;
        for (auto& [key, value] : j.items()) {
            // Read as signed, an unsigned number of 2^63 or more wraps round (2^64 - 1 reads as -1).
            if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX) &&
                value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX) {
                values_[key] = static_cast<int>(value.get<int64_t>());
                continue;
            }
            dropped += (dropped.empty() ? "\"" : ", \"") + key + "\"";
        }
        if (dropped.empty()) return;
        problem = ": dropped " + dropped + " (not a whole number from -2147483648 to 2147483647)";
    }

    // Through a link the file is someone else's: a copy is kept in the data folder, and a file
    // that is not a settings file at all is not saved over either.
    const bool linked = real != file_;
    fs::path aside = SetAside(linked ? file_ : real, linked ? &text : nullptr, why);
    if (aside.empty()) {
        keepFile_ = "it holds values that could not be read and could not be set aside";
        log::Error(name + problem + "; it cannot be set aside (" + why + "), so it will not be saved over");
        return;
    }
    std::string end = values_.empty() ? ", using defaults" : "";
    if (linked && !j.is_object()) {
        keepFile_ = "it links to a file that is not a settings file";
        end += "; " + real.string() + " is left as it is and not saved over";
    }
    log::Error(name + problem + "; kept as " + aside.string() + end);
}

fs::path Settings::SetAside(const fs::path& file, const std::string* copyOf, std::string& why) {
    if (beforeSetAside && !beforeSetAside(file)) {
        why = "refused";
        return {};
    }
    // Every bad copy is kept: older ones keep their names and a new one takes the next number.
    for (int n = 1; n <= 999; ++n) {
        fs::path aside = file;
        aside += n == 1 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        if (copyOf ? WriteNewFile(aside, *copyOf) : RenameNoReplace(file, aside)) return aside;
        if (errno != EEXIST) {
            why = ErrnoText(errno);
            return {};
        }
    }
    why = "999 older copies are there";
    return {};
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Settings::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }

void Settings::DeleteAll() { values_.clear(); }

bool Settings::SaveFailed(const std::string& why) {
    saveFailed_ = true;
    log::Error("cannot save settings to " + file_.string() + ": " + why);
    return false;
}

bool Settings::Save() {
    if (memory_) {
        memory_->values = values_;
        return true;
    }
    if (file_.empty()) return false;
    if (!keepFile_.empty()) return SaveFailed("the file there is kept as it is, since " + keepFile_);

    const fs::path real = FollowLinks(file_);
    const fs::path dir = real.parent_path().empty() ? fs::path(".") : real.parent_path();
    // Only ever a regular file is replaced (something else put there since Open stays).
    if (struct stat st; ::lstat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return SaveFailed(real.string() + " is not a regular file");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return SaveFailed(ec.message());

    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    const std::string text = j.dump(2) + "\n";

    // A temp name of this save's own, so that stores saving at once (worlds on threads, two
    // runs on one data folder) never write into each other's temp file.
    std::string temp;
    int fd = -1;
    // Locked while the save is under way, so that a store opening meanwhile leaves it be
    // (RemoveLeftTemps); one removed before the lock was taken is made again.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = real.string() + ".tmp-XXXXXX";
        fd = ::mkstemp(temp.data());
        if (fd < 0) return SaveFailed(ErrnoText(errno));
        struct stat st {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return SaveFailed("no temp file of its own could be kept");
    int error = 0;
    if (::fchmod(fd, 0644) != 0 || !WriteAll(fd, text) || ::fsync(fd) != 0) error = errno;
    if (error == 0 && beforeRename && !beforeRename(temp)) error = ECANCELED;
    // Renamed while still open: closing lets go of the lock that keeps it ours.
    if (error == 0 && ::rename(temp.c_str(), real.c_str()) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return SaveFailed(ErrnoText(error));
    }
    // Make the rename itself durable.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace bs
