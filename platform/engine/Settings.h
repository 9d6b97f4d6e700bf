#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace bs {

/// Named integers kept between runs (the saved level number). Stored as a small JSON object,
/// written atomically: a temp file, fsync, rename over the old file. A corrupt or unreadable
/// file is reported on stderr with one line, kept aside as `<name>.corrupt`, and replaced by
/// defaults.
class Settings {
public:
    /// Reads `file` (missing is fine: an empty store).
    void Open(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    void SetInt(std::string_view key, int value);
    void DeleteAll();
    /// Writes the store to disk. False (and a log line) when it could not be written; the old
    /// file then stays as it was.
    bool Save();

    /// Test hook: runs between writing the temp file and the rename; returning false makes the
    /// save fail there, as a crash would.
    bool (*beforeRename)(const std::filesystem::path& temp) = nullptr;

    /// `$XDG_DATA_HOME/bricksiege`, else `~/.local/share/bricksiege`.
    static std::filesystem::path DefaultDataDir();

private:
    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace bs
