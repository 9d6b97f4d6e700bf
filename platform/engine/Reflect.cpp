/*
 * Keeps the process-wide tables of component types and turns JSON values into floats, rotations,
 * colours and materials. Register enters a type under its name, and Find and All then look it up,
 * so a type must be registered before data that names it is read. The codecs for rotations and
 * colours get their numbers through ReadFloats, and the material codec hands its colour on to the
 * colour codec. An empty result means success; otherwise it holds the error text, prefixed with
 * the place inside the value.
 */
#include "platform/engine/Reflect.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

namespace bs {
namespace {
// Registrars run while static objects are initialised, in no fixed order between source files, so
// the map is built on the first call.
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> registry;
    return registry;
}

// The same by a hash of the name, for Find: every component read from a data file looks its type
// up. Keyed by the names the types hold (they live as long as the program).
std::unordered_map<std::string_view, const TypeInfo*>& ByName() {
    static std::unordered_map<std::string_view, const TypeInfo*> byName;
    return byName;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // An empty text has no first letter for the loop below to compare.
    if (field.empty()) return nullptr;
    // Every field read from a data file is looked up: the first letter rules out most names
    // before their texts are compared.
    for (auto& f : fields)
        if (f.name.size() == field.size() && f.name[0] == field[0] && f.name == field) return &f;
    return nullptr;
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
    auto& r = ByName();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

const std::map<std::string, const TypeInfo*, std::less<>>& TypeInfo::All() { return Registry(); }

void TypeInfo::Register(const TypeInfo& type) {
    Registry()[type.name] = &type;
    // The key is a view into the type's own name, so the TypeInfo must neither move nor be renamed
    // afterwards.
    ByName()[type.name] = &type;
}

namespace detail {
std::string DemangledName(const char* mangled) {
    int status = 0;
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : mangled;
    // The demangler allocates its result with malloc; on failure raw is null, which free accepts.
    std::free(raw);
    // Data files name types without their namespace: "Rigidbody", not "bs::Rigidbody".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}
}  // namespace detail

// Entries of `out` past the count read keep what the caller put there, and a failure midway leaves
// the earlier ones written.
ReadResult ReadFloats(const Json& j, float* out, int minCount, int maxCount, int& count) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
        std::string expected = minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " + std::to_string(maxCount);
        return "expected a list of " + expected + " numbers";
    }
    count = static_cast<int>(j.size());
    for (int i = 0; i < count; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return AtIndex(static_cast<size_t>(i), "expected number");
        if (!ToFloat(j[static_cast<size_t>(i)], out[i])) return AtIndex(static_cast<size_t>(i), "number out of range");
    }
    return {};
}

ReadResult FieldCodec<Quat>::Read(const Json& j, Quat& out, ReadContext&) {
    float v[4];
    int n = 0;
    if (auto e = ReadFloats(j, v, 3, 4, n)) return e;
    if (n == 3) {
        out = QuatFromEuler(Vec3(v[0], v[1], v[2]));
        return {};
    }
    // The file gives w last, while glm's constructor takes it first. After the division below, [0,
    // 0, 0, 2] is stored as the identity rotation.
    Quat q(v[3], v[0], v[1], v[2]);
    float len = glm::length(q);
    if (len < 1e-6f) return std::string("a rotation quaternion cannot be zero");
    out = q / len;
    return {};
}

ReadResult FieldCodec<Color>::Read(const Json& j, Color& out, ReadContext&) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return "expected \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"";
        float c[4] = {1, 1, 1, 1};
        // Each pass reads two digits after the '#': "#ff8000" gives 255/255, 128/255 and 0, and
        // alpha keeps its 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) return "bad hex colour \"" + s + "\"";
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return {};
    }
    float v[4] = {1, 1, 1, 1};
    int n = 0;
    if (auto e = ReadFloats(j, v, 3, 4, n)) return std::string("expected [r, g, b], [r, g, b, a] or \"#rrggbb\"");
    for (int i = 0; i < n; ++i)
        if (v[i] < 0 || v[i] > 1) return AtIndex(static_cast<size_t>(i), "colour components are 0 to 1");
    out = {v[0], v[1], v[2], v[3]};
    return {};
}

ReadResult FieldCodec<Material>::Read(const Json& j, Material& out, ReadContext& ctx) {
    if (j.is_object()) {
        // A key left out keeps the value `out` already had. Errors nest: {"color": [0, 2, 0]}
        // gives "/color: /1: colour components are 0 to 1".
        for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
            if (std::string_view(key) == "name") {
                if (!value.is_string()) return "/name: expected text";
                out.name = value.get_ref<const std::string&>();
            } else if (std::string_view(key) == "color") {
                if (auto e = FieldCodec<Color>::Read(value, out.color, ctx)) return "/color: " + *e;
            } else {
                return "/" + key + ": unknown material property";
            }
        }
        return {};
    }
    return FieldCodec<Color>::Read(j, out.color, ctx);
}

}  // namespace bs
