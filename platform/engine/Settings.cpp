#include "platform/engine/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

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

// Reads a whole file; false with `why` when it cannot be read.
bool ReadAll(const fs::path& file, std::string& text, std::string& why) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText(errno);
        return false;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = ErrnoText(errno);
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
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
    const fs::path real = FollowLinks(file_);
    struct stat st;
    // Nothing there (or no data folder yet): an empty store, and the first save makes the file.
    if (::stat(real.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return;

    const std::string name = "settings file " + file_.string();
    std::string text, why;
    if (!ReadAll(real, text, why)) {
        // Unreadable is not corrupt: the file may be fine, so it is neither moved nor saved over.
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

    fs::path aside = SetAside(real, why);
    if (aside.empty()) {
        keepFile_ = "it holds values that could not be read and could not be set aside";
        log::Error(name + problem + "; it cannot be set aside (" + why + "), so it will not be saved over");
    } else {
        log::Error(name + problem + "; kept as " + aside.string() + (values_.empty() ? ", using defaults" : ""));
    }
}

fs::path Settings::SetAside(const fs::path& real, std::string& why) {
    if (beforeSetAside && !beforeSetAside(real)) {
        why = "refused";
        return {};
    }
    // Every bad copy is kept: older ones keep their names and a new one takes the next number.
    for (int n = 1; n <= 999; ++n) {
        fs::path aside = real;
        aside += n == 1 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        if (RenameNoReplace(real, aside)) return aside;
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
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return SaveFailed(ec.message());

    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    const std::string text = j.dump(2) + "\n";

    // A temp name of this save's own, so that stores saving at once (worlds on threads, two
    // runs on one data folder) never write into each other's temp file.
    std::string temp = real.string() + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return SaveFailed(ErrnoText(errno));
    int error = 0;
    if (::fchmod(fd, 0644) != 0 || !WriteAll(fd, text) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && beforeRename && !beforeRename(temp)) error = ECANCELED;
    if (error == 0 && ::rename(temp.c_str(), real.c_str()) != 0) error = errno;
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
