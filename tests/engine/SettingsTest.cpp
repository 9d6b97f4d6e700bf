// The settings store: values survive a restart exactly, saves are atomic, and what is found on
// disk is never lost: a bad file is set aside (or, when it cannot be, never saved over), and a
// failed save says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files in the folder besides the ones a case made: temp files must never be left behind.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.json"}) << "no temp file left";
}

// A store in memory stands in for the file of a data folder that would be thrown away: each
// world on it starts with what the last save left, as after a restart, and nothing reaches the
// data folder (neither the settings nor the analytics log).
TEST(SettingsTest, AStoreInMemoryCarriesSavesFromWorldToWorldAndWritesNothing) {
    test::TempDir dir;
    WorldConfig config;
    config.dataDir = dir.path();
    config.assetsDir = fs::path(BS_SOURCE_DIR) / "assets";
    config.settingsMemory = std::make_shared<SettingsMemory>();
    {
        World w(config);
        EXPECT_TRUE(w.settings.file().empty());
        EXPECT_EQ(w.settings.GetInt("level", 1), 1);
        w.settings.SetInt("level", 2);
        ASSERT_TRUE(w.settings.Save());
        w.settings.SetInt("unsaved", 5);
        w.LoadSceneNow("1");
        for (int i = 0; i < 10; ++i) w.Frame(test::kFrame);
        w.Quit();
    }
    {
        World w(config);
        EXPECT_EQ(w.settings.GetInt("level", 1), 2);
        EXPECT_FALSE(w.settings.HasKey("unsaved")) << "only what was saved carries over";
        w.settings.DeleteAll();
        ASSERT_TRUE(w.settings.Save());
    }
    World w(config);
    EXPECT_FALSE(w.settings.HasKey("level"));
    EXPECT_FALSE(w.settings.saveFailed());
    EXPECT_TRUE(Names(dir.path()).empty()) << "the data folder stays untouched";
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
    s.beforeRename = [](const fs::path&) { return false; };
    LogCapture log;
    EXPECT_FALSE(s.Save()) << "a failed save is reported, not passed off as success";
    EXPECT_TRUE(s.saveFailed());
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.json"}) << "no temp file left";

    Settings reread;
    reread.Open(file);
    EXPECT_EQ(reread.GetInt("level", 0), 1);
}

// What a store finds on disk at Open, and what becomes of it: the values in play, the one log
// line, what is kept aside, and whether the save at quit may write the file.
TEST(SettingsTest, WhatIsFoundOnDiskIsNeverLost) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        const char* text;             // settings.json's contents; nullptr: see `arrange`
        std::function<void(const fs::path& dir)> arrange;  // extra set-up before Open
        bool refuseSetAside;          // moving a bad file aside fails
        int level;                    // "level" after Open (1: the default)
        bool hasSocial;               // "social.fail" kept
        const char* logs;             // the one line says this
        std::vector<std::pair<const char*, const char*>> kept;  // files with their contents after Open
        bool saves;                   // the save at quit writes settings.json
    };
    const char* good = "{\"level\": 2, \"social.fail\": 1}";
    std::vector<Case> cases = {
        {"a good file", good, nullptr, false, 2, true, nullptr, {}, true},
        {"truncated", "{\"level\": ", nullptr, false, 1, false, "is not a settings file; kept as",
         {{"settings.json.corrupt", "{\"level\": "}}, true},
        {"not an object", "[1, 2, 3]", nullptr, false, 1, false, "using defaults",
         {{"settings.json.corrupt", "[1, 2, 3]"}}, true},
        {"one bad key keeps the rest", "{\"level\":2,\"social.fail\":\"yes\"}", nullptr, false, 2, false,
         "dropped \"social.fail\"", {{"settings.json.corrupt", "{\"level\":2,\"social.fail\":\"yes\"}"}}, true},
        {"a number out of range", "{\"level\": 1e99, \"social.fail\": 1}", nullptr, false, 1, true,
         "dropped \"level\"", {{"settings.json.corrupt", "{\"level\": 1e99, \"social.fail\": 1}"}}, true},
        {"an integer that wraps round as a signed one", "{\"level\": 18446744073709551615, \"social.fail\": 1}",
         nullptr, false, 1, true, "dropped \"level\"",
         {{"settings.json.corrupt", "{\"level\": 18446744073709551615, \"social.fail\": 1}"}}, true},
        {"older bad copies are kept", "junk", [](const fs::path& d) {
             std::ofstream(d / "settings.json.corrupt") << "first";
             std::ofstream(d / "settings.json.corrupt.2") << "second";
         }, false, 1, false, "kept as",
         {{"settings.json.corrupt", "first"}, {"settings.json.corrupt.2", "second"}, {"settings.json.corrupt.3", "junk"}},
         true},
        {"a bad file that cannot be set aside", "junk", nullptr, true, 1, false,
         "cannot be set aside", {{"settings.json", "junk"}}, false},
        {"a bad key in a file that cannot be set aside", "{\"level\":2,\"social.fail\":[]}", nullptr, true, 2,
         false, "will not be saved over", {{"settings.json", "{\"level\":2,\"social.fail\":[]}"}}, false},
        {"a folder where the file should be", nullptr,
         [](const fs::path& d) { fs::create_directories(d / "settings.json" / "inside"); }, false, 1, false,
         "cannot be read", {}, false},
    };
    if (!root) {
        // Permissions do not stop root, so this row runs only for other users.
        cases.push_back({"a file without read permission", good,
                         [](const fs::path& d) { fs::permissions(d / "settings.json", fs::perms::none); }, false, 1,
                         false, "leaving it untouched", {}, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir.path() / "settings.json";
        if (c.text) std::ofstream(file) << c.text;
        if (c.arrange) c.arrange(dir.path());
        LogCapture log;
        Settings s;
        if (c.refuseSetAside) s.beforeSetAside = [](const fs::path&) { return false; };
        s.Open(file);
        EXPECT_EQ(s.GetInt("level", 1), c.level);
        EXPECT_EQ(s.HasKey("social.fail"), c.hasSocial);
        if (c.logs) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(c.logs), std::string::npos) << log.lines[0];
            EXPECT_EQ(log.lines[0].find("kept as") != std::string::npos, !c.refuseSetAside && c.kept.size() > 0)
                << "says \"kept as\" only when it was: " << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
        for (auto& [name, text] : c.kept) EXPECT_EQ(ReadFile(dir.path() / name), text) << name;

        s.SetInt("level", 5);
        EXPECT_EQ(s.Save(), c.saves);
        EXPECT_EQ(s.saveFailed(), !c.saves);
        if (c.saves) {
            Settings reread;
            reread.Open(file);
            EXPECT_EQ(reread.GetInt("level", 1), 5);
            EXPECT_EQ(reread.HasKey("social.fail"), c.hasSocial) << "a dropped key stays dropped";
        } else {
            EXPECT_TRUE(log.Contains("cannot save settings")) << "a refused save says so";
            for (auto& [name, text] : c.kept) EXPECT_EQ(ReadFile(dir.path() / name), text) << "untouched";
            if (c.text && !c.refuseSetAside) {
                fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(ReadFile(file), c.text) << "untouched";
            }
        }
    }
}

// A save that cannot be written fails, says so, and leaves the old file and no temp file.
TEST(SettingsTest, ASaveThatCannotBeWrittenFailsAndSaysSo) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> arrange;  // returns the settings file
        std::function<void()> during;                          // in force while saving
        std::function<void()> after;
    };
    const std::vector<Case> cases = {
        {"a data folder that is a file",
         [](const fs::path& d) {
             std::ofstream(d / "data") << "x";
             return d / "data" / "settings.json";
         },
         nullptr, nullptr},
        {"a full disk",
         [](const fs::path& d) {
             std::ofstream(d / "settings.json") << "{\"level\": 1}";
             return d / "settings.json";
         },
         // A file size limit stands in for a full disk: the write fails part way, as there.
         [] {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{4, RLIM_INFINITY};
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
         },
         [] {
             rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = c.arrange(dir.path());
        const auto before = Names(dir.path());
        Settings s;
        s.Open(file);
        s.SetInt("level", 2);
        LogCapture log;
        if (c.during) c.during();
        const bool saved = s.Save();
        if (c.after) c.after();
        EXPECT_FALSE(saved);
        EXPECT_TRUE(s.saveFailed());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("cannot save settings to " + file.string()), std::string::npos) << log.lines[0];
        EXPECT_EQ(Names(dir.path()), before) << "no temp file left";
    }
}

TEST(SettingsTest, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a link to a file not yet made" : "a link to a file");
        test::TempDir dir;
        fs::create_directories(dir.path() / "real");
        const auto target = dir.path() / "real" / "store.json";
        if (!dangling) std::ofstream(target) << "{\"level\": 1}";
        const auto link = dir.path() / "settings.json";
        fs::create_symlink("real/store.json", link);

        Settings s;
        s.Open(link);
        s.SetInt("level", 2);
        ASSERT_TRUE(s.Save());
        EXPECT_TRUE(fs::is_symlink(link));
        Settings reread;
        reread.Open(target);
        EXPECT_EQ(reread.GetInt("level", 0), 2);
        EXPECT_EQ(Names(dir.path() / "real"), std::vector<std::string>{"store.json"});
    }
}

// Worlds on threads save at once, to one data folder or to their own: no save may land in
// another's temp file or lose its rename.
TEST(SettingsTest, StoresSavingAtOnceNeverCollide) {
    test::TempDir dir;
    constexpr int kStores = 8;
    constexpr int kSaves = 40;
    std::vector<int> failures(kStores, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kStores; ++t) {
        threads.emplace_back([&, t] {
            Settings s;
            // Half share one file, half have their own folders.
            s.Open(t % 2 ? dir.path() / "shared" / "settings.json"
                         : dir.path() / ("own" + std::to_string(t)) / "settings.json");
            for (int i = 0; i < kSaves; ++i) {
                s.SetInt("level", t * 1000 + i);
                if (!s.Save()) ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kStores; ++t) EXPECT_EQ(failures[t], 0) << "store " << t;
    Settings shared;
    shared.Open(dir.path() / "shared" / "settings.json");
    EXPECT_EQ(shared.GetInt("level", 0) % 1000, kSaves - 1) << "a whole file from one of the stores";
    EXPECT_EQ(Names(dir.path() / "shared"), std::vector<std::string>{"settings.json"});
}

// What settings.json names may be no settings file at all, or someone else's file through a
// link: it is left exactly as it is (nothing is renamed or written outside the data folder, a
// pipe does not hold the game), the game plays on defaults with one line, and a copy of what was
// read is kept in the data folder.
TEST(SettingsTest, OnlyRegularFilesInTheDataFolderAreTouched) {
    struct Case {
        const char* name;
        // Makes what settings.json is or names: in the data folder `data`, or in `elsewhere`.
        std::function<void(const fs::path& data, const fs::path& elsewhere)> arrange;
        const char* logs;
        const char* copy;  // settings.json.corrupt in the data folder holds this (nullptr: none)
        bool saves;
        int level = 1;
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& d, const fs::path&) { ASSERT_EQ(::mkfifo((d / "settings.json").c_str(), 0644), 0); },
         "cannot be read (not a regular file (a named pipe)); playing on defaults and leaving it untouched", nullptr,
         false},
        {"a link to a named pipe",
         [](const fs::path& d, const fs::path& e) {
             ASSERT_EQ(::mkfifo((e / "pipe").c_str(), 0644), 0);
             fs::create_symlink(e / "pipe", d / "settings.json");
         },
         "not a regular file (a named pipe)", nullptr, false},
        {"a link to a folder",
         [](const fs::path& d, const fs::path& e) {
             fs::create_directories(e / "folder");
             fs::create_symlink(e / "folder", d / "settings.json");
         },
         "not a regular file (a directory)", nullptr, false},
        {"a file past the size cap",
         [](const fs::path& d, const fs::path&) {
             std::ofstream(d / "settings.json") << "{\"level\": 2, \"pad\": \"" << std::string(kMaxSettingsBytes, ' ') << "\"}";
         },
         "cannot be read (larger than 65536 bytes)", nullptr, false},
        {"a link to someone's notes",
         [](const fs::path& d, const fs::path& e) {
             std::ofstream(e / "notes.txt") << "buy milk";
             fs::create_symlink(e / "notes.txt", d / "settings.json");
         },
         "is not a settings file; kept as", "buy milk", false},
        {"a link to a settings file with a bad key",
         [](const fs::path& d, const fs::path& e) {
             std::ofstream(e / "store.json") << "{\"level\": 2, \"x\": []}";
             fs::create_symlink(e / "store.json", d / "settings.json");
         },
         "dropped \"x\"", "{\"level\": 2, \"x\": []}", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir data, elsewhere;
        c.arrange(data.path(), elsewhere.path());
        auto snapshot = [](const fs::path& dir) {
            std::vector<std::pair<std::string, std::string>> files;
            for (auto& e : fs::directory_iterator(dir)) {
                const auto type = fs::symlink_status(e.path()).type();
                files.emplace_back(e.path().filename().string(),
                                   type == fs::file_type::regular ? ReadFile(e.path()) : std::to_string(static_cast<int>(type)));
            }
            std::sort(files.begin(), files.end());
            return files;
        };
        const auto outside = snapshot(elsewhere.path());
        const auto linked = fs::is_symlink(data.path() / "settings.json");
        LogCapture log;
        Settings s;
        s.Open(data.path() / "settings.json");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.logs), std::string::npos) << log.lines[0];
        EXPECT_EQ(s.GetInt("level", 1), c.level);
        if (c.copy) EXPECT_EQ(ReadFile(data.path() / "settings.json.corrupt"), c.copy);
        else EXPECT_FALSE(fs::exists(data.path() / "settings.json.corrupt"));
        s.SetInt("level", 5);
        EXPECT_EQ(s.Save(), c.saves);
        if (!c.saves) {
            EXPECT_EQ(fs::is_symlink(data.path() / "settings.json"), linked) << "the link itself stays";
            EXPECT_EQ(snapshot(elsewhere.path()), outside) << "nothing outside the data folder changed";
        } else {
            Settings reread;
            reread.Open(data.path() / "settings.json");
            EXPECT_EQ(reread.GetInt("level", 1), 5) << "written through the link as before";
            EXPECT_TRUE(fs::is_symlink(data.path() / "settings.json"));
        }
    }
}

// A save killed between its temp file and the rename leaves the temp file; the next start
// removes it. Only regular files of the store's own temp name in its own folder go, and never
// one a save under way holds.
TEST(SettingsTest, TempFilesOfAKilledSaveAreRemovedAtTheNextStart) {
    test::TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    std::ofstream(file) << "{\"level\": 2}";
    for (const char* left : {"settings.json.tmp-Ab3xY9", "settings.json.tmp-000000"})
        std::ofstream(dir.path() / left) << "{\"lev";
    for (const char* kept : {"settings.json.tmp-short", "other.json.tmp-Ab3xY9", "settings.json.tmp-Ab3xY9z"})
        std::ofstream(dir.path() / kept) << "not ours";
    fs::create_directories(dir.path() / "settings.json.tmp-folder");
    fs::create_symlink(file, dir.path() / "settings.json.tmp-linked");
    // A save under way in another run holds its temp file locked.
    std::ofstream(dir.path() / "settings.json.tmp-Busy01") << "{\"level\"";
    const int busy = ::open((dir.path() / "settings.json.tmp-Busy01").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    Settings s;
    s.Open(file);
    ::close(busy);
    EXPECT_EQ(s.GetInt("level", 1), 2);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"other.json.tmp-Ab3xY9", "settings.json",
                                                           "settings.json.tmp-Ab3xY9z", "settings.json.tmp-Busy01",
                                                           "settings.json.tmp-folder", "settings.json.tmp-linked",
                                                           "settings.json.tmp-short"}));
}

}  // namespace
}  // namespace bs
