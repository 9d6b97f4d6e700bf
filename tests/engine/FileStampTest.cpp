// A data file rewritten with the same size and its modification time put back (`cp -p` over it,
// `rsync -t`, `tar`, or a file system that keeps whole seconds) must still be read again by the
// next world that loads it, rewritten in place (the change time moves) or replaced by a file
// renamed over it (another inode).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/SharedFileCache.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// Rewrites `file` in place with `text`.
void InPlace(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(FileStampTest, SameSizeRewriteWithItsTimePutBackIsReadAgain) {
    struct Case {
        const char* how;
        bool renamed;
    };
    for (const Case& c : {Case{"in place", false}, Case{"renamed over it", true}}) {
        test::TestWorld w(true);
        const fs::path file = w.assets.Write("templates/same.json", R"({"root": {"name": "aaaa"}})");
        std::vector<AssetProblem> problems;
        const nlohmann::json* first = w->assets.Load(file, problems);
        ASSERT_NE(first, nullptr) << c.how;
        const FileStamp before = FileStamp::Of(file);
        const fs::file_time_type written = fs::last_write_time(file);

        // File times tick with the system's coarse clock (a few milliseconds): wait until a
        // new write gets a later change time than the first one got, so that only what the
        // stamp compares can tell the two files apart.
        const fs::path probe = w.assets.path() / "probe";
        for (int i = 0; i < 100000; ++i) {
            InPlace(probe, "x");
            if (FileStamp::Of(probe).changed > before.changed) break;
        }
        const std::string text = R"({"root": {"name": "bbbb"}})";
        if (c.renamed) {
            const fs::path part = w.assets.Write("templates/same.json.part", text);
            fs::last_write_time(part, written);
            fs::rename(part, file);
        } else {
            InPlace(file, text);
            fs::last_write_time(file, written);
        }
        const FileStamp after = FileStamp::Of(file);
        ASSERT_EQ(after.size, before.size) << c.how;
        ASSERT_EQ(after.modified, before.modified) << c.how;
        EXPECT_FALSE(after == before) << c.how;

        World next(w->config());
        const nlohmann::json* again = next.assets.Load(file, problems);
        ASSERT_NE(again, nullptr) << c.how;
        EXPECT_EQ((*again)["root"]["name"], "bbbb") << c.how;
        EXPECT_TRUE(problems.empty()) << c.how;
    }
}

}  // namespace
}  // namespace bs
