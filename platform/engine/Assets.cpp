#include "platform/engine/Assets.h"

#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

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

// Deepest chain of objects, counting each child and each placed template's root as one level
// (the shipped files use 11).
constexpr int kMaxObjectDepth = 32;

std::map<std::string, Assets::FileChecker>& FolderCheckers() {
    static std::map<std::string, Assets::FileChecker> checkers;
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
struct Scope {
    std::string file;
    std::map<std::string, SceneObject*, std::less<>> ids;
};

struct PendingField {
    Component* component;
    const FieldInfo* field;
    const Json* value;
    Scope* scope;
    std::string pointer;
};

}  // namespace

// One copy of a file's objects into the world: the objects and components are made first, then
// every field is read (so that references can point anywhere in the file), then the creation
// steps run.
class AssetBuilder {
public:
    AssetBuilder(Assets& assets, World& world, std::vector<AssetProblem>& problems)
        : assets_(assets), world_(world), problems_(problems) {}

    SceneObject* BuildObject(const Json& j, const std::string& ptr, Scope& scope, SceneObject* parent);
    bool ReadFields();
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
    Scope& NewScope(std::string file) {
        scopes_.push_back(Scope{std::move(file), {}});
        return scopes_.back();
    }
    void Problem(const Scope& scope, std::string pointer, std::string text) {
        problems_.push_back({scope.file, std::move(pointer), std::move(text)});
    }

private:
    SceneObject* PlaceTemplate(const Json& j, const std::string& ptr, Scope& scope, SceneObject* parent);
    // Reads the "components" list of an object, or the extra components of a placed template's
    // root (their references resolve in the placing file).
    void AddComponents(const Json& j, const std::string& ptr, Scope& scope, SceneObject& o);
    bool ApplyPlacement(const Json& j, const std::string& ptr, Scope& scope, SceneObject& o, bool placed);
    void ApplyOverride(const std::string& key, const Json& value, const std::string& ptr, Scope& outer,
                       Scope& inner, SceneObject& root);

    Assets& assets_;
    World& world_;
    std::vector<AssetProblem>& problems_;
    std::deque<Scope> scopes_;
    std::vector<PendingField> pending_;
    std::vector<Component*> components_;
    std::vector<SceneObject*> roots_;
    std::vector<std::string> templateStack_;
    // Objects being built, outermost first, through children and placed templates alike.
    int depth_ = 0;
};

namespace {
class ScopeContext : public ReadContext {
public:
    ScopeContext(Assets& assets, Scope& scope) : assets_(assets), scope_(scope) {}
    SceneObject* ResolveObject(const std::string& id, std::string& error) override {
        auto it = scope_.ids.find(id);
        if (it == scope_.ids.end()) {
            error = "no object with id \"" + id + "\" in this file";
            return nullptr;
        }
        return it->second;
    }
    bool TemplateExists(const std::string& name) override { return assets_.TemplateExists(name); }
    bool DataFileExists(std::string_view folder, std::string_view name) override {
        return assets_.FindDataFile(folder, name).has_value();
    }

private:
    Assets& assets_;
    Scope& scope_;
};

}  // namespace

const std::set<std::string, std::less<>> kObjectKeys = {"name", "id", "tag", "active", "position", "rotation",
                                                        "scale", "components", "children", "template", "with", "note"};

bool AssetBuilder::ApplyPlacement(const Json& j, const std::string& ptr, Scope& scope, SceneObject& o, bool) {
    ScopeContext ctx(assets_, scope);
    bool ok = true;
    // Reads one placement key if present; true when it was there and valid.
    auto read = [&](const char* key, auto& value) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (auto e = FieldCodec<std::decay_t<decltype(value)>>::Read(*it, value, ctx)) {
            Problem(scope, ptr + "/" + key, *e);
            ok = false;
            return false;
        }
        return true;
    };
    std::string text;
    if (read("name", text)) o.name = text;
    if (read("tag", text)) o.SetTag(text);
    bool active = true;
    if (read("active", active)) o.SetActive(active);
    Vec3 v;
    if (read("position", v)) o.SetLocalPosition(v);
    Quat q;
    if (read("rotation", q)) o.SetLocalRotation(q);
    if (read("scale", v)) o.SetLocalScale(v);
    return ok;
}

SceneObject* AssetBuilder::BuildObject(const Json& j, const std::string& ptr, Scope& scope, SceneObject* parent) {
    // Building recurses; a bound keeps a hostile file from running the stack out.
    if (depth_ >= kMaxObjectDepth) {
        Problem(scope, ptr, "objects nested deeper than " + std::to_string(kMaxObjectDepth) +
                                " levels (children and placed templates)");
        return nullptr;
    }
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(++d) {}
        ~Nest() { --depth; }
    } nest(depth_);
    if (!j.is_object()) {
        Problem(scope, ptr, std::string("expected an object, got ") + j.type_name());
        return nullptr;
    }
    for (auto& [key, value] : j.items())
        if (!kObjectKeys.contains(key)) Problem(scope, ptr + "/" + PointerToken(key), "unknown key \"" + key + "\"");
    if (j.contains("template")) return PlaceTemplate(j, ptr, scope, parent);
    if (j.contains("with")) Problem(scope, ptr + "/with", "\"with\" goes with \"template\"");

    SceneObject& o = world_.CreateObject("Object", parent);
    if (!parent) AddRoot(&o);
    ApplyPlacement(j, ptr, scope, o, false);

    if (auto it = j.find("id"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            Problem(scope, ptr + "/id", "expected a non-empty text");
        } else if (!scope.ids.emplace(it->get<std::string>(), &o).second) {
            Problem(scope, ptr + "/id", "id \"" + it->get<std::string>() + "\" is used twice");
        }
    }

    AddComponents(j, ptr, scope, o);

    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            Problem(scope, ptr + "/children", "expected a list");
        } else {
            for (size_t i = 0; i < it->size(); ++i)
                BuildObject((*it)[i], ptr + "/children/" + std::to_string(i), scope, &o);
        }
    }
    return &o;
}

void AssetBuilder::AddComponents(const Json& j, const std::string& ptr, Scope& scope, SceneObject& o) {
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) {
            Problem(scope, ptr + "/components", "expected a list");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& cj = (*it)[i];
                std::string cptr = ptr + "/components/" + std::to_string(i);
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    Problem(scope, cptr, "a component needs a \"type\"");
                    continue;
                }
                std::string typeName = cj["type"].get<std::string>();
                const TypeInfo* type = TypeInfo::Find(typeName);
                if (!type || !type->create) {
                    Problem(scope, cptr + "/type", "unknown component \"" + typeName + "\"");
                    continue;
                }
                Component& c = o.AddComponent(*type, false);
                components_.push_back(&c);
                for (auto& [key, value] : cj.items()) {
                    if (key == "type" || key == "note") continue;
                    if (key == "enabled") {
                        if (!value.is_boolean())
                            Problem(scope, cptr + "/enabled", "expected bool");
                        else
                            c.enabled_ = value.get<bool>();
                        continue;
                    }
                    const FieldInfo* f = type->FindField(key);
                    if (!f) {
                        Problem(scope, cptr + "/" + PointerToken(key), typeName + " has no field \"" + key + "\"");
                        continue;
                    }
                    pending_.push_back({&c, f, &value, &scope, cptr + "/" + PointerToken(key)});
                }
            }
        }
    }
}

SceneObject* AssetBuilder::PlaceTemplate(const Json& j, const std::string& ptr, Scope& scope, SceneObject* parent) {
    const Json& nameJson = j["template"];
    if (!nameJson.is_string()) {
        Problem(scope, ptr + "/template", "expected a template name");
        return nullptr;
    }
    std::string name = nameJson.get<std::string>();
    auto file = assets_.FindTemplate(name);
    if (!file) {
        Problem(scope, ptr + "/template", "no template named \"" + name + "\"");
        return nullptr;
    }
    if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end()) {
        Problem(scope, ptr + "/template", "template \"" + name + "\" places itself");
        return nullptr;
    }
    std::vector<AssetProblem> loadProblems;
    const Json* doc = assets_.Load(*file, loadProblems);
    if (!doc) {
        problems_.insert(problems_.end(), loadProblems.begin(), loadProblems.end());
        Problem(scope, ptr + "/template", "template \"" + name + "\" cannot be read");
        return nullptr;
    }
    Scope& inner = NewScope(assets_.DisplayName(*file));
    if (!doc->is_object() || !doc->contains("root")) {
        Problem(inner, "", "a template file holds {\"root\": object}");
        Problem(scope, ptr + "/template", "template \"" + name + "\" cannot be built");
        return nullptr;
    }
    templateStack_.push_back(name);
    SceneObject* o = BuildObject((*doc)["root"], "/root", inner, parent);
    templateStack_.pop_back();
    if (!o) {
        // The template's own lines say why; this one says which placement it breaks.
        Problem(scope, ptr + "/template", "template \"" + name + "\" cannot be built");
        return nullptr;
    }
    ApplyPlacement(j, ptr, scope, *o, true);

    std::string id;
    if (auto it = j.find("id"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            Problem(scope, ptr + "/id", "expected a non-empty text");
        } else {
            id = it->get<std::string>();
            if (!scope.ids.emplace(id, o).second) Problem(scope, ptr + "/id", "id \"" + id + "\" is used twice");
            for (auto& [innerId, obj] : inner.ids) scope.ids.emplace(id + "/" + innerId, obj);
        }
    }
    AddComponents(j, ptr, scope, *o);
    if (auto it = j.find("with"); it != j.end()) {
        if (!it->is_object()) {
            Problem(scope, ptr + "/with", "expected an object of overrides");
        } else {
            for (auto& [key, value] : it->items())
                ApplyOverride(key, value, ptr + "/with/" + PointerToken(key), scope, inner, *o);
        }
    }
    return o;
}

void AssetBuilder::ApplyOverride(const std::string& key, const Json& value, const std::string& ptr, Scope& outer,
                            Scope& inner, SceneObject& root) {
    SceneObject* target = &root;
    std::string rest = key;
    if (auto colon = key.find(':'); colon != std::string::npos) {
        std::string innerId = key.substr(0, colon);
        rest = key.substr(colon + 1);
        auto it = inner.ids.find(innerId);
        if (it == inner.ids.end()) {
            Problem(outer, ptr, "the template has no object with id \"" + innerId + "\"");
            return;
        }
        target = it->second;
    }
    auto dot = rest.find('.');
    if (dot == std::string::npos) {
        static const std::set<std::string, std::less<>> props = {"name", "tag", "active", "position", "rotation", "scale"};
        if (!props.contains(rest)) {
            Problem(outer, ptr, "cannot override \"" + rest + "\" (name, tag, active, position, rotation, scale or Component.field)");
            return;
        }
        Json one = Json::object();
        one[rest] = value;
        size_t before = problems_.size();
        ApplyPlacement(one, "", outer, *target, true);
        for (size_t i = before; i < problems_.size(); ++i) problems_[i].pointer = ptr;
        return;
    }
    std::string typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
    const TypeInfo* type = TypeInfo::Find(typeName);
    if (!type) {
        Problem(outer, ptr, "unknown component \"" + typeName + "\"");
        return;
    }
    Component* c = nullptr;
    for (auto& comp : target->components())
        if (&comp->type() == type) {
            c = comp.get();
            break;
        }
    if (!c) {
        Problem(outer, ptr, "object \"" + target->name + "\" has no " + typeName);
        return;
    }
    if (fieldName == "enabled") {
        if (!value.is_boolean())
            Problem(outer, ptr, "expected bool");
        else
            c->enabled_ = value.get<bool>();
        return;
    }
    const FieldInfo* f = type->FindField(fieldName);
    if (!f) {
        Problem(outer, ptr, typeName + " has no field \"" + fieldName + "\"");
        return;
    }
    // Read with the outer file's ids: an override may point anywhere in the placing file.
    pending_.push_back({c, f, &value, &outer, ptr});
}

bool AssetBuilder::ReadFields() {
    bool ok = true;
    for (auto& p : pending_) {
        ScopeContext ctx(assets_, *p.scope);
        ReadResult e;
        try {
            e = p.field->read(*p.component, *p.value, ctx);
        } catch (const std::exception& ex) {
            e = std::string(ex.what());
        }
        if (!e) continue;
        ok = false;
        std::string pointer = p.pointer, text = *e;
        // Errors inside lists come back as "/3: problem".
        while (text.starts_with("/")) {
            auto sep = text.find(": ");
            if (sep == std::string::npos) break;
            pointer += text.substr(0, sep);
            text = text.substr(sep + 2);
        }
        Problem(*p.scope, pointer, text);
    }
    pending_.clear();
    return ok;
}


// --- Assets ----------------------------------------------------------------------------------

void Assets::RegisterFolderChecker(const std::string& folder, FileChecker checker) { FolderCheckers()[folder] = checker; }

std::optional<fs::path> Assets::FindTemplate(std::string_view name) const { return FindTemplateUnder(root_, name); }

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
    if (!IsPlainName(name)) return std::nullopt;
    fs::path p = root_ / folder / (std::string(name) + ".json");
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
    return std::nullopt;
}

std::string Assets::DisplayName(const fs::path& file) const {
    if (auto it = displayNames_.find(file.native()); it != displayNames_.end()) return it->second;
    std::error_code ec;
    fs::path rel = fs::relative(file, root_.parent_path(), ec);
    std::string name = ec || rel.empty() || rel.native().starts_with("..") ? file.string() : rel.string();
    displayNames_.emplace(file.native(), name);
    return name;
}

void Assets::ClearCache() {
    displayNames_.clear();
    for (auto& [key, doc] : cache_) SharedDocuments().Drop(key);
    cache_.clear();
}

const nlohmann::json* Assets::Load(const fs::path& file, std::vector<AssetProblem>& problems) {
    std::string key = file.lexically_normal().string();
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    const FileStamp stamp = FileStamp::Of(file);
    if (auto shared = SharedDocuments().Find(key, stamp)) return (cache_[key] = std::move(shared)).get();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problems.push_back({DisplayName(file), "", "cannot be read"});
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    JsonError error;
    auto doc = ParseJson(text.str(), error);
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
    auto file = FindTemplate(name);
    if (!file) {
        problems.push_back({"assets", "", "no template named \"" + std::string(name) + "\""});
        return nullptr;
    }
    const Json* doc = Load(*file, problems);
    if (!doc) return nullptr;
    AssetBuilder b(*this, world_, problems);
    Scope& scope = b.NewScope(DisplayName(*file));
    if (!doc->is_object() || !doc->contains("root")) {
        b.Problem(scope, "", "a template file holds {\"root\": object}");
        return nullptr;
    }
    size_t before = problems.size();
    SceneObject* root = b.BuildObject((*doc)["root"], "/root", scope, options.parent);
    b.ReadFields();
    if (!root || problems.size() > before) {
        if (root) {
            if (options.parent) b.AddRoot(root);
            b.Discard();
        }
        return nullptr;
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
    Scope& scope = b.NewScope(DisplayName(*file));
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        b.Problem(scope, "", "a scene file holds {\"objects\": [object, ...]}");
        return false;
    }
    size_t before = problems.size();
    const Json& list = (*doc)["objects"];
    for (size_t i = 0; i < list.size(); ++i) b.BuildObject(list[i], "/objects/" + std::to_string(i), scope, nullptr);
    b.ReadFields();
    if (problems.size() > before) {
        b.Discard();
        return false;
    }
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
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        JsonError error;
        if (auto doc = ParseJson(text.str(), error)) {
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
    std::string display = a.DisplayName(file);
    std::string folder = file.parent_path().filename().string();
    if (auto it = FolderCheckers().find(folder); it != FolderCheckers().end()) {
        it->second(*doc, display, problems);
        return problems;
    }
    AssetBuilder b(a, scratch, problems);
    Scope& scope = b.NewScope(display);
    if (doc->is_object() && doc->contains("root")) {
        b.BuildObject((*doc)["root"], "/root", scope, nullptr);
    } else if (doc->is_object() && doc->contains("objects") && (*doc)["objects"].is_array()) {
        const Json& list = (*doc)["objects"];
        for (size_t i = 0; i < list.size(); ++i) b.BuildObject(list[i], "/objects/" + std::to_string(i), scope, nullptr);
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
