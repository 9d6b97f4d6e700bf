#pragma once
// The one JSON reader of the data files. Beyond nlohmann's parse it bounds how deeply values may
// nest (every later walk over a value, and the object builder, recurse) and turns every failure,
// a number too large for a double included, into a pointer and a text instead of an exception.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace bs {

/// Deepest nesting of objects and lists a data file may use (the shipped files use 12).
inline constexpr int kMaxJsonDepth = 64;

/// Where and why a text is not a usable JSON value.
struct JsonError {
    /// JSON pointer of the value being read when it failed ("" when none began yet).
    std::string pointer;
    std::string problem;
};

/// One key as a JSON pointer token ("a/b" is "a~1b", "~" is "~0").
std::string PointerToken(std::string_view key);

/// Largest data file read (bytes): the biggest shipped file is under 40 KB, and a parsed value
/// takes some twenty times its text in memory.
inline constexpr uintmax_t kMaxDataFileBytes = 4u << 20;

/// Reads a whole file of at most `maxBytes` into `text`. The file is opened without blocking
/// and looked at before anything is read: a named pipe, a directory or a device is refused as
/// "not a regular file (a named pipe)", a larger file as "larger than N bytes". False with that
/// text (or the system's) in `why`.
bool ReadRegularFile(const std::filesystem::path& file, uintmax_t maxBytes, std::string& text, std::string& why);

/// Parses `text`; on failure returns nothing and fills `error`.
std::optional<nlohmann::json> ParseJson(std::string_view text, JsonError& error);

}  // namespace bs
