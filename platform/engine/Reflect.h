#pragma once
// Reflection: each component type lists its fields, entry points and timed sequences once, in a
// static Describe(TypeBuilder<T>&). The data-file reader, the validator and the inspector all
// work from that table.
//
//   class Tower : public bs::Component {
//   public:
//       int ID = 0;
//       std::vector<bs::Ref<>> bricks;
//       void Chop();
//       bs::Sequence Regrow();
//       static void Describe(bs::TypeBuilder<Tower>& t) {
//           t.Field("ID", &Tower::ID).Field("bricks", &Tower::bricks);
//           t.Entry("Chop", &Tower::Chop).Sequence("Regrow", &Tower::Regrow);
//       }
//   };
//   BS_REGISTER_COMPONENT(Tower)   // in Tower.cpp
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sequence.h"

namespace bs {

using Json = nlohmann::json;

/// Where a value of a data file is, or would be had it been given ("assets/levels/1.json" and
/// "/root/children/3/components/0/midMan"), for a problem found after the file was read.
struct DataPlace {
    std::string file;
    std::string pointer;
};

/// A reference to a stored template by name (a soldier, a falling-bricks effect...).
struct TemplateRef {
    std::string name;
    /// Where the name was read, or would have been (set by the builder); null for a name set in
    /// code.
    std::shared_ptr<const DataPlace> from;
    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
};

/// A surface look: renderers carry one; the game swaps them (a captured base).
struct Material {
    std::string name;
    Color color;
    friend bool operator==(const Material&, const Material&) = default;
};

/// Names of an enumeration's values for data files: specialise with a table of pairs.
///   template <> struct EnumNames<MidMan> { static constexpr std::pair<const char*, MidMan> values[] = {...}; };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::values; };

template <NamedEnum E>
const char* EnumName(E value) {
    for (auto& [name, v] : EnumNames<E>::values)
        if (v == value) return name;
    return "?";
}

template <class T>
const TypeInfo& TypeOf();

/// Resolves references while a data file is read. Implemented by the asset reader.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    /// The object a reference text names, or nullptr with `error` set.
    virtual SceneObject* ResolveObject(const std::string& id, std::string& error) = 0;
    /// Whether a template of this name can be loaded.
    virtual bool TemplateExists(const std::string& name) = 0;
    /// Whether assets/FOLDER/NAME.json exists under a name the loader accepts.
    virtual bool DataFileExists(std::string_view folder, std::string_view name) = 0;
};

/// Reads one JSON value into a field; returns an error text or nothing.
template <class T, class = void>
struct FieldCodec;

using ReadResult = std::optional<std::string>;

/// "/index: problem": an error found at one element of a list.
inline std::string AtIndex(size_t index, std::string_view problem) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "/" + to_string(i) + ...
    std::string out = "/";
    out += std::to_string(index);
    out += ": ";
    out += problem;
    return out;
}

inline ReadResult KindError(const char* expected, const Json& j) {
    return std::string("expected ") + expected + ", got " + j.type_name();
}

/// A number that fits a float (a larger one would turn into infinity and spread through the
/// transforms and the physics).
inline bool ToFloat(const Json& j, float& out) {
    const double v = j.get<double>();
    if (!(std::abs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(v);
    return true;
}

template <>
struct FieldCodec<float> {
    static constexpr const char* kind = "number";
    static ReadResult Read(const Json& j, float& out, ReadContext&) {
        if (!j.is_number()) return KindError(kind, j);
        if (!ToFloat(j, out)) return std::string("number out of range");
        return {};
    }
};
template <>
struct FieldCodec<int> {
    static constexpr const char* kind = "integer";
    static ReadResult Read(const Json& j, int& out, ReadContext&) {
        if (!j.is_number_integer()) return KindError(kind, j);
        if (j.is_number_unsigned() && j.get<uint64_t>() > INT32_MAX) return std::string("integer out of range");
        auto v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return std::string("integer out of range");
        out = static_cast<int>(v);
        return {};
    }
};
template <>
struct FieldCodec<bool> {
    static constexpr const char* kind = "bool";
    static ReadResult Read(const Json& j, bool& out, ReadContext&) {
        if (!j.is_boolean()) return KindError(kind, j);
        out = j.get<bool>();
        return {};
    }
};
template <>
struct FieldCodec<std::string> {
    static constexpr const char* kind = "text";
    static ReadResult Read(const Json& j, std::string& out, ReadContext&) {
        if (!j.is_string()) return KindError(kind, j);
        out = j.get_ref<const std::string&>();
        return {};
    }
};
template <NamedEnum E>
struct FieldCodec<E> {
    static constexpr const char* kind = "enum name";
    static ReadResult Read(const Json& j, E& out, ReadContext&) {
        if (!j.is_string()) return KindError(kind, j);
        const std::string& text = j.get_ref<const std::string&>();
        for (auto& [name, v] : EnumNames<E>::values)
            if (std::string_view(text) == name) {
                out = v;
                return {};
            }
        return "unknown value \"" + text + "\"";
    }
};

ReadResult ReadFloats(const Json& j, float* out, int minCount, int maxCount, int& count);

template <>
struct FieldCodec<Vec3> {
    static constexpr const char* kind = "vector [x, y, z]";
    static ReadResult Read(const Json& j, Vec3& out, ReadContext&) {
        int n = 0;
        float v[3];
        if (auto e = ReadFloats(j, v, 3, 3, n)) return e;
        out = Vec3(v[0], v[1], v[2]);
        return {};
    }
};
template <>
struct FieldCodec<Vec2> {
    static constexpr const char* kind = "vector [x, y]";
    static ReadResult Read(const Json& j, Vec2& out, ReadContext&) {
        int n = 0;
        float v[2];
        if (auto e = ReadFloats(j, v, 2, 2, n)) return e;
        out = Vec2(v[0], v[1]);
        return {};
    }
};
/// Rotations: [x, y, z] Euler degrees, or [x, y, z, w] a quaternion.
template <>
struct FieldCodec<Quat> {
    static constexpr const char* kind = "rotation [x, y, z] degrees or [x, y, z, w]";
    static ReadResult Read(const Json& j, Quat& out, ReadContext&);
};
/// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static constexpr const char* kind = "colour";
    static ReadResult Read(const Json& j, Color& out, ReadContext&);
};
/// Materials: a colour, or {"name": ..., "color": ...}.
template <>
struct FieldCodec<Material> {
    static constexpr const char* kind = "material";
    static ReadResult Read(const Json& j, Material& out, ReadContext&);
};
template <>
struct FieldCodec<TemplateRef> {
    static constexpr const char* kind = "template name";
    static ReadResult Read(const Json& j, TemplateRef& out, ReadContext& ctx) {
        if (j.is_null()) {
            out = {};
            return {};
        }
        if (!j.is_string()) return KindError(kind, j);
        out.name = j.get_ref<const std::string&>();
        if (!ctx.TemplateExists(out.name)) return "no template named \"" + out.name + "\"";
        return {};
    }
};
/// Object references: the id of an object in the same file (null = none).
template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr const char* kind = "object id";
    static ReadResult Read(const Json& j, Ref<SceneObject>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out = {};
            return {};
        }
        if (!j.is_string()) return KindError(kind, j);
        std::string error;
        SceneObject* o = ctx.ResolveObject(j.get_ref<const std::string&>(), error);
        if (!o) return error;
        out = o;
        return {};
    }
};
/// Component references: the id of an object in the same file that carries a T.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* kind = "object id";
    static ReadResult Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out = {};
            return {};
        }
        if (!j.is_string()) return KindError(kind, j);
        std::string error;
        SceneObject* o = ctx.ResolveObject(j.get_ref<const std::string&>(), error);
        if (!o) return error;
        T* c = o->Get<T>();
        if (!c) return "object \"" + j.get_ref<const std::string&>() + "\" has no " + TypeOf<T>().name;
        out = c;
        return {};
    }
};
template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kind = "list";
    static ReadResult Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) return KindError(kind, j);
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (auto e = FieldCodec<T>::Read(j[i], out[i], ctx)) return AtIndex(i, *e);
        return {};
    }
};

/// Maps an object of one build to its counterpart in another, for comparing two builds.
using ObjectMatch = std::function<const SceneObject*(const SceneObject*)>;

/// Whether two values of a field are the same, references compared through `match`.
template <class T, class = void>
struct FieldSame {
    static bool Same(const T& a, const T& b, const ObjectMatch&) { return a == b; }
};
template <>
struct FieldSame<Ref<SceneObject>> {
    static bool Same(const Ref<SceneObject>& a, const Ref<SceneObject>& b, const ObjectMatch& match) {
        return (a ? match(a.Get()) : nullptr) == b.Get();
    }
};
template <class T>
struct FieldSame<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Same(const Ref<T>& a, const Ref<T>& b, const ObjectMatch& match) {
        if (!a || !b) return !a && !b;
        return match(&a->gameObject()) == &b->gameObject();
    }
};
template <class T>
struct FieldSame<std::vector<T>> {
    static bool Same(const std::vector<T>& a, const std::vector<T>& b, const ObjectMatch& match) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!FieldSame<T>::Same(a[i], b[i], match)) return false;
        return true;
    }
};
template <>
struct FieldSame<TemplateRef> {
    static bool Same(const TemplateRef& a, const TemplateRef& b, const ObjectMatch&) {
        if (a.name != b.name || !a.from != !b.from) return false;
        return !a.from || (a.from->file == b.from->file && a.from->pointer == b.from->pointer);
    }
};

/// One reflected field. `read` returns an error; a leading "/n: " in it is a deeper pointer.
struct FieldInfo {
    std::string name;
    const char* kind;
    std::function<ReadResult(Component&, const Json&, ReadContext&)> read;
    /// Set for a field the component cannot do without: once every field of a file is read, it
    /// says whether this component (as read) needs the field given a value other than null.
    std::function<bool(const Component&)> required = {};
    /// For a field that keeps where in its file it was (or would have been) read: hands that on.
    /// Empty for the others.
    std::function<void(Component&, const std::shared_ptr<const DataPlace>&)> locate = {};
    /// Whether the field holds the same on two components of this type (FieldSame).
    std::function<bool(const Component&, const Component&, const ObjectMatch&)> same = {};
};

/// What the engine knows of a component type.
class TypeInfo {
public:
    std::string name;
    uint32_t steps = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, std::function<void(Component&)>, std::less<>> entries;
    std::map<std::string, std::function<Sequence(Component&)>, std::less<>> sequences;
    std::function<bool(const Component&)> isInstance;

    const FieldInfo* FindField(std::string_view field) const;

    /// The registered type of this name, or nullptr.
    static const TypeInfo* Find(std::string_view name);
    /// Every registered type, by name.
    static const std::map<std::string, const TypeInfo*, std::less<>>& All();
    static void Register(const TypeInfo& type);
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Members may be declared in a base class of T (a label's colour lives in Graphic).
    template <class F, class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Field(std::string name, F B::*member) {
        info_.fields.push_back(FieldInfo{std::move(name), FieldCodec<F>::kind,
                                         [member](Component& c, const Json& j, ReadContext& ctx) {
                                             return FieldCodec<F>::Read(j, static_cast<T&>(c).*member, ctx);
                                         },
                                         {}, Locator(member), Comparer(member)});
        return *this;
    }
    /// A field whose value must also pass `check` once read (it names a data file, say), so that
    /// the validator catches what only a load would find.
    template <class F, class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Field(std::string name, F B::*member, ReadResult (*check)(const F&, ReadContext&)) {
        info_.fields.push_back(FieldInfo{std::move(name), FieldCodec<F>::kind,
                                         [member, check](Component& c, const Json& j, ReadContext& ctx) {
                                             F& value = static_cast<T&>(c).*member;
                                             if (auto e = FieldCodec<F>::Read(j, value, ctx)) return e;
                                             return check(value, ctx);
                                         },
                                         {}, Locator(member), Comparer(member)});
        return *this;
    }
    /// Marks the field listed last as one the component needs from its file (a template it
    /// places, its team): a load or `validate` of a file that leaves it out, or gives null,
    /// names the component, unless the file switches the component off. `when` narrows it to
    /// the components that use it, judged on the values read.
    TypeBuilder& Required(bool (*when)(const T&) = nullptr) {
        info_.fields.back().required = [when](const Component& c) { return !when || when(static_cast<const T&>(c)); };
        return *this;
    }
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Entry(std::string name, void (B::*fn)()) {
        info_.entries[std::move(name)] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Sequence(std::string name, bs::Sequence (B::*fn)()) {
        info_.sequences[std::move(name)] = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        return *this;
    }

private:
    // A template named by a field keeps where it was named, for the line of a copy that fails.
    template <class F, class B>
    static std::function<void(Component&, const std::shared_ptr<const DataPlace>&)> Locator(F B::*member) {
        if constexpr (std::is_same_v<F, TemplateRef>)
            return [member](Component& c, const std::shared_ptr<const DataPlace>& place) {
                (static_cast<T&>(c).*member).from = place;
            };
        else
            return {};
    }

    template <class F, class B>
    static std::function<bool(const Component&, const Component&, const ObjectMatch&)> Comparer(F B::*member) {
        return [member](const Component& a, const Component& b, const ObjectMatch& match) {
            return FieldSame<F>::Same(static_cast<const T&>(a).*member, static_cast<const T&>(b).*member, match);
        };
    }

    TypeInfo& info_;
};

namespace detail {
template <class T, class Fn>
constexpr bool Overrides() {
    return !std::is_same_v<Fn, void (Component::*)()>;
}
std::string DemangledName(const char* mangled);
}  // namespace detail

/// The type table of T (built on first use from T::Describe, when T has one).
template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = detail::DemangledName(typeid(T).name());
        if constexpr (detail::Overrides<T, decltype(&T::OnPhysics)>()) t.steps |= kStepPhysics;
        if constexpr (detail::Overrides<T, decltype(&T::OnFrame)>()) t.steps |= kStepFrame;
        if constexpr (detail::Overrides<T, decltype(&T::OnLate)>()) t.steps |= kStepLate;
        if constexpr (detail::Overrides<T, decltype(&T::OnOverlay)>()) t.steps |= kStepOverlay;
        if constexpr (detail::Overrides<T, decltype(&T::OnQuit)>()) t.steps |= kStepQuit;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create = [] { return std::unique_ptr<Component>(new T()); };
        t.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if constexpr (requires(TypeBuilder<T>& b) { T::Describe(b); }) {
            TypeBuilder<T> b(t);
            T::Describe(b);
        }
        return t;
    }();
    return info;
}

namespace detail {
struct Registrar {
    explicit Registrar(const TypeInfo& t) { TypeInfo::Register(t); }
};
}  // namespace detail

}  // namespace bs

/// Makes a component type known to data files by its class name. Put in the type's .cpp file.
#define BS_REGISTER_COMPONENT(T) \
    static const ::bs::detail::Registrar bs_registrar_##T{::bs::TypeOf<T>()};
