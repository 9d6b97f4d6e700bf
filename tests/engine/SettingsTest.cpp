// The settings store: values survive a restart exactly, saves are atomic, a corrupt file is set
// aside and never stops the game.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsTest, ValuesWrittenAreReadBackExactlyAfterARestart) {
    test::TempDir dir;
    const auto file = dir.path() / "settings.json";
    {
        Settings s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("level", 1), 1) << "default when missing";
        for (int v : {0, -1, 2, INT_MAX, INT_MIN}) s.SetInt("k" + std::to_string(v), v);
        s.SetInt("level", 2);
        ASSERT_TRUE(s.Save());
    }
    Settings s;
    s.Open(file);
    EXPECT_EQ(s.GetInt("level", 1), 2);
    for (int v : {0, -1, 2, INT_MAX, INT_MIN}) EXPECT_EQ(s.GetInt("k" + std::to_string(v), 99), v);

    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("level"));
    ASSERT_TRUE(s.Save());
    Settings again;
    again.Open(file);
    EXPECT_EQ(again.GetInt("level", 1), 1);
}

TEST(SettingsTest, ASaveCutOffBeforeTheRenameLeavesTheOldFile) {
    test::TempDir dir;
    const auto file = dir.path() / "settings.json";
    Settings s;
    s.Open(file);
    s.SetInt("level", 1);
    ASSERT_TRUE(s.Save());
    const std::string before = ReadFile(file);

    s.SetInt("level", 2);
    s.beforeRename = [](const std::filesystem::path&) { return false; };
    LogCapture log;
    EXPECT_FALSE(s.Save()) << "a failed save is reported, not passed off as success";
    EXPECT_EQ(ReadFile(file), before);

    Settings reread;
    reread.Open(file);
    EXPECT_EQ(reread.GetInt("level", 0), 1);
}

TEST(SettingsTest, ACorruptFileIsSetAsideAndDefaultsApply) {
    const char* bad[] = {"{\"level\": ", "not json at all", "[1, 2, 3]", "{\"level\": \"two\"}",
                         "{\"level\": 1e99}"};
    for (const char* text : bad) {
        test::TempDir dir;
        const auto file = dir.path() / "settings.json";
        std::ofstream(file) << text;
        LogCapture log;
        Settings s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("level", 1), 1) << text;
        EXPECT_EQ(log.lines.size(), 1u) << "one line: " << text;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.json.corrupt")) << text;
        EXPECT_EQ(ReadFile(dir.path() / "settings.json.corrupt"), text);
        s.SetInt("level", 2);
        EXPECT_TRUE(s.Save());
    }
}

}  // namespace
}  // namespace bs
