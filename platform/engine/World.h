#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/ObjectTable.h"
#include "platform/engine/PassList.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Subsystem.h"
#include "platform/engine/Time.h"

namespace bs {

struct Backends;

struct WorldConfig {
    /// No window, no renderer; input comes from a script or from tests.
    bool headless = true;
    /// Where the settings file and analytics log live. Empty: the user's data directory.
    std::filesystem::path dataDir;
    /// False: the world keeps its settings in memory and writes no analytics log, touching no
    /// data directory (scratch worlds, such as the validator's).
    bool storage = true;
    /// When set, the settings live in this store instead of the data directory's file, and no
    /// analytics log is written: for rounds whose data folder would be thrown away (the
    /// simulator's, the bench's). A player's world never sets it, so its saves stay durable.
    std::shared_ptr<SettingsMemory> settingsMemory;
    /// Root of the data files (scenes/, levels/, templates/, animators/).
    std::filesystem::path assetsDir;
    uint32_t seed = 1;
    /// Window size (and screenshot size) in pixels.
    int width = 540, height = 960;
    /// Scripted input for headless runs and tests (see platform/input/InputScript.h); empty: none.
    std::string inputScript;
    /// Whether a world with a screen opens the audio device (screenshots do not).
    bool audioDevice = true;
    /// Starts with the sound switched off (--mute).
    bool muted = false;
    /// The renderer's quality level for the whole run (--quality): 0 low, 1 medium, 2 high, as in
    /// platform/render/Quality.h; -1 plays the level kept in the settings.
    int quality = -1;
    /// The library implementations this world uses (platform/engine/Backends.h); null: the
    /// build's registered ones. Tests point it at stand-ins; the table must outlive the world.
    const Backends* backends = nullptr;
};

/// The engine: one scene of objects, the frame loop, timed sequences, and the services.
class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldConfig& config() const { return config_; }

    // --- services
    Time time;
    Input input;
    Settings settings;
    Random random;
    Assets assets;

    /// The subsystem of type S, or nullptr when this world has none.
    template <class S>
    S* System() const {
        auto it = systemsByType_.find(std::type_index(typeid(S)));
        return it == systemsByType_.end() ? nullptr : static_cast<S*>(it->second);
    }
    /// Adds a service made outside the registry (an app's own input source: a pilot, a replay,
    /// a recorder). It takes part in every phase after the registered ones, in the order added.
    template <class S>
    S& AddSystem(std::unique_ptr<S> system) {
        S& s = *system;
        systemsByType_[std::type_index(typeid(S))] = &s;
        systems_.push_back(std::move(system));
        return s;
    }

    // --- objects
    /// A new empty object (at the root, or under `parent` keeping a zero local placement).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Queues destruction of the object and everything under it for the end of this frame, or
    /// after `delaySeconds` of scaled time.
    void Destroy(SceneObject& object, float delaySeconds = 0);
    /// Copies a stored template into the scene (at the root or under `parent`). The copy's
    /// creation and enable steps run before this returns. nullptr (and a log line) on failure.
    SceneObject* Instantiate(std::string_view templateName, SceneObject* parent = nullptr);
    /// Same, for a template named in a data file: a line for a missing one names where.
    SceneObject* Instantiate(const TemplateRef& ref, SceneObject* parent = nullptr);
    /// Same, placed at a world position and rotation (before its creation steps run).
    SceneObject* Instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);

    /// The first live component of kind T in the scene, in creation order (active or not).
    template <class T>
    T* FindFirst() const {
        FirstOfKind& f = FirstEntry(&AsKind<T>);
        if (f.stale) FindFirstAgain(f);
        return static_cast<T*>(f.foundAsKind);
    }
    /// Every active object with this tag, in creation order (appends to `out` after clearing).
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const {
        std::vector<SceneObject*> out;
        FindAllWithTag(tag, out);
        return out;
    }
    /// The objects carrying `tag` (not the untagged), active or not, in creation order: the list
    /// the tag searches read. It lives as long as the world and follows every tag change and
    /// destruction, so a search made many times a frame can keep it instead of finding the tag.
    const std::vector<SceneObject*>& TaggedObjects(std::string_view tag);
    /// The first object of this name at any depth (active or not), or nullptr.
    SceneObject* FindByName(std::string_view name) const;
    /// All live objects in creation order.
    const std::vector<SceneObject*>& objects() const { return objectsInOrder_; }

    // --- scenes
    /// Loads a scene at the end of this frame: the old scene's objects are destroyed and their
    /// sequences ended, then the new scene's objects are made.
    void LoadScene(std::string name);
    /// Loads a scene at once (start-up, tests). Returns false and logs when it cannot be read,
    /// or when it (or a step it ran) ran out of memory.
    bool LoadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    /// Number of scene loads so far (1 after the first).
    int sceneLoads() const { return sceneLoads_; }

    // --- the frame
    /// Runs one frame of `realDelta` seconds.
    void Frame(float realDelta);
    /// Calls every component's quit step and shuts the subsystems down. Call once at exit.
    void Quit();
    /// Ask the app to stop after this frame (Escape, window close).
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// True once a step or a load has run out of memory (it was logged as one line and the game
    /// played on without it): a run then ends with a failure.
    bool outOfMemory() const { return outOfMemory_; }
    void NoteOutOfMemory() { outOfMemory_ = true; }
    /// Stops the clocks while the app is in the background (scaled and fixed time stand still).
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    /// Runs the overlay-draw steps (called by the renderer inside its UI pass).
    void RunOverlay();

    Scheduler& scheduler() { return *scheduler_; }
    ObjectTable& objectTable() { return *table_; }

private:
    friend class SceneObject;
    friend class Component;
    friend class Assets;
    friend class AssetBuilder;

    void RunFirstFrames();
    void ApplyDestructions();
    void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out);
    void TearDown(std::vector<SceneObject*>& doomed);
    // Takes the torn-down objects out of the creation-order and tag lists.
    void Unlist(const std::vector<SceneObject*>& doomed);
    // The component as a T (as SceneObject::Get<T> casts it), or nullptr.
    template <class T>
    static void* AsKind(Component* c) {
        return dynamic_cast<T*>(c);
    }
    // What FindFirst<T> answers for one kind, kept as components are added and objects go:
    // components are asked for the first of a kind often (every soldier made asks for the match
    // manager) and the answer seldom changes. A component added to an object made before the
    // found one's becomes the answer if it is of the kind; the answer is searched for again only
    // once its object has left the scene.
    struct FirstOfKind {
        void* (*asKind)(Component*);  // the kind's cast; tells the kinds apart
        Component* found = nullptr;   // the first of the kind, or nullptr when there is none
        void* foundAsKind = nullptr;  // `found` cast to the kind
        bool stale = true;            // `found` has left (or was never looked for): search again
    };
    // The entry of the kind with this cast (a new, stale one the first time).
    FirstOfKind& FirstEntry(void* (*asKind)(Component*)) const;
    // Looks through the objects in creation order, and the components of each in order, for the
    // first of the entry's kind.
    void FindFirstAgain(FirstOfKind& f) const;
    void RegisterComponent(Component& c);
    void FinishCreation(Component& c);
    void UpdateRunnable(Component& c);
    void ClearScene();
    // Keeps the tag index: `object` changed its tag from `oldTag`.
    void Retag(SceneObject& object, std::string_view oldTag);

    WorldConfig config_;
    ObjectTable::Owner table_;
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<std::unique_ptr<Subsystem>> systems_;
    std::unordered_map<std::type_index, Subsystem*> systemsByType_;
    std::vector<SceneObject*> objectsInOrder_;
    // One entry per kind asked for with FindFirst, in the order first asked.
    mutable std::vector<FirstOfKind> firstOfKind_;
    // Objects by tag ("Untagged" left out), each list in creation order: tag searches read one
    // list instead of walking the scene.
    std::map<std::string, std::vector<SceneObject*>, std::less<>> tagged_;
    // Per-step dispatch lists, in creation order; destroyed components leave them at teardown.
    PassList<Component> physicsList_, frameList_, lateList_, overlayList_, quitList_;
    std::vector<Component*> pendingFirstFrame_;
    // Objects marked for teardown and still in objectsInOrder_; and the doomed objects' places
    // there (reused by every teardown).
    size_t markedListed_ = 0;
    std::vector<size_t> places_;
    std::vector<SceneObject*> destroyQueue_;
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    bool overlayRan_ = false;
    std::string pendingScene_;
    bool hasPendingScene_ = false;
    std::string sceneName_;
    int sceneLoads_ = 0;
    uint64_t nextSerial_ = 1;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    bool paused_ = false;
    bool quitDone_ = false;
    bool outOfMemory_ = false;
};

}  // namespace bs
