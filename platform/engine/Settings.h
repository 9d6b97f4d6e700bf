#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace bs {

/// Settings values held in memory in place of a file, for worlds whose data folder would only be
/// thrown away (the simulator's rounds, the bench's). A store opened on it starts with what the
/// last save into it left, as it would from the file, and its saves land here instead of on disk.
/// One world at a time uses it.
struct SettingsMemory {
    std::map<std::string, int, std::less<>> values;
};

/// Largest settings file read (bytes): the store holds a few numbers.
inline constexpr uintmax_t kMaxSettingsBytes = 64 << 10;

/// Named integers kept between runs (the saved level number). Stored as a small JSON object,
/// written atomically: a temp file of its own, fsync, rename over the old file (through a
/// symbolic link to the file it names). A temp file a killed save left in the data folder is
/// removed at the next Open. What is found on disk is never lost:
/// - a file that cannot be read is left untouched, and the store will not save over it: one
///   that is not a regular file (a device, a named pipe: it is opened without waiting), or is
///   larger than kMaxSettingsBytes, counts as that;
/// - a file that is not a settings file is moved aside as `<name>.corrupt` (`.corrupt.2`, … when
///   older copies are there), and the store starts empty; through a symbolic link it is copied
///   there instead, its target left as it is and not saved over;
/// - a file with some bad keys keeps its good ones; the bad keys are dropped and the file is
///   moved aside as above;
/// - when a bad file cannot be moved aside, the store will not save over it.
/// Each of these is reported with one log line; the game plays on.
class Settings {
public:
    /// Reads `file` (missing is fine: an empty store).
    void Open(std::filesystem::path file);
    /// Uses `memory` in place of a file: no file is read or written, file() is empty.
    void OpenMemory(std::shared_ptr<SettingsMemory> memory);
    const std::filesystem::path& file() const { return file_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    /// Every key and its value, in key order.
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    void SetInt(std::string_view key, int value);
    void DeleteAll();
    /// Writes the store to disk (into its memory, when opened on one). False (and a log line) when
    /// it could not be written, or when the file found at Open must not be saved over; the file
    /// on disk then stays as it was.
    bool Save();
    /// True once a save since Open has failed: the values on disk are not the ones in play.
    bool saveFailed() const { return saveFailed_; }

    /// Test hook: runs between writing the temp file and the rename; returning false makes the
    /// save fail there, as a crash would.
    bool (*beforeRename)(const std::filesystem::path& temp) = nullptr;
    /// Test hook: runs before a bad file is moved aside; returning false makes the move fail.
    bool (*beforeSetAside)(const std::filesystem::path& file) = nullptr;

    /// `$XDG_DATA_HOME/bricksiege`, else `~/.local/share/bricksiege`.
    static std::filesystem::path DefaultDataDir();

private:
    /// Moves the bad `file` aside under the first free `.corrupt` name, or, given `copyOf`
    /// (the text read through a link), writes that there as a new file and moves nothing; the
    /// name kept, or empty (and `why`) when it could not be kept.
    std::filesystem::path SetAside(const std::filesystem::path& file, const std::string* copyOf, std::string& why);
    bool SaveFailed(const std::string& why);

    std::filesystem::path file_;
    std::shared_ptr<SettingsMemory> memory_;
    std::map<std::string, int, std::less<>> values_;
    /// Why the file found at Open must not be saved over; empty when it may be.
    std::string keepFile_;
    bool saveFailed_ = false;
};

}  // namespace bs
