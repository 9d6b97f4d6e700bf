#include "app/Validate.h"

#include <algorithm>
#include <new>
#include <set>
#include <string>

#include "platform/engine/Assets.h"

namespace bs {
namespace fs = std::filesystem;

namespace {

int CheckAll(const fs::path& root, const std::vector<std::string>& files, std::FILE* out, std::FILE* err,
             std::string& current) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(err, "bricksiege: validate: no asset folder at %s\n", root.string().c_str());
        return 1;
    }
    std::vector<fs::path> checked;
    auto add = [&](const fs::path& f) {
        if (std::find(checked.begin(), checked.end(), f) == checked.end()) checked.push_back(f);
    };
    if (files.empty()) {
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            // A data file that is a named pipe, a folder or a device cannot be loaded: it is
            // checked like the others, and its read says why.
            if (it->path().extension() == ".json") checked.push_back(it->path());
        std::sort(checked.begin(), checked.end());
    } else {
        for (auto& f : files) {
            add(f);
            // A template is only as good as the files that place it.
            for (auto& placer : Assets::FilesPlacing(f, root)) add(placer);
        }
    }
    // A template placed by several files (or several times) reports its problems each time.
    std::set<std::string> printed;
    for (auto& f : checked) {
        current = f.string();
        for (auto& p : Assets::Validate(f, root))
            if (std::string line = p.ToString(); printed.insert(line).second) std::fprintf(out, "%s\n", line.c_str());
    }
    if (printed.empty()) std::fprintf(out, "%zu files, no problems\n", checked.size());
    return printed.empty() ? 0 : 1;
}

}  // namespace

int ValidateAssets(const fs::path& root, const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
    std::string current;
    try {
        return CheckAll(root, files, out, err, current);
    } catch (const std::bad_alloc&) {
        // What was made for the check is gone with the stack; the report is one line.
        std::fprintf(err, "bricksiege: validate: out of memory while checking %s\n",
                     current.empty() ? root.string().c_str() : current.c_str());
        return 1;
    }
}

}  // namespace bs
