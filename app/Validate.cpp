#include "app/Validate.h"

#include <algorithm>
#include <set>

#include "platform/engine/Assets.h"

namespace bs {
namespace fs = std::filesystem;

int ValidateAssets(const fs::path& root, const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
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
            if (it->is_regular_file() && it->path().extension() == ".json") checked.push_back(it->path());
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
    for (auto& f : checked)
        for (auto& p : Assets::Validate(f, root))
            if (std::string line = p.ToString(); printed.insert(line).second) std::fprintf(out, "%s\n", line.c_str());
    if (printed.empty()) std::fprintf(out, "%zu files, no problems\n", checked.size());
    return printed.empty() ? 0 : 1;
}

}  // namespace bs
