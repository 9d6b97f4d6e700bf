#pragma once
// `bricksiege validate`: checks data files as a load would read them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bs {

/// Checks `files` (every data file under `root` when empty) and, for a template, every file that
/// places it. Prints each problem once, as "file: /pointer: problem", on `out`, or a count of
/// files when there are none. Returns the exit code: 0 clean, 1 problems or no asset folder (one
/// line on `err`).
int ValidateAssets(const std::filesystem::path& root, const std::vector<std::string>& files, std::FILE* out,
                   std::FILE* err);

}  // namespace bs
