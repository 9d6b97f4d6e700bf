#include "tests/fuzz/Entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/input/InputScript.h"

namespace bs::fuzz {
namespace fs = std::filesystem;
namespace {

void WriteFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A copy of the game's assets and a data folder of this process, with one world on them that
// lives across inputs (a world per input would drown the reading in set-up).
struct Scratch {
    fs::path base = fs::temp_directory_path() / ("bricksiege-fuzz-" + std::to_string(::getpid()));
    fs::path assets = base / "assets";
    std::unique_ptr<World> world;

    Scratch() {
        fs::remove_all(base);
        fs::create_directories(base / "data");
        fs::copy(fs::path(BS_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
        WorldConfig config;
        config.headless = true;
        config.assetsDir = assets;
        config.dataDir = base / "data";
        world = std::make_unique<World>(config);
    }
    ~Scratch() {
        world.reset();
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

void DataFile(std::string_view bytes) {
    Scratch& s = TheScratch();
    LogCapture quiet;
    // The validator reads an object file by its shape (a template's root or a scene's list), so
    // one check of the template covers both. A controller file it hands to the controller reader,
    // called here directly (the validator's scratch world is most of its cost).
    for (const char* folder : {"templates", "scenes", "animators"}) WriteFile(s.assets / folder / "fuzz.json", bytes);
    const bool clean = Assets::Validate(s.assets / "templates" / "fuzz.json", s.assets).empty();
    World& w = *s.world;
    w.assets.ClearCache();
    std::vector<AssetProblem> problems;
    if (const nlohmann::json* doc = w.assets.Load(s.assets / "animators" / "fuzz.json", problems)) {
        AnimatorController controller;
        AnimatorController::Parse(*doc, "fuzz", controller, problems);
    }
    w.LoadSceneNow("fuzz");
    // The limits on what a build takes on are checked when the file is read: a file that reads
    // cleanly gets its navmesh (or has no floor).
    if (clean && quiet.Contains("no navmesh for scene")) {
        std::fprintf(stderr, "data: a file validate passed had its navmesh refused\n");
        std::abort();
    }
    w.Instantiate("fuzz");
}

namespace {

// What a folder holds: each name with its type, and a regular file's bytes.
std::vector<std::pair<std::string, std::string>> Snapshot(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string what = std::to_string(static_cast<int>(fs::symlink_status(e.path()).type()));
        if (fs::is_regular_file(fs::symlink_status(e.path()))) {
            std::ifstream in(e.path(), std::ios::binary);
            what += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        files.emplace_back(e.path().filename().string(), what);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

void SettingsFile(std::string_view bytes) {
    Scratch& s = TheScratch();
    LogCapture quiet;
    fs::path dir = s.base / "settings";
    fs::path elsewhere = s.base / "elsewhere";
    for (const fs::path& d : {dir, elsewhere}) {
        fs::remove_all(d);
        fs::create_directories(d);
    }
    WriteFile(dir / "settings.json", bytes);
    {
        Settings settings;
        settings.Open(dir / "settings.json");
        (void)settings.GetInt("level", 1);
    }

    // The same bytes as someone else's file that settings.json links to, or (the whole input
    // "link:pipe", "link:folder" or "link:device") a link to what is no file at all. Whatever it
    // is, a store that opens and saves through the link leaves it as it was unless it was a
    // settings file; only the data folder may change.
    fs::remove(dir / "settings.json");
    const fs::path target = elsewhere / "target";
    if (bytes == "link:pipe") ::mkfifo(target.c_str(), 0644);
    else if (bytes == "link:folder") fs::create_directories(target);
    else if (bytes != "link:device") WriteFile(target, bytes);
    fs::create_symlink(bytes == "link:device" ? fs::path("/dev/zero") : target, dir / "settings.json");
    const auto before = Snapshot(elsewhere);
    const auto parsed = nlohmann::json::parse(bytes, nullptr, false);
    Settings settings;
    settings.Open(dir / "settings.json");
    settings.SetInt("level", 3);
    (void)settings.Save();
    if (!parsed.is_object() && Snapshot(elsewhere) != before) {
        std::fprintf(stderr, "settings: a save through a link changed a file outside the data folder\n");
        std::abort();
    }
    if (!fs::is_character_file("/dev/zero")) {
        std::fprintf(stderr, "settings: /dev/zero is no longer a device\n");
        std::abort();
    }
}

void InputScript(std::string_view bytes) {
    bs::InputScript script;
    std::string error;
    if (ParseInputScript(bytes, script, error)) (void)script.EndTime();
}

void CommandLine(std::string_view bytes) {
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= bytes.size() && args.size() < 64) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        args.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    std::string error;
    auto parsed = ParseCommandLine(args, error);
    if (!parsed) return;
    if (!parsed->input.empty()) {
        bs::InputScript script;
        if (!ParseInputScript(parsed->input, script, error)) return;
    }
    (void)MakeWorldConfig(*parsed, parsed->headless);
}

}  // namespace bs::fuzz
