#include "platform/engine/Assets.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/SharedFileCache.h"
#include "platform/engine/World.h"

namespace bs {
namespace fs = std::filesystem;

namespace {

SharedFileCache<nlohmann::json>& SharedDocuments() {
    static SharedFileCache<nlohmann::json> documents;
    return documents;
}

// Display names by the folder they are relative to and the file, shared by the worlds of the
// process: working one out resolves links on the disk (a look at each folder of both paths), and
// every new world asks for those of the files it reads. Emptied with the other shared caches.
SharedMap<std::string, std::string>& DisplayNames() {
    static SharedMap<std::string, std::string> names;
    return names;
}

// Deepest chain of objects, counting each child and each placed template's root as one level
// (the shipped files use 11).
constexpr int kMaxObjectDepth = 32;

std::map<std::string, Assets::FileChecker>& FolderCheckers() {
    static std::map<std::string, Assets::FileChecker> checkers;
    return checkers;
}

std::vector<Assets::BuildChecker>& BuildCheckers() {
    static std::vector<Assets::BuildChecker> checkers;
    return checkers;
}

// Template and scene names are plain words: no paths, so a name read from outside (a saved level
// number, a command line) can never reach a file outside the asset folders.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' ')) return false;
    return true;
}

// The ids of one file: ids of objects inside placed templates appear as "placedId/innerId".
// The first object given an id keeps it. Those of a placed template are not copied in (a level
// would copy every brick of every tower of every base): "placedId/innerId" is looked for in the
// placed template's own scope. That is the same while no id given in this file has a "/" of its
// own; the first one that has makes the scope copy them all in, as they would have been.
struct Scope {
    const std::string* file = nullptr;  // the display name, held by Assets
    std::map<std::string, SceneObject*, std::less<>> ids;
    // Templates placed under an id, in the order placed; copied into `ids` once `flat`.
    std::vector<std::pair<std::string_view, const Scope*>> placed;
    bool flat = false;

    SceneObject* Find(std::string_view id) const {
        if (auto it = ids.find(id); it != ids.end()) return it->second;
        if (flat) return nullptr;
        const size_t slash = id.find('/');
        if (slash == std::string_view::npos) return nullptr;
        const std::string_view prefix = id.substr(0, slash), rest = id.substr(slash + 1);
        for (const auto& [placedId, inner] : placed)
            if (placedId == prefix)
                if (SceneObject* o = inner->Find(rest)) return o;
        return nullptr;
    }
    // Gives `id` to `o`; false when it was taken.
    bool Add(std::string_view id, SceneObject* o) {
        if (!flat && id.find('/') != std::string_view::npos) {
            flat = true;
            for (const auto& [placedId, inner] : placed) CopyIn(placedId, *inner);
        }
        return ids.emplace(id, o).second;
    }
    // The template placed as `id` built `inner`: its ids are this scope's "id/innerId".
    void AddPlaced(std::string_view id, const Scope& inner) {
        if (flat)
            CopyIn(id, inner);
        else
            placed.emplace_back(id, &inner);
    }

private:
    void CopyIn(std::string_view id, const Scope& inner) {
        std::string key(id);
        key += '/';
        inner.ForEach(key, [&](const std::string& k, SceneObject* o) { ids.emplace(k, o); });
    }
    // Every id of this scope, with `prefix` before it. Two templates placed under the same id may
    // both have an inner id: the first placed comes first, as it is the one that kept it.
    template <class Fn>
    void ForEach(std::string& prefix, Fn&& fn) const {
        const size_t size = prefix.size();
        for (const auto& [id, o] : ids) {
            prefix.resize(size);
            prefix += id;
            fn(prefix, o);
        }
        if (!flat) {
            for (const auto& [placedId, inner] : placed) {
                prefix.resize(size);
                ((prefix += placedId) += '/');
                inner->ForEach(prefix, fn);
            }
        }
        prefix.resize(size);
    }
};

// Where a value sits in its file, as one step of a chain back to the file's top ("/root" or
// "/objects/3"). A step is "/word", "/key" or "/index", or a word followed by a key or an index
// ("/children/2", "/with/Tower.ID"). The pointer's text is only put together for a problem.
struct PointerStep {
    int parent;              // the step before, or -1 at the top
    const char* word;        // or nullptr
    const std::string* key;  // an object key (escaped when shown), or nullptr
    long index;              // a list index, or -1
};

struct PendingField {
    Component* component;
    const FieldInfo* field;
    const Json* value;
    Scope* scope;
    int at;                  // the component's step (or the override's)
    const std::string* key;  // the field's key under it, or nullptr
};

// Whether `key` is `word`, compared at a length known here: a few loads and no library call.
template <size_t N>
bool IsWord(std::string_view key, const char (&word)[N]) {
    return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}

// The keys of one object, found in one pass over it.
struct ObjectKeys {
    const Json* name = nullptr;
    const Json* id = nullptr;
    const Json* tag = nullptr;
    const Json* active = nullptr;
    const Json* position = nullptr;
    const Json* rotation = nullptr;
    const Json* scale = nullptr;
    const Json* components = nullptr;
    const Json* children = nullptr;
    const Json* templateName = nullptr;
    const Json* with = nullptr;
    const Json* note = nullptr;

    // The slot of a key of an object, or nullptr for a key objects do not have.
    const Json** Slot(std::string_view key) {
        auto is = [&]<size_t N>(const char (&word)[N]) { return IsWord(key, word); };
        switch (key.size()) {
            case 2: return is("id") ? &id : nullptr;
            case 3: return is("tag") ? &tag : nullptr;
            case 4: return is("name") ? &name : is("with") ? &with : is("note") ? &note : nullptr;
            case 5: return is("scale") ? &scale : nullptr;
            case 6: return is("active") ? &active : nullptr;
            case 8:
                return is("position")   ? &position
                       : is("rotation") ? &rotation
                       : is("children") ? &children
                       : is("template") ? &templateName
                                        : nullptr;
            case 10: return is("components") ? &components : nullptr;
            default: return nullptr;
        }
    }
};

}  // namespace

// What a build of a file that went without a problem did to the world, in order: the objects
// it made (each under one made before it, or under the build's parent), what it set on them,
// the components it added and the fields it read into them. A later build of the same file
// takes the same steps with the same values, so the world ends the same, without looking
// through the file, its ids or the component and field names again. The steps are taken down by
// the first build of a file in the process that has none to follow, and shared, never changed,
// by every world that finds the same parsed files under the names placed (Assets::Accepts).
struct Assets::BuildPlan {
    enum class Kind : uint8_t { Object, Name, Tag, Active, Position, Rotation, Scale, Component, Enabled };
    struct Step {
        Kind kind;
        bool flag = false;  // Active, Enabled
        // The object's index in making order (Object: its parent's, -1 for the build's parent;
        // Enabled: the component's index).
        int target = -1;
        int text = -1;  // Name, Tag: into texts
        const TypeInfo* type = nullptr;  // Component
        Vec3 v{0};                       // Position, Scale
        Quat q{1, 0, 0, 0};              // Rotation
    };
    struct Field {
        int component;
        const FieldInfo* field;
        const Json* value;  // in one of the files below
        // Its references, in the order the field's reader asks for them: found[first, end).
        int first, end;
    };
    std::vector<Step> steps;
    std::vector<std::string> texts;
    std::vector<Field> fields;
    // Each reference a field asked for: the id and the index of the object it named.
    std::vector<std::pair<std::string, int>> found;
    int objects = 0;
    int components = 0;
    // What the build relied on: the file, the templates placed (by name, in this file or under
    // it), and the templates and data files that fields named.
    std::shared_ptr<const Json> doc;
    std::vector<std::pair<std::string, std::shared_ptr<const Json>>> templates;
    std::vector<std::string> templateNames;
    std::vector<std::pair<std::string, std::string>> dataFiles;
};

namespace {

// The steps of the builds of the process by file (the key Assets::Load uses). A file rewritten
// on disk parses to another document, which the steps of the old one do not match.
SharedMap<std::string, std::shared_ptr<const Assets::BuildPlan>>& Plans() {
    static SharedMap<std::string, std::shared_ptr<const Assets::BuildPlan>> plans;
    return plans;
}

}  // namespace

// The lists one build works in. The world keeps them between builds, with the room they grew
// to: a level reads thousands of fields, and a soldier is built every few seconds.
struct Assets::BuildScratch {
    std::vector<PointerStep> steps;
    std::vector<PendingField> pending;
    std::vector<Component*> components;
    std::vector<SceneObject*> objects;  // a build that follows a plan: the objects in making order
};

// A build taking down its steps as it goes (see BuildPlan).
struct PlanRecorder {
    Assets::BuildPlan plan;
    std::unordered_map<const SceneObject*, int> objects;
    std::unordered_map<const Component*, int> components;
    // Something could not be taken down: the build is not kept as steps.
    bool broken = false;

    using Kind = Assets::BuildPlan::Kind;
    Assets::BuildPlan::Step& Add(Kind kind, const SceneObject& o) {
        Assets::BuildPlan::Step& step = plan.steps.emplace_back();
        step.kind = kind;
        step.target = IndexOf(o);
        return step;
    }
    int IndexOf(const SceneObject& o) {
        auto it = objects.find(&o);
        if (it == objects.end()) {
            broken = true;
            return -1;
        }
        return it->second;
    }
    int IndexOf(const Component& c) {
        auto it = components.find(&c);
        if (it == components.end()) {
            broken = true;
            return -1;
        }
        return it->second;
    }
    void Made(const SceneObject& o, const SceneObject* parent) {
        Assets::BuildPlan::Step& step = plan.steps.emplace_back();
        step.kind = Kind::Object;
        auto it = parent ? objects.find(parent) : objects.end();
        step.target = it == objects.end() ? -1 : it->second;
        objects.emplace(&o, plan.objects++);
    }
    void Text(Kind kind, const SceneObject& o, const std::string& text) {
        Add(kind, o).text = static_cast<int>(plan.texts.size());
        plan.texts.push_back(text);
    }
    void Added(const Component& c, const SceneObject& o) {
        Add(Kind::Component, o).type = &c.type();
        components.emplace(&c, plan.components++);
    }
    void Enabled(const Component& c, bool enabled) {
        Assets::BuildPlan::Step& step = plan.steps.emplace_back();
        step.kind = Kind::Enabled;
        step.target = IndexOf(c);
        step.flag = enabled;
    }
    void Placed(const std::string& name, std::shared_ptr<const Json> doc) {
        for (auto& [placed, held] : plan.templates)
            if (placed == name) return;
        if (!doc) broken = true;
        plan.templates.emplace_back(name, std::move(doc));
    }
};

Assets::Assets(World& world) : world_(world) {}
Assets::~Assets() = default;

// One copy of a file's objects into the world: the objects and components are made first, then
// every field is read (so that references can point anywhere in the file), then the creation
// steps run.
class AssetBuilder {
public:
    AssetBuilder(Assets& assets, World& world, std::vector<AssetProblem>& problems)
        : assets_(assets), world_(world), problems_(problems), scratch_(TakeScratch(assets)),
          steps_(scratch_->steps), pending_(scratch_->pending), components_(scratch_->components) {}
    ~AssetBuilder() {
        steps_.clear();
        pending_.clear();
        components_.clear();
        assets_.spareScratch_.push_back(std::move(scratch_));
    }
    AssetBuilder(const AssetBuilder&) = delete;
    AssetBuilder& operator=(const AssetBuilder&) = delete;

    // Builds the object `j` found at the top of a file: "/root", or "/objects/INDEX".
    SceneObject* BuildTop(const Json& j, const char* word, long index, Scope& scope, SceneObject* parent) {
        return BuildObject(j, Step(-1, word, nullptr, index), scope, parent);
    }
    bool ReadFields();
    // A build of a template that other files may place and complete: when `placed` (asked at
    // most once, and only when a field is missing) says they do, the fields its components
    // need are left to them.
    void LeaveRequiredToPlacersIf(std::function<bool()> placed) { placed_ = std::move(placed); }
    void RunCreation() {
        for (Component* c : components_) world_.FinishCreation(*c);
    }
    // Removes everything made, without any step having run.
    void Discard() {
        std::vector<SceneObject*> doomed;
        for (SceneObject* root : roots_)
            if (root) world_.CollectSubtree(*root, doomed);
        world_.TearDown(doomed);
        roots_.clear();
    }
    void AddRoot(SceneObject* o) { roots_.push_back(o); }
    // Takes down the steps of this build in `recorder`.
    void Record(PlanRecorder& recorder) { rec_ = &recorder; }
    // Takes the steps of `plan` under `parent`: the objects and components are made and the
    // fields read as the build that took them down did. The first object made, or nullptr with a
    // problem (then nothing made is kept).
    SceneObject* Follow(const Assets::BuildPlan& plan, SceneObject* parent, const std::string& file);
    Scope& NewScope(const std::string& file) {
        Scope& scope = scopes_.emplace_back();
        scope.file = &file;
        return scope;
    }
    void Problem(const Scope& scope, std::string pointer, std::string text) {
        problems_.push_back({*scope.file, std::move(pointer), std::move(text)});
    }

private:
    int Step(int parent, const char* word, const std::string* key, long index) {
        steps_.push_back(PointerStep{parent, word, key, index});
        return static_cast<int>(steps_.size() - 1);
    }
    // The JSON pointer of a step ("" for none).
    std::string Pointer(int at) const {
        if (at < 0) return "";
        const PointerStep& s = steps_[static_cast<size_t>(at)];
        std::string out = Pointer(s.parent);
        if (s.word) (out += '/') += s.word;
        if (s.key) (out += '/') += PointerToken(*s.key);
        if (s.index >= 0) (out += '/') += std::to_string(s.index);
        return out;
    }
    SceneObject* BuildObject(const Json& j, int at, Scope& scope, SceneObject* parent);
    // Runs the build checkers over what was made and looks for the fields each component
    // needs (FieldInfo::required), with every field read.
    bool CheckComponents();
    SceneObject* PlaceTemplate(const ObjectKeys& keys, int at, Scope& scope, SceneObject* parent);
    // Reads the "components" list of an object, or the extra components of a placed template's
    // root (their references resolve in the placing file).
    void AddComponents(const Json* list, int at, Scope& scope, SceneObject& o);
    // Problems name the key under `at`, or `at` itself when `keyInPointer` is false (an override).
    bool ApplyPlacement(const ObjectKeys& keys, int at, Scope& scope, SceneObject& o, bool keyInPointer);
    void ApplyOverride(const std::string& key, const Json& value, int at, Scope& outer, Scope& inner,
                       SceneObject& root);

    // A spare set of lists of the world's, or a new one (a build inside another's creation
    // steps takes its own).
    static std::unique_ptr<Assets::BuildScratch> TakeScratch(Assets& assets) {
        if (assets.spareScratch_.empty()) return std::make_unique<Assets::BuildScratch>();
        std::unique_ptr<Assets::BuildScratch> s = std::move(assets.spareScratch_.back());
        assets.spareScratch_.pop_back();
        return s;
    }

    Assets& assets_;
    World& world_;
    std::vector<AssetProblem>& problems_;
    std::unique_ptr<Assets::BuildScratch> scratch_;
    std::vector<PointerStep>& steps_;
    std::vector<PendingField>& pending_;
    std::vector<Component*>& components_;
    std::deque<Scope> scopes_;
    std::vector<SceneObject*> roots_;
    std::vector<std::string_view> templateStack_;
    // Objects being built, outermost first, through children and placed templates alike.
    int depth_ = 0;
    PlanRecorder* rec_ = nullptr;
    // Each component read from a file, with where it is written: its checks name it.
    struct Written {
        Component* component;
        Scope* scope;
        int at;
    };
    std::vector<Written> written_;
    std::function<bool()> placed_;
};

namespace {

// What every reader of a build asks the world's assets: whether a named template or data file
// is there.
class AssetsContext : public ReadContext {
public:
    explicit AssetsContext(Assets& assets) : assets_(assets) {}
    bool TemplateExists(const std::string& name) override { return assets_.TemplateExists(name); }
    bool DataFileExists(std::string_view folder, std::string_view name) override {
        return assets_.DataFileExists(folder, name);
    }

protected:
    // The answer for an id the file does not hold.
    static SceneObject* NoObject(const std::string& id, std::string& error) {
        error = "no object with id \"" + id + "\" in this file";
        return nullptr;
    }

private:
    Assets& assets_;
};

class ScopeContext : public AssetsContext {
public:
    ScopeContext(Assets& assets, Scope& scope) : AssetsContext(assets), scope_(scope) {}
    SceneObject* ResolveObject(const std::string& id, std::string& error) override {
        SceneObject* o = scope_.Find(id);
        return o ? o : NoObject(id, error);
    }

private:
    Scope& scope_;
};

// Reads as ScopeContext does, taking down what the reader found.
class RecordingContext : public ReadContext {
public:
    RecordingContext(Assets& assets, Scope& scope, PlanRecorder& rec) : inner_(assets, scope), rec_(rec) {}
    SceneObject* ResolveObject(const std::string& id, std::string& error) override {
        SceneObject* o = inner_.ResolveObject(id, error);
        if (o) rec_.plan.found.emplace_back(id, rec_.IndexOf(*o));
        return o;
    }
    bool TemplateExists(const std::string& name) override {
        const bool found = inner_.TemplateExists(name);
        if (found) rec_.plan.templateNames.push_back(name);
        return found;
    }
    bool DataFileExists(std::string_view folder, std::string_view name) override {
        const bool found = inner_.DataFileExists(folder, name);
        if (found) rec_.plan.dataFiles.emplace_back(folder, name);
        return found;
    }

private:
    ScopeContext inner_;
    PlanRecorder& rec_;
};

// Reads a plan's fields: each reference finds the object the first build found for it (the
// reader asks for the same ids in the same order, as it reads the same values).
class PlanContext : public AssetsContext {
public:
    PlanContext(Assets& assets, const Assets::BuildPlan& plan, const std::vector<SceneObject*>& objects)
        : AssetsContext(assets), plan_(plan), objects_(objects) {}
    void Start(const Assets::BuildPlan::Field& f) {
        next_ = f.first;
        end_ = f.end;
    }
    SceneObject* ResolveObject(const std::string& id, std::string& error) override {
        if (next_ < end_ && plan_.found[static_cast<size_t>(next_)].first == id)
            return objects_[static_cast<size_t>(plan_.found[static_cast<size_t>(next_++)].second)];
        return NoObject(id, error);
    }

private:
    const Assets::BuildPlan& plan_;
    const std::vector<SceneObject*>& objects_;
    int next_ = 0, end_ = 0;
};

const Json::object_t& Members(const Json& j) { return j.get_ref<const Json::object_t&>(); }

}  // namespace

bool AssetBuilder::ApplyPlacement(const ObjectKeys& keys, int at, Scope& scope, SceneObject& o, bool keyInPointer) {
    ScopeContext ctx(assets_, scope);
    bool ok = true;
    // Reads one placement key if present; true when it was there and valid.
    auto read = [&](const char* key, const Json* j, auto& value) {
        if (!j) return false;
        if (auto e = FieldCodec<std::decay_t<decltype(value)>>::Read(*j, value, ctx)) {
            Problem(scope, keyInPointer ? Pointer(at) + "/" + key : Pointer(at), *e);
            ok = false;
            return false;
        }
        return true;
    };
    using Kind = Assets::BuildPlan::Kind;
    std::string text;
    if (read("name", keys.name, text)) {
        o.name = text;
        if (rec_) rec_->Text(Kind::Name, o, text);
    }
    if (read("tag", keys.tag, text)) {
        o.SetTag(text);
        if (rec_) rec_->Text(Kind::Tag, o, text);
    }
    bool active = true;
    if (read("active", keys.active, active)) {
        o.SetActive(active);
        if (rec_) rec_->Add(Kind::Active, o).flag = active;
    }
    Vec3 v;
    if (read("position", keys.position, v)) {
        o.SetLocalPosition(v);
        if (rec_) rec_->Add(Kind::Position, o).v = v;
    }
    Quat q;
    if (read("rotation", keys.rotation, q)) {
        o.SetLocalRotation(q);
        if (rec_) rec_->Add(Kind::Rotation, o).q = q;
    }
    if (read("scale", keys.scale, v)) {
        o.SetLocalScale(v);
        if (rec_) rec_->Add(Kind::Scale, o).v = v;
    }
    return ok;
}

SceneObject* AssetBuilder::BuildObject(const Json& j, int at, Scope& scope, SceneObject* parent) {
    // Building recurses; a bound keeps a hostile file from running the stack out.
    if (depth_ >= kMaxObjectDepth) {
        Problem(scope, Pointer(at), "objects nested deeper than " + std::to_string(kMaxObjectDepth) +
                                        " levels (children and placed templates)");
        return nullptr;
    }
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(++d) {}
        ~Nest() { --depth; }
    } nest(depth_);
    if (!j.is_object()) {
        Problem(scope, Pointer(at), std::string("expected an object, got ") + j.type_name());
        return nullptr;
    }
    ObjectKeys keys;
    for (const auto& [key, value] : Members(j)) {
        if (const Json** slot = keys.Slot(key))
            *slot = &value;
        else
            Problem(scope, Pointer(at) + "/" + PointerToken(key), "unknown key \"" + key + "\"");
    }
    if (keys.templateName) return PlaceTemplate(keys, at, scope, parent);
    if (keys.with) Problem(scope, Pointer(at) + "/with", "\"with\" goes with \"template\"");

    SceneObject& o = world_.CreateObject("Object", parent);
    if (rec_) rec_->Made(o, parent);
    if (!parent) AddRoot(&o);
    ApplyPlacement(keys, at, scope, o, true);

    if (const Json* id = keys.id) {
        if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
            Problem(scope, Pointer(at) + "/id", "expected a non-empty text");
        } else if (!scope.Add(id->get_ref<const std::string&>(), &o)) {
            Problem(scope, Pointer(at) + "/id", "id \"" + id->get_ref<const std::string&>() + "\" is used twice");
        }
    }

    AddComponents(keys.components, at, scope, o);

    if (const Json* children = keys.children) {
        if (!children->is_array()) {
            Problem(scope, Pointer(at) + "/children", "expected a list");
        } else {
            for (size_t i = 0; i < children->size(); ++i)
                BuildObject((*children)[i], Step(at, "children", nullptr, static_cast<long>(i)), scope, &o);
        }
    }
    return &o;
}

void AssetBuilder::AddComponents(const Json* list, int at, Scope& scope, SceneObject& o) {
    if (!list) return;
    if (!list->is_array()) {
        Problem(scope, Pointer(at) + "/components", "expected a list");
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& cj = (*list)[i];
        const int cat = Step(at, "components", nullptr, static_cast<long>(i));
        const Json* typeJson = nullptr;
        if (cj.is_object())
            if (auto it = Members(cj).find(std::string_view("type")); it != Members(cj).end()) typeJson = &it->second;
        if (!typeJson || !typeJson->is_string()) {
            Problem(scope, Pointer(cat), "a component needs a \"type\"");
            continue;
        }
        const std::string& typeName = typeJson->get_ref<const std::string&>();
        const TypeInfo* type = TypeInfo::Find(typeName);
        if (!type || !type->create) {
            Problem(scope, Pointer(cat) + "/type", "unknown component \"" + typeName + "\"");
            continue;
        }
        Component& c = o.AddComponent(*type, false);
        components_.push_back(&c);
        written_.push_back({&c, &scope, cat});
        if (rec_) rec_->Added(c, o);
        for (const auto& [key, value] : Members(cj)) {
            if (IsWord(key, "type") || IsWord(key, "note")) continue;
            if (IsWord(key, "enabled")) {
                if (!value.is_boolean()) {
                    Problem(scope, Pointer(cat) + "/enabled", "expected bool");
                } else {
                    c.enabled_ = value.get<bool>();
                    if (rec_) rec_->Enabled(c, c.enabled_);
                }
                continue;
            }
            const FieldInfo* f = type->FindField(key);
            if (!f) {
                Problem(scope, Pointer(cat) + "/" + PointerToken(key), typeName + " has no field \"" + key + "\"");
                continue;
            }
            pending_.push_back({&c, f, &value, &scope, cat, &key});
        }
    }
}

SceneObject* AssetBuilder::PlaceTemplate(const ObjectKeys& keys, int at, Scope& scope, SceneObject* parent) {
    const Json& nameJson = *keys.templateName;
    if (!nameJson.is_string()) {
        Problem(scope, Pointer(at) + "/template", "expected a template name");
        return nullptr;
    }
    const std::string& name = nameJson.get_ref<const std::string&>();
    Assets::TemplateFile* file = assets_.FindTemplateFile(name);
    if (!file) {
        Problem(scope, Pointer(at) + "/template", "no template named \"" + name + "\"");
        return nullptr;
    }
    if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end()) {
        Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" places itself");
        return nullptr;
    }
    if (!file->doc) {
        std::vector<AssetProblem> loadProblems;
        file->doc = assets_.Load(file->file, loadProblems);
        if (!file->doc) {
            problems_.insert(problems_.end(), loadProblems.begin(), loadProblems.end());
            Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" cannot be read");
            return nullptr;
        }
    }
    const Json* doc = file->doc;
    if (!file->displayName) file->displayName = &assets_.DisplayName(file->file);
    if (rec_) rec_->Placed(name, assets_.Held(file->file));
    Scope& inner = NewScope(*file->displayName);
    if (!doc->is_object() || !doc->contains("root")) {
        Problem(inner, "", "a template file holds {\"root\": object}");
        Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" cannot be built");
        return nullptr;
    }
    templateStack_.push_back(name);
    SceneObject* o = BuildTop((*doc)["root"], "root", -1, inner, parent);
    templateStack_.pop_back();
    if (!o) {
        // The template's own lines say why; this one says which placement it breaks.
        Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" cannot be built");
        return nullptr;
    }
    ApplyPlacement(keys, at, scope, *o, true);

    if (const Json* idJson = keys.id) {
        if (!idJson->is_string() || idJson->get_ref<const std::string&>().empty()) {
            Problem(scope, Pointer(at) + "/id", "expected a non-empty text");
        } else {
            const std::string& id = idJson->get_ref<const std::string&>();
            if (!scope.Add(id, o)) Problem(scope, Pointer(at) + "/id", "id \"" + id + "\" is used twice");
            scope.AddPlaced(id, inner);
        }
    }
    AddComponents(keys.components, at, scope, *o);
    if (const Json* with = keys.with) {
        if (!with->is_object()) {
            Problem(scope, Pointer(at) + "/with", "expected an object of overrides");
        } else {
            for (const auto& [key, value] : Members(*with))
                ApplyOverride(key, value, Step(at, "with", &key, -1), scope, inner, *o);
        }
    }
    return o;
}

void AssetBuilder::ApplyOverride(const std::string& key, const Json& value, int at, Scope& outer, Scope& inner,
                                 SceneObject& root) {
    SceneObject* target = &root;
    std::string_view rest = key;
    if (auto colon = key.find(':'); colon != std::string::npos) {
        std::string_view innerId = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
        target = inner.Find(innerId);
        if (!target) {
            Problem(outer, Pointer(at), "the template has no object with id \"" + std::string(innerId) + "\"");
            return;
        }
    }
    auto dot = rest.find('.');
    if (dot == std::string_view::npos) {
        ObjectKeys one;
        const Json** slot = one.Slot(rest);
        const bool placement = slot == &one.name || slot == &one.tag || slot == &one.active ||
                               slot == &one.position || slot == &one.rotation || slot == &one.scale;
        if (!placement) {
            Problem(outer, Pointer(at), "cannot override \"" + std::string(rest) +
                                            "\" (name, tag, active, position, rotation, scale or Component.field)");
            return;
        }
        *slot = &value;
        ApplyPlacement(one, at, outer, *target, false);
        return;
    }
    std::string_view typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
    const TypeInfo* type = TypeInfo::Find(typeName);
    if (!type) {
        Problem(outer, Pointer(at), "unknown component \"" + std::string(typeName) + "\"");
        return;
    }
    Component* c = nullptr;
    for (auto& comp : target->components())
        if (&comp->type() == type) {
            c = comp.get();
            break;
        }
    if (!c) {
        Problem(outer, Pointer(at), "object \"" + target->name + "\" has no " + std::string(typeName));
        return;
    }
    if (fieldName == "enabled") {
        if (!value.is_boolean()) {
            Problem(outer, Pointer(at), "expected bool");
        } else {
            c->enabled_ = value.get<bool>();
            if (rec_) rec_->Enabled(*c, c->enabled_);
        }
        return;
    }
    const FieldInfo* f = type->FindField(fieldName);
    if (!f) {
        Problem(outer, Pointer(at), std::string(typeName) + " has no field \"" + std::string(fieldName) + "\"");
        return;
    }
    // Read with the outer file's ids: an override may point anywhere in the placing file.
    pending_.push_back({c, f, &value, &outer, at, nullptr});
}

bool AssetBuilder::ReadFields() {
    bool ok = true;
    for (auto& p : pending_) {
        ReadResult e;
        try {
            if (rec_) {
                RecordingContext ctx(assets_, *p.scope, *rec_);
                const int first = static_cast<int>(rec_->plan.found.size());
                e = p.field->read(*p.component, *p.value, ctx);
                rec_->plan.fields.push_back({rec_->IndexOf(*p.component), p.field, p.value, first,
                                             static_cast<int>(rec_->plan.found.size())});
            } else {
                ScopeContext ctx(assets_, *p.scope);
                e = p.field->read(*p.component, *p.value, ctx);
            }
        } catch (const std::exception& ex) {
            e = std::string(ex.what());
        }
        if (!e) continue;
        ok = false;
        std::string pointer = Pointer(p.at), text = *e;
        if (p.key) pointer += "/" + PointerToken(*p.key);
        // Errors inside lists come back as "/3: problem".
        while (text.starts_with("/")) {
            auto sep = text.find(": ");
            if (sep == std::string::npos) break;
            pointer += text.substr(0, sep);
            text = text.substr(sep + 2);
        }
        Problem(*p.scope, pointer, text);
    }
    // A field read badly leaves its default, which the checks would only report again.
    if (ok) ok = CheckComponents();
    pending_.clear();
    written_.clear();
    return ok;
}

bool AssetBuilder::CheckComponents() {
    // The fields given a value (not null), by component.
    std::vector<std::pair<const Component*, const FieldInfo*>> given;
    given.reserve(pending_.size());
    for (const PendingField& p : pending_)
        if (!p.value->is_null()) given.emplace_back(p.component, p.field);
    std::sort(given.begin(), given.end());
    bool ok = true;
    if (!BuildCheckers().empty()) {
        std::vector<const Component*> made;
        made.reserve(written_.size());
        for (const Written& w : written_) made.push_back(w.component);
        for (Assets::BuildChecker check : BuildCheckers())
            if (auto blame = check(made)) {
                const Written& w = written_[blame->first];
                Problem(*w.scope, Pointer(w.at), blame->second);
                ok = false;
            }
    }
    for (const Written& w : written_) {
        const TypeInfo& type = w.component->type();
        // A component switched off in its file does not run, so needs none of its fields.
        if (!w.component->enabled()) continue;
        for (const FieldInfo& f : type.fields) {
            if (!f.required || !f.required(*w.component)) continue;
            if (std::binary_search(given.begin(), given.end(), std::make_pair(static_cast<const Component*>(w.component), &f)))
                continue;
            if (placed_) {
                const bool leftToPlacers = placed_();
                placed_ = [leftToPlacers] { return leftToPlacers; };
                if (leftToPlacers) return ok;
            }
            Problem(*w.scope, Pointer(w.at), type.name + " needs \"" + f.name + "\" (here, or in the \"with\" of a file that places this one)");
            ok = false;
        }
    }
    return ok;
}

SceneObject* AssetBuilder::Follow(const Assets::BuildPlan& plan, SceneObject* parent, const std::string& file) {
    using Kind = Assets::BuildPlan::Kind;
    std::vector<SceneObject*>& objects = scratch_->objects;
    objects.clear();
    objects.reserve(static_cast<size_t>(plan.objects));
    components_.reserve(static_cast<size_t>(plan.components));
    for (const Assets::BuildPlan::Step& step : plan.steps) {
        switch (step.kind) {
            case Kind::Object: {
                SceneObject* under = step.target < 0 ? parent : objects[static_cast<size_t>(step.target)];
                SceneObject& o = world_.CreateObject("Object", under);
                if (!under) AddRoot(&o);
                objects.push_back(&o);
                break;
            }
            case Kind::Name: objects[static_cast<size_t>(step.target)]->name = plan.texts[static_cast<size_t>(step.text)]; break;
            case Kind::Tag: objects[static_cast<size_t>(step.target)]->SetTag(plan.texts[static_cast<size_t>(step.text)]); break;
            case Kind::Active: objects[static_cast<size_t>(step.target)]->SetActive(step.flag); break;
            case Kind::Position: objects[static_cast<size_t>(step.target)]->SetLocalPosition(step.v); break;
            case Kind::Rotation: objects[static_cast<size_t>(step.target)]->SetLocalRotation(step.q); break;
            case Kind::Scale: objects[static_cast<size_t>(step.target)]->SetLocalScale(step.v); break;
            case Kind::Component:
                components_.push_back(&objects[static_cast<size_t>(step.target)]->AddComponent(*step.type, false));
                break;
            case Kind::Enabled: components_[static_cast<size_t>(step.target)]->enabled_ = step.flag; break;
        }
    }
    PlanContext ctx(assets_, plan, objects);
    for (const Assets::BuildPlan::Field& f : plan.fields) {
        ctx.Start(f);
        ReadResult e;
        try {
            e = f.field->read(*components_[static_cast<size_t>(f.component)], *f.value, ctx);
        } catch (const std::exception& ex) {
            e = std::string(ex.what());
        }
        if (e) {
            // Only a file changed under the world's feet gets here: the steps were taken once
            // with no problem.
            problems_.push_back({file, "", *e});
            if (parent && !objects.empty()) AddRoot(objects.front());
            Discard();
            return nullptr;
        }
    }
    return objects.empty() ? nullptr : objects.front();
}

// --- Assets ----------------------------------------------------------------------------------

void Assets::RegisterFolderChecker(const std::string& folder, FileChecker checker) { FolderCheckers()[folder] = checker; }

void Assets::RegisterBuildChecker(BuildChecker checker) { BuildCheckers().push_back(checker); }

std::optional<fs::path> Assets::FindTemplate(std::string_view name) const {
    if (const TemplateFile* t = FindTemplateFile(name)) return t->file;
    return std::nullopt;
}

Assets::TemplateFile* Assets::FindTemplateFile(std::string_view name) const {
    if (auto it = templates_.find(name); it != templates_.end()) return &it->second;
    auto file = FindTemplateUnder(root_, name);
    if (!file) return nullptr;
    return &templates_.emplace(std::string(name), TemplateFile{std::move(*file), nullptr, nullptr, nullptr}).first->second;
}

std::optional<fs::path> Assets::FindTemplateUnder(const fs::path& root, std::string_view name) {
    if (!IsPlainName(name)) return std::nullopt;
    for (const char* folder : {"templates", "levels"}) {
        fs::path p = root / folder / (std::string(name) + ".json");
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<fs::path> Assets::FindScene(std::string_view name) const { return FindDataFile("scenes", name); }

std::optional<fs::path> Assets::FindDataFile(std::string_view folder, std::string_view name) const {
    if (const fs::path* p = FindDataFilePath(folder, name)) return *p;
    return std::nullopt;
}

const fs::path* Assets::FindDataFilePath(std::string_view folder, std::string_view name) const {
    if (!IsPlainName(name)) return nullptr;
    std::string key;
    key.reserve(folder.size() + 1 + name.size());
    ((key += folder) += '/') += name;
    if (auto it = dataFiles_.find(key); it != dataFiles_.end()) return &it->second;
    fs::path p = root_ / folder / (std::string(name) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return nullptr;
    return &dataFiles_.emplace(std::move(key), std::move(p)).first->second;
}

const std::string& Assets::DisplayName(const fs::path& file) const {
    if (auto it = displayNames_.find(file.native()); it != displayNames_.end()) return it->second;
    const fs::path base = root_.parent_path();
    std::string key = base.native();
    (key += '\0') += file.native();
    std::string name;
    if (!DisplayNames().Find(key, name)) {
        std::error_code ec;
        fs::path rel = fs::relative(file, base, ec);
        name = ec || rel.empty() || rel.native().starts_with("..") ? file.string() : rel.string();
        DisplayNames().Put(std::move(key), name);
    }
    return displayNames_.emplace(file.native(), std::move(name)).first->second;
}

void Assets::ForgetFound() {
    displayNames_.clear();
    templates_.clear();
    dataFiles_.clear();
}

void Assets::ClearCache() {
    ForgetFound();
    for (auto& [key, doc] : cache_) {
        SharedDocuments().Drop(key);
        Plans().Drop(key);
    }
    cache_.clear();
}

std::shared_ptr<const nlohmann::json> Assets::Held(const fs::path& file) const {
    auto it = cache_.find(file.lexically_normal().string());
    return it == cache_.end() ? nullptr : it->second;
}

bool Assets::Accepts(const BuildPlan& plan) {
    for (const auto& [name, doc] : plan.templates) {
        TemplateFile* t = FindTemplateFile(name);
        if (!t) return false;
        if (!t->doc) {
            // A file that cannot be read now: the build that follows says so.
            std::vector<AssetProblem> ignored;
            t->doc = Load(t->file, ignored);
        }
        if (t->doc != doc.get()) return false;
    }
    for (const std::string& name : plan.templateNames)
        if (!TemplateExists(name)) return false;
    for (const auto& [folder, name] : plan.dataFiles)
        if (!FindDataFilePath(folder, name)) return false;
    return true;
}

std::shared_ptr<const Assets::BuildPlan> Assets::PlanFor(const fs::path& file, const nlohmann::json& doc) {
    std::shared_ptr<const BuildPlan> plan = Plans().Find(file.lexically_normal().string());
    if (!plan || plan->doc.get() != &doc || !Accepts(*plan)) return nullptr;
    return plan;
}

namespace {
// The steps a build took down, to keep when the build went without a problem.
std::shared_ptr<const Assets::BuildPlan> Keep(PlanRecorder& rec, const fs::path& file, std::shared_ptr<const Json> doc) {
    if (rec.broken || !doc) return nullptr;
    rec.plan.doc = std::move(doc);
    auto plan = std::make_shared<const Assets::BuildPlan>(std::move(rec.plan));
    Plans().Put(file.lexically_normal().string(), plan);
    return plan;
}
}  // namespace

const nlohmann::json* Assets::Load(const fs::path& file, std::vector<AssetProblem>& problems) {
    std::string key = file.lexically_normal().string();
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    const FileStamp stamp = FileStamp::Of(file);
    if (auto shared = SharedDocuments().Find(key, stamp)) return (cache_[key] = std::move(shared)).get();
    std::string text, why;
    if (!ReadRegularFile(file, kMaxDataFileBytes, text, why)) {
        problems.push_back({DisplayName(file), "", "cannot be read: " + why});
        return nullptr;
    }
    JsonError error;
    auto doc = ParseJson(text, error);
    if (!doc) {
        problems.push_back({DisplayName(file), error.pointer, error.problem});
        return nullptr;
    }
    std::shared_ptr<const nlohmann::json> shared = std::make_shared<const nlohmann::json>(std::move(*doc));
    SharedDocuments().Put(key, stamp, shared);
    return (cache_[key] = std::move(shared)).get();
}

SceneObject* Assets::Instantiate(std::string_view name, const InstantiateOptions& options,
                                 std::vector<AssetProblem>& problems) {
    TemplateFile* file = FindTemplateFile(name);
    if (!file) {
        problems.push_back({"assets", "", "no template named \"" + std::string(name) + "\""});
        return nullptr;
    }
    if (!file->doc) file->doc = Load(file->file, problems);
    const Json* doc = file->doc;
    if (!doc) return nullptr;
    if (!file->displayName) file->displayName = &DisplayName(file->file);
    if (!file->plan) file->plan = PlanFor(file->file, *doc);
    AssetBuilder b(*this, world_, problems);
    SceneObject* root = nullptr;
    if (file->plan) {
        // Held here: a creation step may make the world forget what it found.
        const std::shared_ptr<const BuildPlan> plan = file->plan;
        root = b.Follow(*plan, options.parent, *file->displayName);
        if (!root) return nullptr;
    } else {
        Scope& scope = b.NewScope(*file->displayName);
        if (!doc->is_object() || !doc->contains("root")) {
            b.Problem(scope, "", "a template file holds {\"root\": object}");
            return nullptr;
        }
        PlanRecorder rec;
        b.Record(rec);
        size_t before = problems.size();
        root = b.BuildTop((*doc)["root"], "root", -1, scope, options.parent);
        b.ReadFields();
        if (!root || problems.size() > before) {
            if (root) {
                if (options.parent) b.AddRoot(root);
                b.Discard();
            }
            return nullptr;
        }
        file->plan = Keep(rec, file->file, Held(file->file));
    }
    if (options.position) root->SetPosition(*options.position);
    if (options.rotation) root->SetRotation(*options.rotation);
    b.RunCreation();
    return root;
}

bool Assets::BuildScene(std::string_view name, std::vector<AssetProblem>& problems) {
    auto file = FindScene(name);
    if (!file) {
        problems.push_back({"assets", "", "no scene named \"" + std::string(name) + "\""});
        return false;
    }
    const Json* doc = Load(*file, problems);
    if (!doc) return false;
    AssetBuilder b(*this, world_, problems);
    const std::string& display = DisplayName(*file);
    if (const std::shared_ptr<const BuildPlan> plan = PlanFor(*file, *doc)) {
        // A scene of no objects follows its plan to nothing.
        if (!b.Follow(*plan, nullptr, display) && plan->objects > 0) return false;
        b.RunCreation();
        return true;
    }
    Scope& scope = b.NewScope(display);
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        b.Problem(scope, "", "a scene file holds {\"objects\": [object, ...]}");
        return false;
    }
    PlanRecorder rec;
    b.Record(rec);
    size_t before = problems.size();
    const Json& list = (*doc)["objects"];
    for (size_t i = 0; i < list.size(); ++i) b.BuildTop(list[i], "objects", static_cast<long>(i), scope, nullptr);
    b.ReadFields();
    if (problems.size() > before) {
        b.Discard();
        return false;
    }
    Keep(rec, *file, Held(*file));
    b.RunCreation();
    return true;
}

namespace {

// Every template name placed anywhere in a parsed object file.
void CollectPlaced(const Json& j, std::set<std::string>& names) {
    if (j.is_object()) {
        if (auto it = j.find("template"); it != j.end() && it->is_string()) names.insert(it->get<std::string>());
        for (auto& [key, value] : j.items()) CollectPlaced(value, names);
    } else if (j.is_array()) {
        for (auto& value : j) CollectPlaced(value, names);
    }
}

// The template name a file is found under, or "" when it is not the file that name finds.
std::string TemplateNameOf(const fs::path& file, const fs::path& root) {
    std::string folder = file.parent_path().filename().string();
    if (folder != "templates" && folder != "levels") return "";
    std::string name = file.stem().string();
    auto found = Assets::FindTemplateUnder(root, name);
    std::error_code ec;
    return found && fs::equivalent(*found, file, ec) ? name : "";
}

}  // namespace

std::vector<fs::path> Assets::FilesPlacing(const fs::path& file, const fs::path& root) {
    std::string start = TemplateNameOf(file, root);
    if (start.empty()) return {};
    // What each object file places, read once.
    std::vector<std::pair<fs::path, std::set<std::string>>> placers;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        if (FolderCheckers().contains(it->path().parent_path().filename().string())) continue;
        std::string text, why;
        JsonError error;
        if (!ReadRegularFile(it->path(), kMaxDataFileBytes, text, why)) continue;
        if (auto doc = ParseJson(text, error)) {
            std::set<std::string> names;
            CollectPlaced(*doc, names);
            if (!names.empty()) placers.emplace_back(it->path(), std::move(names));
        }
    }
    std::sort(placers.begin(), placers.end());
    std::vector<fs::path> out;
    std::set<std::string> seen{start};
    std::vector<std::string> todo{start};
    while (!todo.empty()) {
        std::string name = todo.back();
        todo.pop_back();
        for (auto& [path, names] : placers) {
            if (!names.contains(name) || std::find(out.begin(), out.end(), path) != out.end()) continue;
            out.push_back(path);
            if (std::string outer = TemplateNameOf(path, root); !outer.empty() && seen.insert(outer).second)
                todo.push_back(outer);
        }
    }
    std::error_code same;
    std::erase_if(out, [&](const fs::path& p) { return fs::equivalent(p, file, same); });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<fs::path> Assets::AllFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<AssetProblem> Assets::Validate(const fs::path& file, const fs::path& root) {
    std::vector<AssetProblem> problems;
    WorldConfig config;
    config.assetsDir = root;
    config.storage = false;
    World scratch(config);
    Assets& a = scratch.assets;
    const Json* doc = a.Load(file, problems);
    if (!doc) return problems;
    const std::string& display = a.DisplayName(file);
    std::string folder = file.parent_path().filename().string();
    if (auto it = FolderCheckers().find(folder); it != FolderCheckers().end()) {
        it->second(*doc, display, problems);
        return problems;
    }
    AssetBuilder b(a, scratch, problems);
    // A template that other files place is checked whole through them.
    b.LeaveRequiredToPlacersIf([&] { return !FilesPlacing(file, root).empty(); });
    Scope& scope = b.NewScope(display);
    if (doc->is_object() && doc->contains("root")) {
        b.BuildTop((*doc)["root"], "root", -1, scope, nullptr);
    } else if (doc->is_object() && doc->contains("objects") && (*doc)["objects"].is_array()) {
        const Json& list = (*doc)["objects"];
        for (size_t i = 0; i < list.size(); ++i) b.BuildTop(list[i], "objects", static_cast<long>(i), scope, nullptr);
    } else {
        b.Problem(scope, "", "expected a template {\"root\": ...} or a scene {\"objects\": [...]}");
        return problems;
    }
    b.ReadFields();
    // Nothing is created: the copy only served to check the file.
    b.Discard();
    return problems;
}

}  // namespace bs
