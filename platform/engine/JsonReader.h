#pragma once
// The one JSON reader of the data files. Beyond nlohmann's parse it bounds how deeply values may
// nest (every later walk over a value, and the object builder, recurse) and turns every failure,
// a number too large for a double included, into a pointer and a text instead of an exception.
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

/// Parses `text`; on failure returns nothing and fills `error`.
std::optional<nlohmann::json> ParseJson(std::string_view text, JsonError& error);

}  // namespace bs
