// `bricksiege validate` and the data reader's limits: every problem a load would meet is printed
// once as "file: /pointer: problem", and hostile files (a number beyond a double, nesting
// thousands deep, a floor a billion metres wide, a named pipe or a device in place of a file)
// give such a line instead of a crash or a hang, in the validator and in a game run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/Validate.h"
#include "match/GameNames.h"
#include "match/Level.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {

// Stands for a file whose check needs more memory than there is: asked whether it needs its
// field, it gets none.
class HungryForMemory : public Component {
public:
    int size = 0;
    static bool Needs(const HungryForMemory&) { throw std::bad_alloc(); }
    // Required takes the predicate itself, so checking a file that uses this component runs Needs,
    // and the bad_alloc rises from the middle of the check as a real shortage would.
    static void Describe(TypeBuilder<HungryForMemory>& t) { t.Field("size", &HungryForMemory::size).Required(&Needs); }
};
BS_REGISTER_COMPONENT(HungryForMemory)

namespace {

namespace fs = std::filesystem;

// A count of zero or less gives an empty string. DeepList builds on this: a depth of 2 gives
// "[[]]".
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A value nested `depth` lists deep.
std::string DeepList(int depth) { return Repeat("[", depth) + Repeat("]", depth); }

// `depth` objects, each the only child of the one before.
std::string DeepChildren(int depth) {
    // The innermost "{}" keeps the last "children" list from being empty, so a depth of 2 holds
    // three objects: {"name": "n", "children": [{"name": "n", "children": [{}]}]}.
    return Repeat(R"({"name": "n", "children": [)", depth) + "{}" + Repeat("]}", depth);
}

// Takes over the stream: it is closed here, which also deletes a tmpfile, so the caller must not
// use it again. The rewind is needed because writing left the position at the end. `c` is an int
// so that EOF stays distinct from a 0xFF byte.
std::string ReadAll(std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// Only text ended by a newline counts as a line: "a\nb\n" gives {"a", "b"}, an empty text gives no
// lines, and a tail without its newline is left out.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Counts whole-line matches, not substrings. The cast makes the result comparable with a plain int
// in EXPECT_EQ without mixing signs.
int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

using Files = std::vector<std::pair<std::string, std::string>>;

// Each test writes files below `root` and then calls Check, which runs the validator in this
// process and hands back its exit code and both output streams as lines. gtest builds a new
// fixture, and so a new folder, for each test, but the cases looped over inside one test share it
// and have to clear `root` themselves.
class ValidateTest : public ::testing::Test {
protected:
    struct Run {
        int rc = 0;
        std::vector<std::string> out, err;
    };

    // An asset folder named "assets", so that lines read "assets/templates/...".
    test::TempDir dir;
    // Must stay declared after `dir`: members are initialised in declaration order, and this one
    // reads dir's path.
    fs::path root = dir.path() / "assets";

    // File names are relative to the asset folder. Files written earlier and not named here stay
    // in place, which lets a test lay its changes over a base set.
    void Write(const Files& files) {
        for (auto& [file, text] : files) dir.Write("assets/" + file, text);
    }
    // `files` are relative to `root` and passed on as full paths; an empty list has the whole
    // folder checked. `at` replaces only the asset folder given to the validator, not the folder
    // the file paths are built from.
    Run Check(const std::vector<std::string>& files = {}, const fs::path& at = {}) {
        std::vector<std::string> paths;
        for (auto& f : files) paths.push_back((root / f).string());
        // Separate temporary streams keep problems (out) apart from failures of the validator
        // itself (err), so tests can assert that one of them stayed empty.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Run r;
        r.rc = ValidateAssets(at.empty() ? root : at, paths, out, err);
        r.out = Lines(ReadAll(out));
        r.err = Lines(ReadAll(err));
        return r;
    }
};

// Every case must fail, every printed line must have the "file: /pointer: problem" shape, and at
// least one line must match the wanted start and end. Further lines are allowed, since one hostile
// value may cause more than one problem.
TEST_F(ValidateTest, HostileFilesGiveOneLineNamingFileAndPointer) {
    // A chain of templates, three objects deep each, nests past the builder's 32 levels in t10
    // while no single file nests deeply.
    Files chain;
    // t0 to t10 each place the next template and t11 ends the chain. Each file adds three levels:
    // its root, a child, and the grandchild that places the next file. The root of t10 is thus
    // level 10 * 3 + 1 = 31, its child 32, and its placing object 33, the first past the limit;
    // hence the expected pointer /root/children/0/children/0 in t10.
    for (int i = 0; i < 12; ++i)
        chain.emplace_back("templates/t" + std::to_string(i) + ".json",
                           i == 11 ? R"({"root": {}})"
                                   : R"({"root": {"children": [{"children": [{"template": "t)" + std::to_string(i + 1) +
                                         R"("}]}]}})");
    // The wanted line is split in two so that a long pointer or a computed cell count between the
    // parts need not be spelled out; an empty suffix accepts whatever follows the prefix. Columns
    // count from 1 and point at the number's first character. Pointers use JSON Pointer escapes,
    // so the key "a/b" reads "a~1b". A floor's reach is half its width when it is centred on the
    // origin: a scale of 1e9 gives 5e+08 m.
    struct Case {
        const char* name;
        Files files;
        std::string checked;
        std::string linePrefix, lineSuffix;
    } cases[] = {
        {"a number beyond a double",
         {{"templates/t.json", R"({"root": {"name": "Far", "position": [0, 1e309, 0]}})"}},
         "templates/t.json",
         "assets/templates/t.json: /root/position/1: number 1e309 is out of range (line 1, column 42)",
         ""},
        {"a number beyond a double under a key with a slash",
         {{"templates/t.json", R"({"root": {"name": "x", "note": {"a/b": 1e309}}})"}},
         "templates/t.json",
         "assets/templates/t.json: /root/note/a~1b: number 1e309 is out of range (line 1, column 40)",
         ""},
        {"a number beyond a double in a controller",
         {{"animators/a.json", R"({"default": "idle", "states": {"idle": {"length": -1e999}}})"}},
         "animators/a.json",
         "assets/animators/a.json: /states/idle/length: number -1e999 is out of range (line 1, column 51)",
         ""},
        {"children nested 5,000 deep",
         {{"templates/t.json", R"({"root": )" + DeepChildren(5000) + "}"}},
         "templates/t.json",
         "assets/templates/t.json: /root/children/0/children/0/",
         "/children: nested deeper than 64 levels"},
        {"a with value nested 5,000 deep",
         {{"templates/box.json", R"({"root": {}})"},
          {"scenes/s.json", R"({"objects": [{"template": "box", "with": {"Tower.ID": )" + DeepList(5000) + "}}]}"}},
         "scenes/s.json",
         "assets/scenes/s.json: /objects/0/with/Tower.ID/0/0/",
         "/0: nested deeper than 64 levels"},
        // Sizes that make work: the navmesh is built over every floor and obstacle.
        {"a floor a billion metres wide",
         {{"levels/l.json", R"({"root": {"children": [{"name": "Meadow", "scale": [1e9, 1, 1e9],
             "components": [{"type": "BoxCollider", "walkable": true}]}]}})"}},
         "levels/l.json",
         "assets/levels/l.json: /root/children/0/components/0: a floor or obstacle reaching 5e+08 m from the origin "
         "on x; the navmesh takes them up to 128 m",
         ""},
        {"an obstacle placed a billion metres out",
         {{"templates/rock.json", R"({"root": {"components": [{"type": "BoxCollider", "navObstacle": true}]}})"},
          {"levels/l.json", R"({"root": {"children": [{"template": "rock", "position": [0, 0, 1e9]}]}})"}},
         "levels/l.json",
         "assets/templates/rock.json: /root/components/0: a floor or obstacle reaching 1e+09 m from the origin on z",
         ""},
        {"floors stacked over the same ground past the cells a build covers",
         {{"templates/slab.json", R"({"root": {"scale": [200, 1, 200],
             "components": [{"type": "BoxCollider", "walkable": true}]}})"},
          {"levels/l.json", R"({"root": {"children": [{"template": "slab"}, {"template": "slab", "position": [0, 5, 0]},
             {"template": "slab", "position": [0, 10, 0]}]}})"}},
         "levels/l.json",
         "assets/templates/slab.json: /root/components/0: floors and obstacles covering ",
         " navmesh cells between them; the limit is 8388608"},
        // What a worker's steps need from its file.
        {"a worker sending soldiers out without a soldier template",
         {{"levels/l.json", R"({"root": {"children": [{"name": "pad", "id": "pad"},
             {"name": "Worker", "components": [{"type": "BladeTrail"},
               {"type": "AIManager", "midMan": "Player", "spawnPointMelee": "pad"}]}]}})"}},
         "levels/l.json",
         "assets/levels/l.json: /root/children/1/components/1: AIManager needs \"meleeCreep\"",
         ""},
        {"an older worker without its soldier template",
         {{"templates/w.json", R"({"root": {"components": [{"type": "AIYedek", "midMan": "Green"}]}})"},
          {"scenes/s.json", R"({"objects": [{"template": "w", "with": {"AIYedek.midMan": "Yellow"}}]})"}},
         "templates/w.json",
         "assets/templates/w.json: /root/components/0: AIYedek needs \"cornerMan\" (here, or in the \"with\" of a "
         "file that places this one)",
         ""},
        {"placed templates nested past the object limit",
         chain,
         "templates/t0.json",
         "assets/templates/t10.json: /root/children/0/children/0: objects nested deeper than 32 levels "
         "(children and placed templates)",
         ""},
    };
    // A path without spaces ending in .json, a pointer that starts with a slash, then some text. A
    // bare "/" is accepted as the pointer, for problems with the file as a whole.
    const std::regex shape(R"(^\S+\.json: /\S*: .+$)");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases reuse names such as templates/t.json and levels/l.json, so leftovers of the case
        // before could add problems of their own. On the first pass the folder does not exist yet,
        // which remove_all accepts.
        fs::remove_all(root);
        Write(c.files);
        Run r = Check({c.checked});
        EXPECT_EQ(r.rc, 1);
        bool found = false;
        for (auto& line : r.out) {
            // Lines are cut to 300 characters in messages, because a pointer into deeply nested
            // data is long.
            EXPECT_TRUE(std::regex_match(line, shape)) << line.substr(0, 300);
            found = found || (line.starts_with(c.linePrefix) && line.ends_with(c.lineSuffix));
        }
        EXPECT_TRUE(found) << "wanted " << c.linePrefix << "..." << c.lineSuffix << "\ngot "
                           << (r.out.empty() ? "nothing" : r.out[0].substr(0, 300));
    }
}

// Unlike the hostile cases, the output here is pinned completely. Several cases name only
// templates/box.json and still expect lines for levels/yard.json: checking a template also checks
// the files that place it, since a change in the template can break their overrides.
TEST_F(ValidateTest, ChecksWhatALoadNeedsAndPrintsEachProblemOnce) {
    // A yard that places a box twice and overrides the box's lid; the box plays a controller.
    auto box = [](const std::string& controller, bool lid = true) {
        // Builds the box template around a controller name. With `lid` false the Lid child stays
        // but loses its id, and that id is what the yard's "lid:active" override looks up.
        return R"({"root": {"name": "Box", "components": [{"type": "Animator", "controller": ")" + controller +
               R"("}], "children": [{"name": "Lid")" + (lid ? R"(, "id": "lid")" : "") + "}]}}";
    };
    // Three files, which is the count in the clean case's "3 files, no problems". The yard places
    // the box twice, so a problem inside the box is met several times in a full check and must
    // still be printed once.
    const Files base = {
        {"animators/ok.json", R"({"default": "idle", "states": {"idle": {"length": 1}}})"},
        {"templates/box.json", box("ok")},
        {"levels/yard.json", R"({"root": {"name": "Yard", "children": [
            {"template": "box", "with": {"lid:active": false}},
            {"template": "box", "position": [2, 0, 0]}]}})"},
    };
    const std::string noController = ": /root/components/0/controller: no animation controller ";
    struct Case {
        const char* name;
        Files changes;
        std::vector<std::string> checked;  // empty: every file
        std::vector<std::string> lines;    // each printed exactly once; none when clean
    } cases[] = {
        {"the clean set", {}, {}, {}},
        {"an unknown controller", {{"templates/box.json", box("nosuch")}}, {},
         {"assets/templates/box.json" + noController + "\"nosuch\" (animators/NAME.json)"}},
        {"a controller named \".\"", {{"templates/box.json", box(".")}}, {},
         {"assets/templates/box.json" + noController + "\".\" (animators/NAME.json)"}},
        {"a controller named with a path", {{"templates/box.json", box("a/b")}}, {},
         {"assets/templates/box.json" + noController + "\"a/b\" (animators/NAME.json)"}},
        {"an unknown controller set from a placing file",
         {{"levels/yard.json", R"({"root": {"children": [{"template": "box", "with": {"Animator.controller": "x"}}]}})"}},
         {"levels/yard.json"},
         {"assets/levels/yard.json: /root/children/0/with/Animator.controller: no animation controller \"x\" "
          "(animators/NAME.json)"}},
        {"a template that drops an id its placing file overrides", {{"templates/box.json", box("ok", false)}},
         {"templates/box.json"},
         {"assets/levels/yard.json: /root/children/0/with/lid:active: the template has no object with id \"lid\""}},
        {"a template that no longer builds", {{"templates/box.json", R"({"root": []})"}}, {"templates/box.json"},
         {"assets/templates/box.json: /root: expected an object, got array",
          "assets/levels/yard.json: /root/children/0/template: template \"box\" cannot be built",
          "assets/levels/yard.json: /root/children/1/template: template \"box\" cannot be built"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        Write(base);
        // Has to follow the base set, because each change replaces a base file of the same name.
        Write(c.changes);
        Run r = Check(c.checked);
        std::string all;
        for (auto& line : r.out) all += line + "\n";
        if (c.lines.empty()) {
            EXPECT_EQ(r.rc, 0) << all;
            EXPECT_EQ(r.out, std::vector<std::string>{"3 files, no problems"});
            continue;
        }
        EXPECT_EQ(r.rc, 1);
        // The total together with the count of one per line pins the whole output without fixing
        // its order: with as many lines as wanted, and each wanted line there once, no other line
        // has room.
        EXPECT_EQ(r.out.size(), c.lines.size()) << all;
        for (auto& line : c.lines) EXPECT_EQ(Count(r.out, line), 1) << "wanted once: " << line << "\ngot:\n" << all;
    }
}

// A data file that is not a regular file, or too large to read, is a problem with its own line,
// found without waiting on a pipe or reading a device: a load would refuse it the same way.
TEST_F(ValidateTest, FilesThatCannotBeReadAsDataAreProblems) {
    // `arrange` puts something named 2.json into the levels folder, and `says` is the only line
    // the validator may print for it. The function returns void because ASSERT_EQ, used for the
    // pipe, can only return from a void function.
    struct Case {
        const char* name;
        std::function<void(const fs::path& levels)> arrange;
        std::string says;
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "2.json").c_str(), 0644), 0); },
         "assets/levels/2.json: /: cannot be read: not a regular file (a named pipe)"},
        {"a folder", [](const fs::path& d) { fs::create_directories(d / "2.json"); },
         "assets/levels/2.json: /: cannot be read: not a regular file (a directory)"},
        {"a link to a device", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "2.json"); },
         "assets/levels/2.json: /: cannot be read: not a regular file (a device)"},
        {"a file past the size cap",
         [](const fs::path& d) {
             std::ofstream out(d / "2.json");
             // The note alone is as long as the cap, and the JSON around it adds 22 bytes. The
             // text is otherwise well formed, so size is the only thing to object to. The stream's
             // destructor flushes the file before the check starts.
             out << R"({"root": {"note": ")" << std::string(kMaxDataFileBytes, 'x') << R"("}})";
         },
         "assets/levels/2.json: /: cannot be read: larger than " + std::to_string(kMaxDataFileBytes) + " bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        // Creates the levels folder that `arrange` needs, with a sound file in it that must add no
        // line of its own.
        Write({{"levels/1.json", R"({"root": {}})"}});
        c.arrange(root / "levels");
        // Once by scanning the folder and once by naming the file: the scan must report an entry
        // that is not a regular file rather than pass over it.
        for (const std::vector<std::string>& files : {std::vector<std::string>{}, {"levels/2.json"}}) {
            Run r = Check(files);
            EXPECT_EQ(r.rc, 1);
            EXPECT_EQ(r.out, std::vector<std::string>{c.says});
        }
    }
}

TEST_F(ValidateTest, RunningOutOfMemoryIsOneLineAndAFailure) {
    // The component leaves out "size", so the check has to ask Needs, which throws.
    Write({{"templates/t.json", R"({"root": {"components": [{"type": "HungryForMemory"}]}})"}});
    Run r = Check({"templates/t.json"});
    EXPECT_EQ(r.rc, 1);
    // Running out of memory is no finding about the file, so it goes to the error stream and
    // nothing is printed as a problem.
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, std::vector<std::string>{"bricksiege: validate: out of memory while checking " +
                                              (root / "templates" / "t.json").string()});
}

TEST_F(ValidateTest, AMissingAssetFolderFailsWithOneLine) {
    // Whether or not files are named, the missing folder is reported once, with no further line
    // for the named file.
    for (const std::vector<std::string>& files : {std::vector<std::string>{}, {"templates/box.json"}}) {
        Run r = Check(files, dir.path() / "nonexistent");
        EXPECT_EQ(r.rc, 1);
        EXPECT_TRUE(r.out.empty());
        // An ASSERT, because the next check indexes the first line.
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_NE(r.err[0].find("no asset folder at " + (dir.path() / "nonexistent").string()), std::string::npos)
            << r.err[0];
    }
}

// The game's own data, with one file made hostile: a broken level falls back to level 1 with its
// line logged; a broken game scene fails the load with its line.
TEST(HostileGameData, ALevelThatCannotBeReadFallsBackToLevelOne) {
    // `inserted` carries its own trailing comma, as the file's existing members follow it. The
    // expected column comes from that position: in {"note": 1e309, the brace is column 1 and the
    // number starts at column 10. `logged` is only the end of a line, which leaves open what the
    // log puts before it.
    struct Case {
        const char* name;
        std::string file;
        std::string inserted;  // goes first in the file's top object
        std::string logged;    // a line ending with this
        bool sceneLoads;
        std::pair<std::string, std::string> replaced = {};  // and the first of these texts becomes the second
    } cases[] = {
        {"a number beyond a double in level 2", "levels/2.json", R"("note": 1e309, )",
         "levels/2.json: /note: number 1e309 is out of range (line 1, column 10)", true},
        {"level 2 nested 5,000 deep", "levels/2.json", R"("note": )" + DeepList(5000) + ", ",
         "/0: nested deeper than 64 levels", true},
        {"a number beyond a double in the game scene", "scenes/1.json", R"("note": 1e309, )",
         "scenes/1.json: /note: number 1e309 is out of range (line 1, column 10)", false},
        {"a floor a billion metres wide in level 2", "levels/2.json", "",
         "/components/0: a floor or obstacle reaching 5e+08 m from the origin on x; the navmesh takes them up to 128 m",
         true, {"\"scale\": [38, 1, 22]", "\"scale\": [1e9, 1, 1e9]"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld w(true);
        // The damage is done to a copy in this world's own folder, so neither the source assets
        // nor the next case sees it. Without overwrite_existing, a file already present there
        // would make the copy throw.
        fs::copy(fs::path(BS_SOURCE_DIR) / "assets", w.assets.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::ifstream in(w.assets.path() / c.file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text to replace must occur in the shipped file: if it does not, find gives npos and
        // replace throws std::out_of_range. A change to level 2's floor scale therefore needs the
        // same change in the case above.
        if (!c.replaced.first.empty()) text.replace(text.find(c.replaced.first), c.replaced.first.size(), c.replaced.second);
        // Rebuilds the file from just after its first brace, so the inserted member is the first
        // one the reader meets.
        w.assets.Write(c.file, "{" + c.inserted + text.substr(text.find('{') + 1));
        w->settings.SetInt(names::kLevelKey, 2);

        // Capturing has to begin before the load, since that is when the problems are logged.
        LogCapture log;
        EXPECT_EQ(w->LoadSceneNow("1"), c.sceneLoads);
        bool logged = false;
        for (auto& line : log.lines) logged = logged || line.ends_with(c.logged);
        EXPECT_TRUE(logged) << "wanted a line ending " << c.logged.substr(0, 200);
        // When the scene itself fails to load there is no level to look at, so the fallback checks
        // below apply only to the broken level files.
        if (!c.sceneLoads) continue;
        EXPECT_TRUE(log.Contains("level 2 cannot be built; playing level 1"));
        Level* level = w->FindFirst<Level>();
        ASSERT_NE(level, nullptr) << "level 1 plays";
        EXPECT_EQ(level->gameObject().name, "Level 1");
    }
}

}  // namespace
}  // namespace bs
