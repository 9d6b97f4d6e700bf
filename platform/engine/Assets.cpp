#include "platform/engine/Assets.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>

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

// Where a value sits in its file, as one step of a chain back to the file's top ("/root" or
// "/objects/3"). A step is "/word", "/key" or "/index", or a word followed by a key or an index
// ("/children/2", "/with/Tower.ID"). The pointer's text is only put together for a problem.
struct PointerStep {
    int parent;              // the step before, or -1 at the top
    const char* word;        // or nullptr
    const std::string* key;  // an object key (escaped when shown), or nullptr
    long index;              // a list index, or -1
};

// The JSON pointer of step `at` ("" for none).
std::string PointerOf(const std::vector<PointerStep>& steps, int at) {
    if (at < 0) return "";
    const PointerStep& s = steps[static_cast<size_t>(at)];
    std::string out = PointerOf(steps, s.parent);
    if (s.word) (out += '/') += s.word;
    if (s.key) (out += '/') += PointerToken(*s.key);
    if (s.index >= 0) (out += '/') += std::to_string(s.index);
    return out;
}

// The ids of the files of one build, each naming an object by its place in making order. Ids of
// objects inside placed templates appear as "placedId/innerId". The first object given an id
// keeps it. Those of a placed template are not copied in (a level would copy every brick of
// every tower of every base): "placedId/innerId" is looked for in the placed template's own
// scope. That is the same while no id given in the placing file has a "/" of its own; the first
// one that has makes the scope copy them all in, as they would have been.
class Scopes {
public:
    // A new scope for a file (an index into the build's files); its number.
    int Add(int file) {
        all_.emplace_back().file = file;
        return static_cast<int>(all_.size() - 1);
    }
    int FileOf(int scope) const { return all_[static_cast<size_t>(scope)].file; }
    // The object `id` names in `scope`, or -1.
    int Find(int scope, std::string_view id) const {
        const Scope& s = all_[static_cast<size_t>(scope)];
        if (auto it = s.ids.find(id); it != s.ids.end()) return it->second;
        if (s.flat) return -1;
        const size_t slash = id.find('/');
        if (slash == std::string_view::npos) return -1;
        const std::string_view prefix = id.substr(0, slash), rest = id.substr(slash + 1);
        for (const auto& [placedId, inner] : s.placed)
            if (placedId == prefix)
                if (const int o = Find(inner, rest); o >= 0) return o;
        return -1;
    }
    // Gives `id` to object `o`; false when it was taken.
    bool Give(int scope, std::string_view id, int o) {
        Scope& s = all_[static_cast<size_t>(scope)];
        if (!s.flat && id.find('/') != std::string_view::npos) {
            s.flat = true;
            for (const auto& [placedId, inner] : s.placed) CopyIn(scope, placedId, inner);
        }
        return s.ids.emplace(id, o).second;
    }
    // The template placed as `id` was built in `inner`: its ids are this scope's "id/innerId".
    void GivePlaced(int scope, std::string_view id, int inner) {
        Scope& s = all_[static_cast<size_t>(scope)];
        if (s.flat)
            CopyIn(scope, id, inner);
        else
            s.placed.emplace_back(id, inner);
    }

private:
    struct Scope {
        int file = 0;
        std::map<std::string, int, std::less<>> ids;
        // Templates placed under an id (the text is in a parsed file the build holds), in the
        // order placed; copied into `ids` once `flat`.
        std::vector<std::pair<std::string_view, int>> placed;
        bool flat = false;
    };
    void CopyIn(int scope, std::string_view id, int inner) {
        std::string key(id);
        key += '/';
        std::map<std::string, int, std::less<>>& ids = all_[static_cast<size_t>(scope)].ids;
        ForEach(inner, key, [&](const std::string& k, int o) { ids.emplace(k, o); });
    }
    // Every id of a scope, with `prefix` before it. Two templates placed under the same id may
    // both have an inner id: the first placed comes first, as it is the one that kept it.
    template <class Fn>
    void ForEach(int scope, std::string& prefix, Fn&& fn) const {
        const Scope& s = all_[static_cast<size_t>(scope)];
        const size_t size = prefix.size();
        for (const auto& [id, o] : s.ids) {
            prefix.resize(size);
            prefix += id;
            fn(prefix, o);
        }
        if (!s.flat) {
            for (const auto& [placedId, inner] : s.placed) {
                prefix.resize(size);
                ((prefix += placedId) += '/');
                ForEach(inner, prefix, fn);
            }
        }
        prefix.resize(size);
    }
    // A deque: scopes are added while others are being read.
    std::deque<Scope> all_;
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

// The values in `j`, itself included, counted up to a little past `left`.
size_t CountValues(const Json& j, size_t left) {
    size_t n = 1;
    if (j.is_array() || j.is_object())
        for (const Json& v : j) {
            if (n > left) break;
            n += CountValues(v, left - n);
        }
    return n;
}

const Json::object_t& Members(const Json& j) { return j.get_ref<const Json::object_t&>(); }

std::string TooManyProblems() {
    return "more than " + std::to_string(AssetLimits::kProblems) + " problems, the rest was not read";
}

}  // namespace

// What a build of a file makes, read from the file once: the objects (each under one made
// before it, or under the build's parent), what is set on them, the components added and the
// fields to read into them, with the ids those fields may name. Every build of the file makes
// its objects from it, the first included. Plans of files that read without a problem are
// shared, never changed, by every world that finds the same parsed files under the names placed
// (Assets::Accepts).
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
        // In one of the files below; nullptr for a field not given, of which only where it
        // would have been is handed on.
        const Json* value;
        int scope;  // the ids it may name
        int at;     // the component's pointer step (or the override's)
        const std::string* key;  // the field's key under it, or nullptr
        // Where the value is, for fields that keep it (FieldInfo::locate).
        std::shared_ptr<const DataPlace> place;
        // The texts in the value that are ids of the build: named[firstNamed, endNamed).
        int firstNamed = 0, endNamed = 0;
    };
    // Where a component is written: its checks name it there.
    struct Written {
        const TypeInfo* type;
        int scope;
        int at;
    };
    // A field the component's type may need (FieldInfo::required) that the file gives no value
    // other than null; whether the component needs it is judged on what a build read.
    struct Unset {
        int component;
        const FieldInfo* field;
    };
    std::vector<Step> steps;
    std::vector<std::string> texts;
    std::vector<Field> fields;
    std::vector<Written> written;  // by component
    std::vector<Unset> unset;      // in component order, then the type's field order
    Scopes scopes;
    // A text of a field's value (in one of the files below) and the object it names, looked up
    // once the whole file was read: making a level reads a thousand references.
    std::vector<std::pair<const std::string*, int>> named;
    std::vector<PointerStep> pointers;
    // The build's files: the first is the one built, the others templates placed under it.
    std::vector<fs::path> files;
    int objects = 0;
    int components = 0;
    // What the plan relied on: the file, and the templates placed (by name, in this file or
    // under it). Holding them keeps every value and key above alive.
    std::shared_ptr<const Json> doc;
    std::vector<std::pair<std::string, std::shared_ptr<const Json>>> templates;
    // False when a file it relied on was not held: then it is not shared.
    bool shareable = true;
};

namespace {

// The plans of the process by file (the key Assets::Load uses). A file rewritten on disk
// parses to another document, which the plan of the old one does not match.
SharedMap<std::string, std::shared_ptr<const Assets::BuildPlan>>& Plans() {
    static SharedMap<std::string, std::shared_ptr<const Assets::BuildPlan>> plans;
    return plans;
}

// What every reader of a build asks the world's assets: whether a named template or data file
// is there. Ids name nothing here.
class AssetsContext : public ReadContext {
public:
    explicit AssetsContext(Assets& assets) : assets_(assets) {}
    SceneObject* ResolveObject(const std::string& id, std::string& error) override { return NoObject(id, error); }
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

// Reads the fields of a build's objects: an id names an object of the scope the field is in.
class BuildContext : public AssetsContext {
public:
    BuildContext(Assets& assets, const Assets::BuildPlan& plan, const std::vector<SceneObject*>& objects)
        : AssetsContext(assets), plan_(plan), objects_(objects) {}
    void In(const Assets::BuildPlan::Field& f) { field_ = &f; }
    SceneObject* ResolveObject(const std::string& id, std::string& error) override {
        // A reader asks for a text of the value itself, looked up with the plan; any other
        // text is looked up now.
        int o = -1;
        for (int i = field_->firstNamed; i < field_->endNamed && o < 0; ++i)
            if (plan_.named[static_cast<size_t>(i)].first == &id) o = plan_.named[static_cast<size_t>(i)].second;
        if (o < 0) o = plan_.scopes.Find(field_->scope, id);
        return o >= 0 ? objects_[static_cast<size_t>(o)] : NoObject(id, error);
    }

private:
    const Assets::BuildPlan& plan_;
    const std::vector<SceneObject*>& objects_;
    const Assets::BuildPlan::Field* field_ = nullptr;
};

}  // namespace

// Reads a file into a plan, top to bottom, placed templates read where they are placed. Every
// problem but those of the fields' values (which only a real component can take) is found here,
// and every bound on how much a build makes is checked before the plan grows past it.
class PlanBuilder {
public:
    enum class Shape { Template, Scene, Either };

    // The plan of `file` (parsed as `doc`), or nullptr when the file is not of the shape asked
    // for or makes more than a build may; `clean` tells whether it read without a problem.
    static std::shared_ptr<Assets::BuildPlan> Read(Assets& assets, const fs::path& file, const Json& doc, Shape shape,
                                                   std::vector<AssetProblem>& problems, bool& clean) {
        auto plan = std::make_shared<Assets::BuildPlan>();
        PlanBuilder b(assets, problems, *plan);
        const size_t before = problems.size();
        plan->doc = assets.Held(file);
        plan->shareable = plan->doc != nullptr;
        const int scope = b.NewScope(file, &doc);
        const bool isTemplate = doc.is_object() && doc.contains("root");
        const bool isScene = doc.is_object() && doc.contains("objects") && doc["objects"].is_array();
        if (shape == Shape::Template && !isTemplate) {
            b.Problem(scope, "", "a template file holds {\"root\": object}");
        } else if (shape == Shape::Scene && !isScene) {
            b.Problem(scope, "", "a scene file holds {\"objects\": [object, ...]}");
        } else if (isTemplate && shape != Shape::Scene) {
            b.BuildTop(doc["root"], "root", -1, scope, -1);
        } else if (isScene) {
            const Json& list = doc["objects"];
            if (b.WithinChildren(list, b.Step(-1, "objects", nullptr, -1), scope))
                for (size_t i = 0; i < list.size() && !b.stopped_; ++i)
                    b.BuildTop(list[i], "objects", static_cast<long>(i), scope, -1);
        } else {
            b.Problem(scope, "", "expected a template {\"root\": ...} or a scene {\"objects\": [...]}");
        }
        clean = problems.size() == before;
        if (b.stopped_ || (shape != Shape::Scene && plan->objects == 0)) return nullptr;
        for (Assets::BuildPlan::Field& f : plan->fields) {
            f.firstNamed = static_cast<int>(plan->named.size());
            if (f.value) b.LookUpTexts(*f.value, f.scope);
            f.endNamed = static_cast<int>(plan->named.size());
        }
        b.FindUnset();
        return plan;
    }

private:
    using Kind = Assets::BuildPlan::Kind;
    // What the reading knows of an object made so far.
    struct Made {
        int name = -1;  // into the plan's texts; -1 while it is "Object"
        std::vector<std::pair<const TypeInfo*, int>> components;
    };

    PlanBuilder(Assets& assets, std::vector<AssetProblem>& problems, Assets::BuildPlan& plan)
        : assets_(assets), problems_(problems), plan_(plan) {}

    int Step(int parent, const char* word, const std::string* key, long index) {
        plan_.pointers.push_back(PointerStep{parent, word, key, index});
        return static_cast<int>(plan_.pointers.size() - 1);
    }
    std::string Pointer(int at) const { return PointerOf(plan_.pointers, at); }
    int NewScope(const fs::path& file, const Json* doc) {
        size_t i = 0;
        while (i < docs_.size() && docs_[i] != doc) ++i;
        if (i == docs_.size()) {
            docs_.push_back(doc);
            plan_.files.push_back(file);
            displays_.push_back(&assets_.DisplayName(file));
        }
        return plan_.scopes.Add(static_cast<int>(i));
    }
    const std::string& Display(int scope) const {
        return *displays_[static_cast<size_t>(plan_.scopes.FileOf(scope))];
    }
    void Problem(int scope, std::string pointer, std::string text) {
        if (stopped_) return;
        if (++problemCount_ > AssetLimits::kProblems) {
            problems_.push_back({Display(0), "", TooManyProblems()});
            stopped_ = true;
            return;
        }
        problems_.push_back({Display(scope), std::move(pointer), std::move(text)});
    }
    // A bound of the whole build reached: one line at the object of the file being built that
    // went past it, and nothing more is read.
    bool Within(size_t after, size_t limit, const char* what) {
        if (after <= limit) return true;
        Problem(0, Pointer(topAt_),
                "one build of this file makes more than " + std::to_string(limit) + " " + what +
                    " (placed templates included), the limit");
        stopped_ = true;
        return false;
    }
    // Whether a list of objects (children, a scene's objects) is short enough to build.
    bool WithinChildren(const Json& list, int at, int scope) {
        if (list.size() <= AssetLimits::kChildren) return true;
        Problem(scope, Pointer(at),
                std::to_string(list.size()) + " objects in one list, more than the limit of " +
                    std::to_string(AssetLimits::kChildren));
        return false;
    }

    Assets::BuildPlan::Step& AddStep(Kind kind, int target) {
        Assets::BuildPlan::Step& step = plan_.steps.emplace_back();
        step.kind = kind;
        step.target = target;
        return step;
    }
    int AddText(Kind kind, int o, const std::string& text) {
        const int index = static_cast<int>(plan_.texts.size());
        AddStep(kind, o).text = index;
        plan_.texts.push_back(text);
        return index;
    }
    void AddField(int c, const FieldInfo* f, const Json* value, int scope, int at, const std::string* key) {
        if (value) {
            values_ += CountValues(*value, AssetLimits::kFieldValues - std::min(values_, AssetLimits::kFieldValues));
            if (!Within(values_, AssetLimits::kFieldValues, "values read into fields")) return;
        }
        std::shared_ptr<const DataPlace> place;
        if (f->locate) {
            std::string pointer = Pointer(at);
            if (key) (pointer += '/') += PointerToken(*key);
            place = std::make_shared<const DataPlace>(DataPlace{Display(scope), std::move(pointer)});
        }
        plan_.fields.push_back({c, f, value, scope, at, key, std::move(place)});
    }

    // Lists the fields components may need that the file, overrides included, leaves out.
    void FindUnset() {
        std::vector<std::pair<int, const FieldInfo*>> given;
        for (const Assets::BuildPlan::Field& f : plan_.fields)
            if (f.value && !f.value->is_null() && f.field->required) given.emplace_back(f.component, f.field);
        std::sort(given.begin(), given.end());
        for (size_t c = 0; c < plan_.written.size(); ++c)
            for (const FieldInfo& f : plan_.written[c].type->fields)
                if (f.required && !std::binary_search(given.begin(), given.end(), std::make_pair(static_cast<int>(c), &f)))
                    plan_.unset.push_back({static_cast<int>(c), &f});
    }

    // Every text in `j` that is an id of `scope`, with the object it names.
    void LookUpTexts(const Json& j, int scope) {
        if (j.is_string()) {
            const std::string& text = j.get_ref<const std::string&>();
            if (const int o = plan_.scopes.Find(scope, text); o >= 0) plan_.named.emplace_back(&text, o);
        } else if (j.is_array() || j.is_object()) {
            for (const Json& v : j) LookUpTexts(v, scope);
        }
    }

    // Builds the object `j` found at the top of a file: "/root", or "/objects/INDEX".
    int BuildTop(const Json& j, const char* word, long index, int scope, int parent) {
        return BuildObject(j, Step(-1, word, nullptr, index), scope, parent);
    }
    int BuildObject(const Json& j, int at, int scope, int parent);
    int PlaceTemplate(const ObjectKeys& keys, int at, int scope, int parent);
    // Reads the "components" list of an object, or the extra components of a placed template's
    // root (their references resolve in the placing file).
    void AddComponents(const Json* list, int at, int scope, int o);
    // Problems name the key under `at`, or `at` itself when `keyInPointer` is false (an override).
    void ApplyPlacement(const ObjectKeys& keys, int at, int scope, int o, bool keyInPointer);
    void ApplyOverride(const std::string& key, const Json& value, int at, int outer, int inner, int root);

    Assets& assets_;
    std::vector<AssetProblem>& problems_;
    Assets::BuildPlan& plan_;
    std::vector<Made> made_;
    // The build's files as parsed, beside plan_.files, and their display names.
    std::vector<const Json*> docs_;
    std::vector<const std::string*> displays_;
    std::vector<std::string_view> templateStack_;
    // The fields one component of the file gives.
    std::vector<const FieldInfo*> given_;
    // Objects being built, outermost first, through children and placed templates alike.
    int depth_ = 0;
    // The pointer of the object of the built file (not of a template placed) being read.
    int topAt_ = -1;
    size_t values_ = 0;
    size_t problemCount_ = 0;
    // A bound of the whole build was reached: nothing more is read or reported.
    bool stopped_ = false;
};

void PlanBuilder::ApplyPlacement(const ObjectKeys& keys, int at, int scope, int o, bool keyInPointer) {
    AssetsContext ctx(assets_);
    // Reads one placement key if present; true when it was there and valid.
    auto read = [&](const char* key, const Json* j, auto& value) {
        if (!j) return false;
        if (auto e = FieldCodec<std::decay_t<decltype(value)>>::Read(*j, value, ctx)) {
            Problem(scope, keyInPointer ? Pointer(at) + "/" + key : Pointer(at), *e);
            return false;
        }
        return true;
    };
    std::string text;
    if (read("name", keys.name, text)) made_[static_cast<size_t>(o)].name = AddText(Kind::Name, o, text);
    if (read("tag", keys.tag, text)) AddText(Kind::Tag, o, text);
    bool active = true;
    if (read("active", keys.active, active)) AddStep(Kind::Active, o).flag = active;
    Vec3 v;
    if (read("position", keys.position, v)) AddStep(Kind::Position, o).v = v;
    Quat q;
    if (read("rotation", keys.rotation, q)) AddStep(Kind::Rotation, o).q = q;
    if (read("scale", keys.scale, v)) AddStep(Kind::Scale, o).v = v;
}

int PlanBuilder::BuildObject(const Json& j, int at, int scope, int parent) {
    if (stopped_) return -1;
    // Building recurses; a bound keeps a hostile file from running the stack out.
    if (depth_ >= AssetLimits::kDepth) {
        Problem(scope, Pointer(at), "objects nested deeper than " + std::to_string(AssetLimits::kDepth) +
                                        " levels (children and placed templates)");
        return -1;
    }
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(++d) {}
        ~Nest() { --depth; }
    } nest(depth_);
    if (templateStack_.empty()) topAt_ = at;
    if (!j.is_object()) {
        Problem(scope, Pointer(at), std::string("expected an object, got ") + j.type_name());
        return -1;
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

    if (!Within(static_cast<size_t>(plan_.objects) + 1, AssetLimits::kObjects, "objects")) return -1;
    AddStep(Kind::Object, parent);
    made_.emplace_back();
    const int o = plan_.objects++;
    ApplyPlacement(keys, at, scope, o, true);

    if (const Json* id = keys.id) {
        if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
            Problem(scope, Pointer(at) + "/id", "expected a non-empty text");
        } else if (!plan_.scopes.Give(scope, id->get_ref<const std::string&>(), o)) {
            Problem(scope, Pointer(at) + "/id", "id \"" + id->get_ref<const std::string&>() + "\" is used twice");
        }
    }

    AddComponents(keys.components, at, scope, o);

    if (const Json* children = keys.children) {
        if (!children->is_array()) {
            Problem(scope, Pointer(at) + "/children", "expected a list");
        } else if (WithinChildren(*children, Step(at, "children", nullptr, -1), scope)) {
            for (size_t i = 0; i < children->size() && !stopped_; ++i)
                BuildObject((*children)[i], Step(at, "children", nullptr, static_cast<long>(i)), scope, o);
        }
    }
    return o;
}

void PlanBuilder::AddComponents(const Json* list, int at, int scope, int o) {
    if (!list) return;
    if (!list->is_array()) {
        Problem(scope, Pointer(at) + "/components", "expected a list");
        return;
    }
    if (list->size() > AssetLimits::kComponents) {
        Problem(scope, Pointer(at) + "/components",
                std::to_string(list->size()) + " components on one object, more than the limit of " +
                    std::to_string(AssetLimits::kComponents));
        return;
    }
    for (size_t i = 0; i < list->size() && !stopped_; ++i) {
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
        if (!Within(static_cast<size_t>(plan_.components) + 1, AssetLimits::kComponentsPerBuild, "components")) return;
        AddStep(Kind::Component, o).type = type;
        const int c = plan_.components++;
        plan_.written.push_back({type, scope, cat});
        made_[static_cast<size_t>(o)].components.emplace_back(type, c);
        given_.clear();
        for (const auto& [key, value] : Members(cj)) {
            if (IsWord(key, "type") || IsWord(key, "note")) continue;
            if (IsWord(key, "enabled")) {
                if (!value.is_boolean())
                    Problem(scope, Pointer(cat) + "/enabled", "expected bool");
                else
                    AddStep(Kind::Enabled, c).flag = value.get<bool>();
                continue;
            }
            const FieldInfo* f = type->FindField(key);
            if (!f) {
                Problem(scope, Pointer(cat) + "/" + PointerToken(key), typeName + " has no field \"" + key + "\"");
                continue;
            }
            given_.push_back(f);
            AddField(c, f, &value, scope, cat, &key);
        }
        // A field left out that keeps where it is still says where it would have been.
        for (const FieldInfo& f : type->fields)
            if (f.locate && std::find(given_.begin(), given_.end(), &f) == given_.end())
                AddField(c, &f, nullptr, scope, cat, &f.name);
    }
}

int PlanBuilder::PlaceTemplate(const ObjectKeys& keys, int at, int scope, int parent) {
    const Json& nameJson = *keys.templateName;
    if (!nameJson.is_string()) {
        Problem(scope, Pointer(at) + "/template", "expected a template name");
        return -1;
    }
    const std::string& name = nameJson.get_ref<const std::string&>();
    Assets::TemplateFile* file = assets_.FindTemplateFile(name);
    if (!file) {
        Problem(scope, Pointer(at) + "/template", "no template named \"" + name + "\"");
        return -1;
    }
    if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end()) {
        Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" places itself");
        return -1;
    }
    if (!file->doc) {
        std::vector<AssetProblem> loadProblems;
        file->doc = assets_.Load(file->file, loadProblems);
        if (!file->doc) {
            problems_.insert(problems_.end(), loadProblems.begin(), loadProblems.end());
            Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" cannot be read");
            return -1;
        }
    }
    const Json* doc = file->doc;
    bool placed = false;
    for (auto& [placedName, held] : plan_.templates) placed = placed || placedName == name;
    if (!placed) {
        std::shared_ptr<const Json> held = assets_.Held(file->file);
        if (!held) plan_.shareable = false;
        plan_.templates.emplace_back(name, std::move(held));
    }
    const int inner = NewScope(file->file, doc);
    if (!doc->is_object() || !doc->contains("root")) {
        Problem(inner, "", "a template file holds {\"root\": object}");
        Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" cannot be built");
        return -1;
    }
    templateStack_.push_back(name);
    const int o = BuildTop((*doc)["root"], "root", -1, inner, parent);
    templateStack_.pop_back();
    if (o < 0) {
        // The template's own lines say why; this one says which placement it breaks.
        Problem(scope, Pointer(at) + "/template", "template \"" + name + "\" cannot be built");
        return -1;
    }
    ApplyPlacement(keys, at, scope, o, true);

    if (const Json* idJson = keys.id) {
        if (!idJson->is_string() || idJson->get_ref<const std::string&>().empty()) {
            Problem(scope, Pointer(at) + "/id", "expected a non-empty text");
        } else {
            const std::string& id = idJson->get_ref<const std::string&>();
            if (!plan_.scopes.Give(scope, id, o)) Problem(scope, Pointer(at) + "/id", "id \"" + id + "\" is used twice");
            plan_.scopes.GivePlaced(scope, id, inner);
        }
    }
    AddComponents(keys.components, at, scope, o);
    if (const Json* with = keys.with) {
        if (!with->is_object()) {
            Problem(scope, Pointer(at) + "/with", "expected an object of overrides");
        } else {
            for (const auto& [key, value] : Members(*with))
                ApplyOverride(key, value, Step(at, "with", &key, -1), scope, inner, o);
        }
    }
    return o;
}

void PlanBuilder::ApplyOverride(const std::string& key, const Json& value, int at, int outer, int inner, int root) {
    int target = root;
    std::string_view rest = key;
    if (auto colon = key.find(':'); colon != std::string::npos) {
        std::string_view innerId = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
        target = plan_.scopes.Find(inner, innerId);
        if (target < 0) {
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
        ApplyPlacement(one, at, outer, target, false);
        return;
    }
    std::string_view typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
    const TypeInfo* type = TypeInfo::Find(typeName);
    if (!type) {
        Problem(outer, Pointer(at), "unknown component \"" + std::string(typeName) + "\"");
        return;
    }
    const Made& made = made_[static_cast<size_t>(target)];
    int c = -1;
    for (const auto& [t, index] : made.components)
        if (t == type) {
            c = index;
            break;
        }
    if (c < 0) {
        const std::string name = made.name < 0 ? "Object" : plan_.texts[static_cast<size_t>(made.name)];
        Problem(outer, Pointer(at), "object \"" + name + "\" has no " + std::string(typeName));
        return;
    }
    if (fieldName == "enabled") {
        if (!value.is_boolean())
            Problem(outer, Pointer(at), "expected bool");
        else
            AddStep(Kind::Enabled, c).flag = value.get<bool>();
        return;
    }
    const FieldInfo* f = type->FindField(fieldName);
    if (!f) {
        Problem(outer, Pointer(at), std::string(typeName) + " has no field \"" + std::string(fieldName) + "\"");
        return;
    }
    // Read with the outer file's ids: an override may point anywhere in the placing file.
    AddField(c, f, &value, outer, at, nullptr);
}

// The lists one build works in. The world keeps them between builds, with the room they grew
// to: a level makes a thousand objects, and a soldier is built every few seconds.
struct Assets::BuildScratch {
    std::vector<SceneObject*> objects;  // in making order
    std::vector<Component*> components;
    std::vector<const Component*> checked;  // the components as the build checkers take them
};

Assets::Assets(World& world) : world_(world) {}
Assets::~Assets() = default;

// Makes a plan's objects in the world, the one way every build takes (the first of a file and
// each copy after): the objects and components are made first, then every field is read (so that
// references can point anywhere in the file), then what was made is checked whole (the build
// checkers, the fields components need) when the plan is new, then the creation steps run.
class AssetBuilder {
public:
    AssetBuilder(Assets& assets, World& world, std::vector<AssetProblem>& problems)
        : assets_(assets), world_(world), problems_(problems), scratch_(TakeScratch(assets)),
          objects_(scratch_->objects), components_(scratch_->components) {}
    ~AssetBuilder() {
        objects_.clear();
        components_.clear();
        assets_.spareScratch_.push_back(std::move(scratch_));
    }
    AssetBuilder(const AssetBuilder&) = delete;
    AssetBuilder& operator=(const AssetBuilder&) = delete;

    // A build of a template that other files may place and complete: when `placed` (asked at
    // most once, and only when a field is missing) says they do, the fields its components
    // need are left to them.
    void LeaveRequiredToPlacersIf(std::function<bool()> placed) { placed_ = std::move(placed); }

    // Makes `plan` under `parent` (or at the root), reads its fields and, when `check`, checks
    // what was made; true when every field read and every check passed. A plan is held and
    // shared only once a build of it passed the checks, and its copies read the same values, so
    // they are not checked again (the navmesh's check walks every floor of a level). Everything
    // made is removed again when a field or check failed, when the making failed half-way (out
    // of memory) or when `keep` is false (a plan with problems, `validate`).
    bool Make(const Assets::BuildPlan& plan, SceneObject* parent, bool keep, bool check);
    // Makes `file` (parsed as `doc`) under `parent` from `plan`, else from the plan the process
    // shares, else from one read from the file now (shared once it read and made without a
    // problem); `plan` is left holding the one used. False with problems, and then nothing made
    // is kept.
    bool MakeFile(const fs::path& file, const Json& doc, PlanBuilder::Shape shape, SceneObject* parent,
                  std::shared_ptr<const Assets::BuildPlan>& plan);
    // The first object made (a template's root), or nullptr.
    SceneObject* first() const { return objects_.empty() ? nullptr : objects_.front(); }
    void RunCreation() {
        for (Component* c : components_) world_.FinishCreation(*c);
    }

private:
    void MakeObjects(const Assets::BuildPlan& plan, SceneObject* parent);
    bool ReadFields(const Assets::BuildPlan& plan);
    // Runs the build checkers over what was made and looks for the fields each component needs
    // (FieldInfo::required), with every field read.
    bool CheckComponents(const Assets::BuildPlan& plan);
    // One problem of the build at `pointer` in the file of `scope`; false once the build has
    // reported as many as it may (the line saying so is the last).
    bool Report(const Assets::BuildPlan& plan, int scope, std::string pointer, std::string text);
    // Removes every object made so far, without any step having run.
    void Discard(const Assets::BuildPlan& plan);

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
    std::vector<SceneObject*>& objects_;
    std::vector<Component*>& components_;
    std::function<bool()> placed_;
    size_t reported_ = 0;
};

bool AssetBuilder::Make(const Assets::BuildPlan& plan, SceneObject* parent, bool keep, bool check) {
    bool ok = false;
    reported_ = 0;
    try {
        objects_.reserve(static_cast<size_t>(plan.objects));
        components_.reserve(static_cast<size_t>(plan.components));
        MakeObjects(plan, parent);
        ok = ReadFields(plan);
        // A field read badly leaves its default, which the checks would only report again.
        if (ok && check) ok = CheckComponents(plan);
    } catch (const std::bad_alloc&) {
        // The caller says so in its own words (a load in one problem, `validate` in one line of
        // its own); what was made goes first.
        Discard(plan);
        throw;
    } catch (const std::exception& e) {
        problems_.push_back({assets_.DisplayName(plan.files.front()), "", std::string("cannot be built: ") + e.what()});
    }
    if (ok && keep) return true;
    Discard(plan);
    return false;
}

bool AssetBuilder::MakeFile(const fs::path& file, const Json& doc, PlanBuilder::Shape shape, SceneObject* parent,
                            std::shared_ptr<const Assets::BuildPlan>& plan) {
    try {
        if (!plan) plan = assets_.PlanFor(file, doc);
        const bool read = !plan;
        bool clean = true;
        if (read) {
            ++assets_.plansRead_;
            plan = PlanBuilder::Read(assets_, file, doc, shape, problems_, clean);
            if (!plan) return false;
        }
        if (!Make(*plan, parent, clean, read)) return false;
        if (read) Assets::Share(file, plan);
        return true;
    } catch (const std::bad_alloc&) {
        // Reading the plan or making it ran out: nothing made is left (making cleans up after
        // itself).
        problems_.push_back({assets_.DisplayName(file), "", "out of memory while building"});
        return false;
    }
}

void AssetBuilder::MakeObjects(const Assets::BuildPlan& plan, SceneObject* parent) {
    using Kind = Assets::BuildPlan::Kind;
    auto object = [&](int i) { return objects_[static_cast<size_t>(i)]; };
    for (const Assets::BuildPlan::Step& step : plan.steps) {
        switch (step.kind) {
            case Kind::Object:
                objects_.push_back(&world_.CreateObject("Object", step.target < 0 ? parent : object(step.target)));
                break;
            case Kind::Name: object(step.target)->name = plan.texts[static_cast<size_t>(step.text)]; break;
            case Kind::Tag: object(step.target)->SetTag(plan.texts[static_cast<size_t>(step.text)]); break;
            case Kind::Active: object(step.target)->SetActive(step.flag); break;
            case Kind::Position: object(step.target)->SetLocalPosition(step.v); break;
            case Kind::Rotation: object(step.target)->SetLocalRotation(step.q); break;
            case Kind::Scale: object(step.target)->SetLocalScale(step.v); break;
            case Kind::Component: components_.push_back(&object(step.target)->AddComponent(*step.type, false)); break;
            case Kind::Enabled: components_[static_cast<size_t>(step.target)]->enabled_ = step.flag; break;
        }
    }
}

bool AssetBuilder::ReadFields(const Assets::BuildPlan& plan) {
    bool ok = true;
    BuildContext ctx(assets_, plan, objects_);
    for (const Assets::BuildPlan::Field& f : plan.fields) {
        Component& c = *components_[static_cast<size_t>(f.component)];
        ReadResult e;
        if (f.value) {
            ctx.In(f);
            try {
                e = f.field->read(c, *f.value, ctx);
            } catch (const std::bad_alloc&) {
                e = "out of memory";
            } catch (const std::exception& ex) {
                e = std::string(ex.what());
            }
        }
        // After the read, which may set the whole value anew.
        if (f.place) f.field->locate(c, f.place);
        if (!e) continue;
        ok = false;
        std::string pointer = PointerOf(plan.pointers, f.at), text = *e;
        if (f.key) pointer += "/" + PointerToken(*f.key);
        // Errors inside lists come back as "/3: problem".
        while (text.starts_with("/")) {
            auto sep = text.find(": ");
            if (sep == std::string::npos) break;
            pointer += text.substr(0, sep);
            text = text.substr(sep + 2);
        }
        if (!Report(plan, f.scope, std::move(pointer), std::move(text))) break;
    }
    return ok;
}

bool AssetBuilder::CheckComponents(const Assets::BuildPlan& plan) {
    bool ok = true;
    if (!BuildCheckers().empty()) {
        std::vector<const Component*>& made = scratch_->checked;
        made.assign(components_.begin(), components_.end());
        for (Assets::BuildChecker check : BuildCheckers())
            if (auto blame = check(made)) {
                ok = false;
                const Assets::BuildPlan::Written& w = plan.written.at(blame->first);
                Report(plan, w.scope, PointerOf(plan.pointers, w.at), std::move(blame->second));
            }
        made.clear();
    }
    for (const Assets::BuildPlan::Unset& u : plan.unset) {
        const Component& c = *components_[static_cast<size_t>(u.component)];
        // A component switched off in its file does not run, so needs none of its fields.
        if (!c.enabled() || !u.field->required(c)) continue;
        if (placed_) {
            const bool leftToPlacers = placed_();
            placed_ = [leftToPlacers] { return leftToPlacers; };
            if (leftToPlacers) return ok;
        }
        ok = false;
        const Assets::BuildPlan::Written& w = plan.written[static_cast<size_t>(u.component)];
        if (!Report(plan, w.scope, PointerOf(plan.pointers, w.at),
                    c.type().name + " needs \"" + u.field->name +
                        "\" (here, or in the \"with\" of a file that places this one)"))
            break;
    }
    return ok;
}

bool AssetBuilder::Report(const Assets::BuildPlan& plan, int scope, std::string pointer, std::string text) {
    if (++reported_ > AssetLimits::kProblems) {
        if (reported_ == AssetLimits::kProblems + 1)
            problems_.push_back({assets_.DisplayName(plan.files.front()), "", TooManyProblems()});
        return false;
    }
    const fs::path& file = plan.files[static_cast<size_t>(plan.scopes.FileOf(scope))];
    problems_.push_back({assets_.DisplayName(file), std::move(pointer), std::move(text)});
    return true;
}

void AssetBuilder::Discard(const Assets::BuildPlan& plan) {
    std::vector<SceneObject*> doomed;
    size_t made = 0;
    for (const Assets::BuildPlan::Step& step : plan.steps) {
        if (made == objects_.size()) break;
        if (step.kind != Assets::BuildPlan::Kind::Object) continue;
        if (step.target < 0) world_.CollectSubtree(*objects_[made], doomed);
        ++made;
    }
    world_.TearDown(doomed);
    objects_.clear();
    components_.clear();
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
    return &templates_.emplace(std::string(name), TemplateFile{std::move(*file), nullptr, nullptr}).first->second;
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
    return true;
}

std::shared_ptr<const Assets::BuildPlan> Assets::PlanFor(const fs::path& file, const nlohmann::json& doc) {
    std::shared_ptr<const BuildPlan> plan = Plans().Find(file.lexically_normal().string());
    if (!plan || plan->doc.get() != &doc || !Accepts(*plan)) return nullptr;
    return plan;
}

void Assets::Share(const fs::path& file, std::shared_ptr<const BuildPlan> plan) {
    if (plan->shareable) Plans().Put(file.lexically_normal().string(), std::move(plan));
}

const nlohmann::json* Assets::Load(const fs::path& file, std::vector<AssetProblem>& problems) {
    std::string key = file.lexically_normal().string();
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    const FileStamp stamp = FileStamp::Of(file);
    if (auto shared = SharedDocuments().Find(key, stamp)) return (cache_[key] = std::move(shared)).get();
    try {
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
    } catch (const std::bad_alloc&) {
        problems.push_back({DisplayName(file), "", "out of memory while reading"});
        return nullptr;
    }
}

SceneObject* Assets::Instantiate(std::string_view name, const InstantiateOptions& options,
                                 std::vector<AssetProblem>& problems) {
    TemplateFile* file = FindTemplateFile(name);
    if (!file) {
        const DataPlace* asked = options.askedBy;
        problems.push_back({asked ? asked->file : "assets", asked ? asked->pointer : "",
                            "no template named \"" + std::string(name) + "\""});
        return nullptr;
    }
    if (!file->doc) file->doc = Load(file->file, problems);
    if (!file->doc) return nullptr;
    AssetBuilder b(*this, world_, problems);
    // Held here: a creation step may make the world forget what it found.
    std::shared_ptr<const BuildPlan> plan = file->plan;
    if (!b.MakeFile(file->file, *file->doc, PlanBuilder::Shape::Template, options.parent, plan)) return nullptr;
    file->plan = plan;
    SceneObject* root = b.first();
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
    std::shared_ptr<const BuildPlan> plan;
    if (!b.MakeFile(*file, *doc, PlanBuilder::Shape::Scene, nullptr, plan)) return false;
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
    std::string folder = file.parent_path().filename().string();
    if (auto it = FolderCheckers().find(folder); it != FolderCheckers().end()) {
        it->second(*doc, a.DisplayName(file), problems);
        return problems;
    }
    // Built as a load builds it, into the scratch world, and removed again: no creation step
    // runs.
    bool clean = true;
    if (auto plan = PlanBuilder::Read(a, file, *doc, PlanBuilder::Shape::Either, problems, clean)) {
        AssetBuilder b(a, scratch, problems);
        // A template that other files place is checked whole through them.
        b.LeaveRequiredToPlacersIf([&] { return !FilesPlacing(file, root).empty(); });
        b.Make(*plan, nullptr, false, true);
    }
    return problems;
}

}  // namespace bs
