#pragma once
// Data files: scenes and templates as JSON under assets/.
//
// A template file holds one root object: {"root": OBJECT}. A scene file holds a list of them:
// {"objects": [OBJECT, ...]}. An OBJECT is
//   {"name": "Tower", "id": "t1", "tag": "myTower", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (degrees) or [x, y, z, w], "scale": [x, y, z],
//    "components": [{"type": "Tower", "enabled": true, "ID": 3, "bricks": ["b1", "b2"]}],
//    "children": [OBJECT, ...]}
// or the placement of another template, with overrides:
//   {"template": "tower", "id": "t2", "name": "Tower 2", "position": [...],
//    "with": {"Tower.ID": 4, "brick3:active": false, "brick3:MeshRenderer.visible": false}}
// Keys of "with" are "[innerId:]Component.field" or "[innerId:]name|tag|active|position|
// rotation|scale"; without innerId they apply to the placed root. A field that refers to an
// object takes an id of the same file; objects inside a placed template are "placedId/innerId".
// Templates are found by name as templates/NAME.json, else levels/NAME.json; scenes as
// scenes/NAME.json. A name with a path in it is refused.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"

namespace bs {

class Component;
class SceneObject;
class World;
struct DataPlace;

/// Where a template copy goes: under `parent` (or the root), optionally at a world placement.
struct InstantiateOptions {
    SceneObject* parent = nullptr;
    std::optional<glm::vec3> position;
    std::optional<glm::quat> rotation;
    /// Where the template's name was read (a TemplateRef's), named by a "no template" line.
    const DataPlace* askedBy = nullptr;
};

/// Bounds on the work one data file can ask for, each checked before that work is done, so that
/// a hostile or broken file gets one line instead of running the game out of memory or time.
/// They are far above what the shipped files use (docs/levels.md, "Limits").
struct AssetLimits {
    /// Children of one object, and objects in a scene's list (the shipped files use 18).
    static constexpr size_t kChildren = 1000;
    /// Components of one object (the shipped files use 7).
    static constexpr size_t kComponents = 64;
    /// Deepest chain of objects, counting each child and each placed template's root as one
    /// level (the shipped files use 11).
    static constexpr int kDepth = 32;
    /// Objects and components one build of a file makes, the templates it places included (a
    /// level makes about 1,070 objects and 1,030 components).
    static constexpr size_t kObjects = 50000;
    static constexpr size_t kComponentsPerBuild = 100000;
    /// Values read into components' fields in one build, each list item counted (a level reads
    /// about 5,000).
    static constexpr size_t kFieldValues = 1000000;
    /// Problems one build reports: past them one more line says the rest was not read (every
    /// placement of a broken template repeats its problems).
    static constexpr size_t kProblems = 1000;
};

/// One problem in a data file: "file: /json/pointer: problem".
struct AssetProblem {
    std::string file;
    std::string pointer;
    std::string problem;
    std::string ToString() const { return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + problem; }
};

class Assets {
public:
    explicit Assets(World& world);
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    void SetRoot(std::filesystem::path root) {
        root_ = std::move(root);
        ForgetFound();
    }
    const std::filesystem::path& root() const { return root_; }

    /// The file a template or scene name maps to, or nothing.
    std::optional<std::filesystem::path> FindTemplate(std::string_view name) const;
    static std::optional<std::filesystem::path> FindTemplateUnder(const std::filesystem::path& root,
                                                                  std::string_view name);
    std::optional<std::filesystem::path> FindScene(std::string_view name) const;
    bool TemplateExists(std::string_view name) const { return FindTemplateFile(name) != nullptr; }
    /// The file FOLDER/NAME.json under the root, when NAME is a plain name and the file exists.
    std::optional<std::filesystem::path> FindDataFile(std::string_view folder, std::string_view name) const;
    /// Whether FindDataFile finds the file (its path is not copied out).
    bool DataFileExists(std::string_view folder, std::string_view name) const {
        return FindDataFilePath(folder, name) != nullptr;
    }

    /// Parsed JSON of a file; nullptr with problems on error. Each file is parsed once per
    /// process (see SharedFileCache.h); this world keeps what it got until ClearCache.
    const nlohmann::json* Load(const std::filesystem::path& file, std::vector<AssetProblem>& problems);

    /// Copies a template into the world; the copy's creation and enable steps run here. A file
    /// is read into a plan of what to make once per process: every copy, the first included, is
    /// made from it (in any world that finds the same files). A copy that fails half-way leaves
    /// nothing in the world.
    SceneObject* Instantiate(std::string_view name, const InstantiateOptions& options,
                             std::vector<AssetProblem>& problems);
    /// Makes a scene's objects; false with problems, and then none of them are kept (every field
    /// is read before any is made for good, so no creation step has run). Scenes are made from
    /// their plan too.
    bool BuildScene(std::string_view name, std::vector<AssetProblem>& problems);

    /// Checks a file (scene, template or animation controller) without keeping anything:
    /// builds it into a scratch world and reports every problem found. A check that runs out of
    /// memory throws std::bad_alloc, with nothing of it left, for the caller to say so once.
    static std::vector<AssetProblem> Validate(const std::filesystem::path& file, const std::filesystem::path& root);
    /// The object files under `root` that place the template `file` (a file of templates/ or
    /// levels/), directly or through other templates: a change to a template can break them.
    /// Empty for any other file.
    static std::vector<std::filesystem::path> FilesPlacing(const std::filesystem::path& file,
                                                           const std::filesystem::path& root);
    /// Every data file under the root.
    std::vector<std::filesystem::path> AllFiles() const;

    /// A checker for the files of one folder under the root that are not object files
    /// (animation controllers): given the parsed file, it appends its problems.
    using FileChecker = void (*)(const nlohmann::json& file, const std::string& displayName,
                                 std::vector<AssetProblem>& problems);
    static void RegisterFolderChecker(const std::string& folder, FileChecker checker);
    /// A check of what a whole build made, once every field is read and before any creation
    /// step runs (in a load and in `validate` alike): what only the objects together tell, such
    /// as the work the navmesh would take on. Given the components made, in file order, it
    /// returns the index of the one to blame and the problem, or nothing.
    using BuildChecker = std::optional<std::pair<size_t, std::string>> (*)(const std::vector<const Component*>& made);
    static void RegisterBuildChecker(BuildChecker checker);

    /// Forgets the files this world got, here and in the shared cache (tests that rewrite
    /// files): the next Load reads them again. Other worlds keep the copies they hold.
    void ClearCache();

    /// Path of `file` relative to the root's parent, as error lines show it ("assets/levels/1.json").
    /// The text stays valid until SetRoot or ClearCache.
    const std::string& DisplayName(const std::filesystem::path& file) const;

    /// What a build of a file makes, read from the file (known only inside Assets.cpp).
    struct BuildPlan;
    /// How many plans this world's builds read from their files; the others they were handed
    /// by the process.
    int plansRead() const { return plansRead_; }

private:
    friend class AssetBuilder;
    friend class PlanBuilder;
    /// Forgets the templates, data files and display names found by name (not the parsed files).
    void ForgetFound();
    // A template this world has found by name, and what it got of the file once it built it.
    struct TemplateFile {
        std::filesystem::path file;
        const nlohmann::json* doc = nullptr;  // set by the first build of it
        // Its plan, once this world has found every file the plan relies on.
        std::shared_ptr<const BuildPlan> plan;
    };
    TemplateFile* FindTemplateFile(std::string_view name) const;
    const std::filesystem::path* FindDataFilePath(std::string_view folder, std::string_view name) const;
    /// The shared plan of `file` (parsed as `doc`), when this world finds what it relies on.
    std::shared_ptr<const BuildPlan> PlanFor(const std::filesystem::path& file, const nlohmann::json& doc);
    /// Whether this world finds every file the plan relies on as they were when it was read.
    bool Accepts(const BuildPlan& plan);
    /// Shares a plan that read and built without a problem with every world of the process.
    static void Share(const std::filesystem::path& file, std::shared_ptr<const BuildPlan> plan);
    /// The parsed file as this world holds it (after Load), or nullptr.
    std::shared_ptr<const nlohmann::json> Held(const std::filesystem::path& file) const;

    World& world_;
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> cache_;
    // DisplayName by path: working it out resolves links on the disk, and every template placed
    // (each soldier spawned) asks for its file's.
    mutable std::map<std::string, std::string, std::less<>> displayNames_;
    // Files found by name (templates by name, other data files by "folder/name"): every template
    // placed and every soldier's animator would look on the disk again. Like the parsed files,
    // a world keeps what it found until ClearCache; a name not found is looked for every time.
    mutable std::map<std::string, TemplateFile, std::less<>> templates_;
    mutable std::map<std::string, std::filesystem::path, std::less<>> dataFiles_;
    // The lists of builds not under way, kept with the room they grew to (see Assets.cpp).
    struct BuildScratch;
    std::vector<std::unique_ptr<BuildScratch>> spareScratch_;
    int plansRead_ = 0;
};

}  // namespace bs
