// Data files: copying templates (references remapped, creation steps during the copy), nested
// placements with overrides, and the reader's errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {

// Tests how JSON files become live objects, from reading a template or scene to resolving ids,
// applying overrides, running creation steps and reporting problems. The small components defined
// first give the files something to fill in, to fail on or to be refused for. A typical test
// writes files to disk, asks a world to instantiate or load them, and then compares the resulting
// tree, or the problems with their file and JSON pointer. Worlds keep what they have read, so a
// test that rewrites a file calls ClearCache or makes a new World before expecting the new
// content. Failed builds are checked to leave the object count as it was.
enum class Team { Blue = 0, Green = 1 };
template <>
struct EnumNames<Team> {
    // The names a file may use for the enum. Text outside this table is reported as an unknown
    // value, as the "Blu" case below shows.
    static constexpr std::pair<const char*, Team> values[] = {{"Blue", Team::Blue}, {"Green", Team::Green}};
};

namespace {

// Declared ahead because Sample holds a Ref<Part>, while Part is defined after it.
class Part;

// A component with one field of each kind the reader knows.
class Sample : public Component {
public:
    float speed = 1;
    int count = 0;
    bool open = false;
    std::string label;
    Team team = Team::Blue;
    Vec3 offset{0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    std::vector<int> steps;
    Ref<SceneObject> partner;
    Ref<Part> part;
    std::vector<Ref<SceneObject>> list;
    TemplateRef spawn;

    // What the creation step saw: references are already set when it runs.
    bool partnerSetAtCreation = false;
    // Stays false when no partner is named, so a test that relies on it must give the component
    // one.
    void OnCreate() override { partnerSetAtCreation = static_cast<bool>(partner); }

    // Ties the keys used in files to the members. A key that is not listed is reported as a
    // missing field, so a new member must be added here before a file can set it.
    // partnerSetAtCreation is left out on purpose of being a result, not data.
    static void Describe(TypeBuilder<Sample>& t) {
        t.Field("speed", &Sample::speed)
            .Field("count", &Sample::count)
            .Field("open", &Sample::open)
            .Field("label", &Sample::label)
            .Field("team", &Sample::team)
            .Field("offset", &Sample::offset)
            .Field("turn", &Sample::turn)
            .Field("tint", &Sample::tint)
            .Field("steps", &Sample::steps)
            .Field("partner", &Sample::partner)
            .Field("part", &Sample::part)
            .Field("list", &Sample::list)
            .Field("spawn", &Sample::spawn);
    }
};
// Makes the type name usable in a file's "components" list; a name that was not registered, such
// as "Sprocket" below, is an unknown component.
BS_REGISTER_COMPONENT(Sample)

class Part : public Component {
public:
    int value = 0;
    static void Describe(TypeBuilder<Part>& t) { t.Field("value", &Part::value); }
};
BS_REGISTER_COMPONENT(Part)

// A component whose making runs out of memory once `left` more have been made: a build that
// fails half-way.
class Fragile : public Component {
public:
    static inline int left = -1;  // -1: never fails
    Fragile() {
        // Counts down to the failure and then disarms itself. With left = 1 the first construction
        // leaves 0 and succeeds; the second sees 0, leaves -1 and throws; a third would succeed
        // again because -1 fails the first condition.
        if (left >= 0 && left-- == 0) throw std::bad_alloc();
    }
};
BS_REGISTER_COMPONENT(Fragile)

// Needs a template to send out unless it stays home; counts its creation steps.
class Needy : public Component {
public:
    bool home = false;
    TemplateRef spawn;
    // Shared by all instances and not reset between tests, so a test must compare against the
    // value it read beforehand.
    static inline int created = 0;
    void OnCreate() override { ++created; }
    static bool Sends(const Needy& n) { return !n.home; }
    static void Describe(TypeBuilder<Needy>& t) {
        // Required applies to spawn, the field added just before it, and Sends decides for each
        // instance whether the rule holds. A component with home set to true may therefore leave
        // spawn empty.
        t.Field("home", &Needy::home).Field("spawn", &Needy::spawn).Required(&Sends);
    }
};
BS_REGISTER_COMPONENT(Needy)

// A part the build checker below refuses while it is switched on (what only the whole build
// tells, as the navmesh's limits).
class Doomed : public Component {};
BS_REGISTER_COMPONENT(Doomed)

const bool kDoomedChecked = [] {
    // The checker receives the components of one build and answers with the index of the one it
    // refuses and a message. The loader turns that index into a file and pointer, so the index
    // must refer to the list as it was passed in.
    Assets::RegisterBuildChecker([](const std::vector<const Component*>& made) {
        for (size_t i = 0; i < made.size(); ++i)
            if (dynamic_cast<const Doomed*>(made[i]) && made[i]->enabled())
                return std::optional<std::pair<size_t, std::string>>(std::make_pair(i, "a doomed part"));
        // An empty optional means that the build is accepted.
        return std::optional<std::pair<size_t, std::string>>();
    });
    return true;
}();

// GoogleTest makes a new fixture for each TEST_F, so objects do not carry over from one test to
// the next. Mind the two spellings: w.assets.Write puts a file on disk, while w->assets is the
// loader of the world that reads it.
class AssetsTest : public ::testing::Test {
protected:
    test::TestWorld w{true};
};

// Two copies of one template are made so that a reference leaking from one copy into the other, or
// into the template, would show. Together they also cover one field of each kind.
TEST_F(AssetsTest, ACopyIsAFreshTreeWithReferencesIntoItself) {
    w.assets.Write("templates/pair.json", R"({"root": {
        "name": "pair", "id": "top",
        "components": [{"type": "Sample", "partner": "other", "part": "other", "list": ["top", "other"],
                        "speed": 2.5, "count": 3, "open": true, "label": "hi", "team": "Green",
                        "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": "#ff8000",
                        "steps": [1, 2], "spawn": "pair"}],
        "children": [{"name": "other", "id": "other", "position": [0, 1, 0],
                      "components": [{"type": "Part", "value": 7}]}]}})");
    SceneObject* a = w->Instantiate("pair");
    SceneObject* b = w->Instantiate("pair", Vec3(10, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    auto* sa = a->Get<Sample>();
    auto* sb = b->Get<Sample>();
    ASSERT_TRUE(sa && sb);

    EXPECT_EQ(sa->partner.Get(), a->child(0));
    EXPECT_EQ(sb->partner.Get(), b->child(0)) << "each copy refers into itself";
    // The file names an object, "other", but the field is a Ref<Part>, so the reader looks up the
    // Part on that object.
    EXPECT_EQ(sb->part.Get(), b->child(0)->Get<Part>());
    EXPECT_EQ(sb->list.size(), 2u);
    EXPECT_EQ(sb->list[0].Get(), b);
    EXPECT_TRUE(sa->partnerSetAtCreation) << "creation runs after every field is read, during the copy";
    // The child sits at local x = 0 under a root placed at x = 10, so its world position shows
    // that the placement moved the whole tree.
    EXPECT_FLOAT_EQ(b->child(0)->position().x, 10);

    EXPECT_FLOAT_EQ(sa->speed, 2.5f);
    EXPECT_EQ(sa->count, 3);
    EXPECT_TRUE(sa->open);
    EXPECT_EQ(sa->label, "hi");
    EXPECT_EQ(sa->team, Team::Green);
    EXPECT_EQ(sa->offset, Vec3(1, 2, 3));
    // File angles are in degrees: a turn of 90 about y carries the z axis onto the x axis. The
    // tolerance covers the rounding of the conversion.
    EXPECT_NEAR((sa->turn * Vec3(0, 0, 1)).x, 1, 1e-5);
    // The green byte of #ff8000 is hexadecimal 80, that is 128, scaled by 255.
    EXPECT_FLOAT_EQ(sa->tint.g, 128.0f / 255.0f);
    EXPECT_EQ(sa->steps, (std::vector<int>{1, 2}));
    // A template may name itself in a spawn field, since that stores only a name. Placing itself
    // as a child is an error, as the last row of the bad data cases shows.
    EXPECT_EQ(sa->spawn.name, "pair");
}

// A plain key in "with", such as "Part.value", addresses the root of the placed template, and a
// prefix such as "brick:" addresses the object with that inner id. Stack is placed twice with
// overrides on the second only, which would show an override written into the shared template
// instead of the copy.
TEST_F(AssetsTest, NestedPlacementsApplyTheirOverrides) {
    w.assets.Write("templates/stack.json", R"({"root": {
        "name": "stack", "id": "stack", "components": [{"type": "Part", "value": 1}],
        "children": [{"name": "brick", "id": "brick", "components": [{"type": "Part", "value": 2}]}]}})");
    w.assets.Write("templates/base.json", R"({"root": {
        "name": "base", "id": "base",
        "components": [{"type": "Sample", "partner": "s2/brick"}],
        "children": [
            {"template": "stack", "id": "s1"},
            {"template": "stack", "id": "s2", "name": "second", "position": [0, 3, 0],
             "with": {"Part.value": 5, "brick:Part.value": 9, "brick:active": false, "tag": "myTower"}}]}})");
    SceneObject* base = w->Instantiate("base");
    ASSERT_TRUE(base);
    SceneObject* s1 = base->child(0);
    SceneObject* s2 = base->child(1);
    EXPECT_EQ(s1->Get<Part>()->value, 1) << "the first placement keeps the template's values";
    EXPECT_EQ(s2->name, "second");
    EXPECT_EQ(s2->tag(), "myTower");
    EXPECT_EQ(s2->Get<Part>()->value, 5);
    EXPECT_EQ(s2->child(0)->Get<Part>()->value, 9);
    EXPECT_FALSE(s2->child(0)->activeSelf());
    // The reference stands on the root, ahead of the children it names in the file, so it can only
    // be resolved once the placements below have been made.
    EXPECT_EQ(base->Get<Sample>()->partner.Get(), s2->child(0)) << "ids inside placements are placed/inner";
}

// The "anchor" id belongs to the scene and means nothing inside pair.json. An override is resolved
// among the ids of the file that writes it, and this happens before the creation step runs.
TEST_F(AssetsTest, APlacementMayReferToObjectsOutsideTheTemplate) {
    w.assets.Write("templates/pair.json", R"({"root": {"name": "pair", "components": [{"type": "Sample"}]}})");
    w.assets.Write("scenes/s.json", R"({"objects": [
        {"name": "anchor", "id": "anchor"},
        {"template": "pair", "id": "p", "with": {"Sample.partner": "anchor"}}]})");
    ASSERT_TRUE(w->LoadSceneNow("s"));
    auto* sample = w->FindFirst<Sample>();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->partner.Get(), w->FindByName("anchor"));
    EXPECT_TRUE(sample->partnerSetAtCreation);
}

// The placed copy ends up with two Sample components, one from the template and one from the
// scene. "Sample.enabled" in "with" reaches only the template's own; the added one stays enabled
// and can refer both to the scene's anchor and, through "p/in", into the copy it is attached to.
TEST_F(AssetsTest, APlacementMayAddComponentsThatReferIntoTheCopy) {
    w.assets.Write("templates/pair.json", R"({"root": {"name": "pair", "components": [{"type": "Sample"}],
        "children": [{"name": "inner", "id": "in", "components": [{"type": "Part", "value": 4}]}]}})");
    w.assets.Write("scenes/s.json", R"({"objects": [
        {"name": "anchor", "id": "anchor"},
        {"template": "pair", "id": "p", "with": {"Sample.enabled": false},
         "components": [{"type": "Part", "value": 9},
                        {"type": "Sample", "partner": "anchor", "part": "p/in", "list": ["p", "p/in"]}]}]})");
    ASSERT_TRUE(w->LoadSceneNow("s"));
    SceneObject* pair = w->FindByName("pair");
    ASSERT_TRUE(pair);
    std::vector<Sample*> samples;
    pair->GetAll(samples);
    ASSERT_EQ(samples.size(), 2u);
    // The template's own component comes first and keeps its override.
    EXPECT_FALSE(samples[0]->enabled());
    EXPECT_FALSE(samples[0]->partner);
    EXPECT_TRUE(samples[1]->enabled());
    EXPECT_TRUE(samples[1]->partnerSetAtCreation);
    EXPECT_EQ(samples[1]->part->value, 4);
    ASSERT_EQ(samples[1]->list.size(), 2u);
    EXPECT_EQ(samples[1]->list[0].Get(), pair);
    // Get looks at the object itself: the template's Part with value 4 is on the child, so the
    // root answers with the added one, 9.
    EXPECT_EQ(pair->Get<Part>()->value, 9);

    // Its problems are the placing file's.
    w.assets.Write("scenes/bad.json", R"({"objects": [{"template": "pair", "components": [{"type": "Nope"}]}]})");
    // LoadSceneNow returns only a bool and sends its problems to the log, so they are captured
    // here to be examined.
    LogCapture quiet;
    EXPECT_FALSE(w->LoadSceneNow("bad"));
    EXPECT_TRUE(quiet.Contains("/objects/0/components/0/type")) << (quiet.lines.empty() ? "" : quiet.lines[0]);
}

// Here the root of a template is itself a placement, so one object gets its parts from two files.
// The override changes body's Part from 1 to 2, and "b/arm" reaches body's child through the id
// given to the placement.
TEST_F(AssetsTest, APlacementMayAddComponentsToThePlacedRoot) {
    w.assets.Write("templates/body.json", R"({"root": {"name": "body", "components": [{"type": "Part", "value": 1}],
        "children": [{"name": "arm", "id": "arm"}]}})");
    w.assets.Write("templates/fighter.json", R"({"root": {"template": "body", "id": "b",
        "components": [{"type": "Sample", "count": 3, "partner": "b/arm"}], "with": {"Part.value": 2}}})");
    SceneObject* f = w->Instantiate("fighter");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Get<Sample>());
    EXPECT_EQ(f->Get<Sample>()->count, 3);
    EXPECT_EQ(f->Get<Sample>()->partner.Get(), f->child(0));
    EXPECT_TRUE(f->Get<Sample>()->partnerSetAtCreation);
    EXPECT_EQ(f->Get<Part>()->value, 2);
    // Order matters to code that takes the first match: the template's components come before
    // those added by the placing file.
    EXPECT_EQ(&*f->components().front(), static_cast<Component*>(f->Get<Part>())) << "after the template's own";
}

// Each row breaks one thing in the root object, and the first problem must contain the expected
// text. The Sample whose part is "self" names an object that does exist but has no Part, which is
// a different error from the unknown id "nobody" in the row above it.
TEST_F(AssetsTest, BadDataIsReportedWithFileAndPointerAndNothingIsMade) {
    struct Case {
        const char* body;  // the root object
        const char* expected;
    };
    const Case cases[] = {
        {R"({"components": [{"type": "Sprocket"}]})", "/templates/bad.json: /root/components/0/type: unknown component \"Sprocket\""},
        {R"({"components": [{"type": "Part", "valeu": 1}]})", "/templates/bad.json: /root/components/0/valeu: Part has no field \"valeu\""},
        {R"({"components": [{"type": "Part", "value": "seven"}]})", "/templates/bad.json: /root/components/0/value:"},
        {R"({"components": [{"type": "Sample", "team": "Blu"}]})", "/root/components/0/team: unknown value \"Blu\""},
        {R"({"components": [{"type": "Sample", "partner": "nobody"}]})", "/root/components/0/partner:"},
        {R"({"components": [{"type": "Sample", "part": "self"}], "id": "self"})", "/root/components/0/part: object"},
        {R"({"components": [{"type": "Sample", "steps": [1, "x"]}]})", "/root/components/0/steps/1:"},
        {R"({"children": [{"template": "nothing"}]})", "/root/children/0/template: no template named \"nothing\""},
        {R"({"colour": [1, 0, 0]})", "/root/colour: unknown key \"colour\""},
        {R"({"children": [{"template": "bad"}]})", "places itself"},
    };
    for (const auto& c : cases) {
        w.assets.Write("templates/bad.json", std::string(R"({"root": )") + c.body + "}");
        // The same file name is rewritten for each row, so the world must drop the previous
        // content first.
        w->assets.ClearCache();
        std::vector<AssetProblem> problems;
        // Counted before the attempt, because a null result alone would not show objects left
        // behind by a copy given up half-way.
        auto before = w->objects().size();
        EXPECT_EQ(w->assets.Instantiate("bad", {}, problems), nullptr) << c.body;
        EXPECT_EQ(w->objects().size(), before) << "a copy with problems is discarded: " << c.body;
        ASSERT_FALSE(problems.empty()) << c.body;
        EXPECT_NE(problems[0].ToString().find(c.expected), std::string::npos)
            << "got: " << problems[0].ToString() << "\nwanted: " << c.expected;
    }
}

// `count` copies of `item`, comma-separated.
std::string Repeat(const std::string& item, size_t count) {
    std::string out;
    // The comma goes before each item except the first, so the text can stand inside a JSON array
    // as it is; a count of 0 gives an empty string.
    for (size_t i = 0; i < count; ++i) (out += i ? "," : "") += item;
    return out;
}

// Small files can ask for huge trees by placing one template many times, so there are limits per
// list as well as for a whole build. Each limit has a row that passes it, and the pointer in the
// expected line names the list or the placement where that happened.
TEST_F(AssetsTest, WhatAFileAsksToMakeIsBoundedBeforeItIsMade) {
    // Helpers placed by the cases: a thousand empty objects; a thousand with three components;
    // one object reading a list of a hundred thousand numbers.
    w.assets.Write("templates/wide.json", R"({"root": {"children": [)" + Repeat("{}", 1000) + "]}}");
    // One placement makes 3000 components. Thirty-three of them make 99000, and the thirty-fourth,
    // index 33, passes 100000, while the objects are then only about 34000 and still under their
    // own limit.
    w.assets.Write("templates/busy.json",
                   R"({"root": {"children": [)" +
                       Repeat(R"({"components": [{"type": "Part"}, {"type": "Part"}, {"type": "Part"}]})", 1000) + "]}}");
    // Ten of these lists hold exactly 1000000 numbers, and the limit is already reported at the
    // tenth, index 9. So the count includes something besides the bare list items.
    w.assets.Write("templates/long.json",
                   R"({"root": {"components": [{"type": "Sample", "steps": [)" + Repeat("1", 100000) + "]}]}}");
    struct Case {
        const char* what;
        std::string root;  // the root object of the template "big"
        const char* line;  // the one line its build and its check give
    };
    // A placement of wide makes 1001 objects, its root and 1000 children. With big's own root, 49
    // placements give 49050 objects and the fiftieth, index 49, gives 50051, which is past 50000.
    // The list rows need no such sum: 1001 children or 65 components are one more than the limit
    // allows.
    const Case cases[] = {
        {"children of one object", R"({"children": [)" + Repeat("{}", 1001) + "]}",
         "/templates/big.json: /root/children: 1001 objects in one list, more than the limit of 1000"},
        {"children of a nested object", R"({"children": [{"children": [)" + Repeat("{}", 20000) + "]}]}",
         "/templates/big.json: /root/children/0/children: 20000 objects in one list, more than the limit of 1000"},
        {"components of one object", R"({"components": [)" + Repeat(R"({"type": "Part"})", 65) + "]}",
         "/templates/big.json: /root/components: 65 components on one object, more than the limit of 64"},
        {"objects a placement multiplies", R"({"children": [)" + Repeat(R"({"template": "wide"})", 60) + "]}",
         "/templates/big.json: /root/children/49: one build of this file makes more than 50000 objects "
         "(placed templates included), the limit"},
        {"components a placement multiplies", R"({"children": [)" + Repeat(R"({"template": "busy"})", 40) + "]}",
         "/templates/big.json: /root/children/33: one build of this file makes more than 100000 components"},
        {"list items a placement multiplies", R"({"children": [)" + Repeat(R"({"template": "long"})", 11) + "]}",
         "/templates/big.json: /root/children/9: one build of this file makes more than 1000000 values read into "
         "fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = w.assets.Write("templates/big.json", R"({"root": )" + c.root + "}");
        w->assets.ClearCache();
        const size_t before = w->objects().size();
        std::vector<AssetProblem> problems;
        EXPECT_EQ(w->assets.Instantiate("big", {}, problems), nullptr);
        EXPECT_EQ(w->objects().size(), before);
        ASSERT_EQ(problems.size(), 1u) << problems[0].ToString();
        EXPECT_NE(problems[0].ToString().find(c.line), std::string::npos) << problems[0].ToString();
        // Checking a file without a world must give the same single line as building it, or a file
        // could pass the check and then fail in a running match.
        const auto checked = Assets::Validate(file, w.assets.path());
        ASSERT_EQ(checked.size(), 1u) << "validate goes through the same bounds";
        EXPECT_EQ(checked[0].ToString(), problems[0].ToString());
    }
    // Each placement of a broken template repeats its problems: the lines stop at a bound.
    w.assets.Write("templates/broken.json", R"({"root": {"children": [)" + Repeat("1", 100) + "]}}");
    // Broken has 100 children that are numbers instead of objects. Twenty placements would repeat
    // them into 2000 problems; the report keeps 1000 and adds one closing line, hence 1001.
    const auto file = w.assets.Write("templates/big.json", R"({"root": {"children": [)" +
                                                               Repeat(R"({"template": "broken"})", 20) + "]}}");
    const auto checked = Assets::Validate(file, w.assets.path());
    ASSERT_EQ(checked.size(), 1001u);
    EXPECT_EQ(checked.back().ToString(), w->assets.DisplayName(file) + ": /: more than 1000 problems, the rest was not read");

    // A scene's list is bounded like a list of children.
    w.assets.Write("scenes/crowd.json", R"({"objects": [)" + Repeat("{}", 1001) + "]}");
    LogCapture log;
    EXPECT_FALSE(w->LoadSceneNow("crowd"));
    EXPECT_TRUE(log.Contains("/scenes/crowd.json: /objects: 1001 objects in one list, more than the limit of 1000"));
    // A scene that is refused leaves the world without objects.
    EXPECT_TRUE(w->objects().empty());
}

// The failure comes from a component's constructor, after other objects of the same build have
// been made. The template holds two Fragile components, on "a" and on the child of "b", so left =
// 0 stops at the first and left = 1 at the second, one level deeper.
TEST_F(AssetsTest, ABuildThatFailsHalfWayRemovesEverythingItMade) {
    w.assets.Write("templates/ok.json", R"({"root": {"name": "ok", "components": [{"type": "Part", "value": 1}]}})");
    w.assets.Write("templates/half.json", R"({"root": {"name": "half", "components": [{"type": "Part"}],
        "children": [{"template": "ok"}, {"name": "a", "components": [{"type": "Fragile"}]},
                     {"name": "b", "children": [{"components": [{"type": "Fragile"}, {"type": "Part"}]}]},
                     {"template": "ok"}]}})");
    w.assets.Write("scenes/half.json", R"({"objects": [{"name": "gate"}, {"template": "half"}, {"name": "end"}]})");
    SceneObject* keeper = w->Instantiate("ok");
    ASSERT_TRUE(keeper);
    struct Case {
        const char* what;
        int left;  // Fragile components made before one fails
    };
    for (const Case& c : {Case{"the first of them", 0}, Case{"the second", 1}}) {
        SCOPED_TRACE(c.what);
        // Set again for each row, because the failure leaves the counter at -1.
        Fragile::left = c.left;
        const size_t before = w->objects().size();
        std::vector<AssetProblem> problems;
        // The copy is requested under keeper, so its child count below shows that no half-made
        // child stays attached.
        EXPECT_EQ(w->assets.Instantiate("half", {keeper, {}, {}}, problems), nullptr);
        EXPECT_EQ(w->objects().size(), before) << "nothing of the half-made copy is left";
        EXPECT_EQ(keeper->childCount(), 0);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].ToString(), w->assets.DisplayName(w.assets.path() / "templates" / "half.json") +
                                              ": /: out of memory while building");
    }
    // In the scene the failure comes after "gate" has been made, which must go too. The load also
    // removes keeper along with the other old objects, so that pointer must not be used from here
    // on.
    Fragile::left = 1;
    {
        LogCapture log;
        EXPECT_FALSE(w->LoadSceneNow("half"));
        EXPECT_TRUE(log.Contains("/scenes/half.json: /: out of memory while building"));
        EXPECT_TRUE(w->objects().empty());
    }
    Fragile::left = -1;
    SceneObject* whole = w->Instantiate("half");
    ASSERT_TRUE(whole) << "the same plan builds once memory is there";
    // The children are ok, a, b and ok again. The last one comes after both points of failure, so
    // its value shows that the build now runs to the end.
    EXPECT_EQ(whole->childCount(), 4);
    EXPECT_EQ(whole->child(3)->Get<Part>()->value, 1);
}

// Covers two checks that need the finished fields: the Required rule of Needy, and the registered
// build checker. Both have to wait until the overrides of the placing file are applied, since an
// override can cause the problem as well as cure it.
TEST_F(AssetsTest, AChecksFailureAfterTheFieldsAreReadLeavesNothingAndNamesTheComponent) {
    ASSERT_TRUE(kDoomedChecked);
    w.assets.Write("templates/sender.json", R"({"root": {"name": "sender", "children": [
        {"name": "arm", "id": "arm", "components": [{"type": "Part"}, {"type": "Needy"}]},
        {"name": "tail", "id": "tail", "components": [{"type": "Doomed", "enabled": false}]}]}})");
    // The sender file is named even when yard places it, because the component is written there;
    // the pointer is likewise the one inside sender.json.
    const std::string sender = w->assets.DisplayName(w.assets.path() / "templates" / "sender.json");
    const std::string needs = ": /root/children/0/components/1: Needy needs \"spawn\" (here, or in the \"with\" of a "
                              "file that places this one)";
    struct Case {
        const char* what;
        std::string with;     // the "with" of a yard placing the sender; empty: the sender alone
        std::string problem;  // empty: it builds
    };
    // The Doomed part is disabled in the template, so it is refused only in the row that enables
    // it. Setting home and disabling the component both lift the need for spawn, while an explicit
    // null counts as not given.
    const Case cases[] = {
        {"alone, nothing to send", "", sender + needs},
        {"placed, the field given null", R"("arm:Needy.spawn": null)", sender + needs},
        {"placed, a part the checker refuses switched on", R"("arm:Needy.spawn": "sender", "tail:Doomed.enabled": true)",
         sender + ": /root/children/1/components/0: a doomed part"},
        {"placed, the field given", R"("arm:Needy.spawn": "sender")", ""},
        {"placed, the component switched off", R"("arm:Needy.enabled": false)", ""},
        {"placed, staying home", R"("arm:Needy.home": true)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.assets.Write("templates/yard.json",
                       R"({"root": {"children": [{"template": "sender", "with": {)" + c.with + "}}]}}");
        // yard.json differs from row to row, so what was read for the last row has to go.
        w->assets.ClearCache();
        const std::string name = c.with.empty() ? "sender" : "yard";
        // Twice: the second is made from the plan the first read when that one was kept.
        for (int copy = 0; copy < 2; ++copy) {
            const size_t before = w->objects().size();
            // Read again on each pass, since the rows that build raise the shared counter.
            const int created = Needy::created;
            std::vector<AssetProblem> problems;
            SceneObject* made = w->assets.Instantiate(name, {}, problems);
            if (c.problem.empty()) {
                ASSERT_TRUE(made) << (problems.empty() ? "" : problems[0].ToString());
                // Each copy holds one Needy, and its creation step runs even in the row where the
                // component is switched off.
                EXPECT_EQ(Needy::created, created + 1);
                continue;
            }
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(w->objects().size(), before) << "nothing of the build is left";
            EXPECT_EQ(Needy::created, created) << "no creation step ran";
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].ToString(), c.problem);
        }
    }
}

// A template name is looked up when it is used, which may be long after the file that contains it
// was read. The reference therefore remembers where its name was written, and the error points
// there: to the template, or to the scene if an override replaced the name.
TEST_F(AssetsTest, AMissingTemplateNamedInAFileSaysWhereItWasNamed) {
    w.assets.Write("templates/gone.json", R"({"root": {"name": "gone"}})");
    w.assets.Write("templates/spawner.json", R"({"root": {"name": "spawner", "components": [
        {"type": "Part"}, {"type": "Sample", "spawn": "gone"}, {"type": "Sample"}]}})");
    w.assets.Write("scenes/spawners.json", R"({"objects": [{"name": "x"},
        {"template": "spawner", "with": {"Sample.spawn": null}}]})");
    struct Case {
        const char* what;
        const char* scene;  // built to hold the spawner, or nullptr for the template alone
        int sample;         // which Sample asks
        const char* line;
    };
    // The sample number counts only Sample components. The root's list begins with a Part, so
    // sample 0 is components/1 and sample 1 is components/2. The null in the scene clears the name
    // of the first Sample.
    const Case cases[] = {
        {"a name that was given", nullptr, 0, "/templates/spawner.json: /root/components/1/spawn: no template named \"gone\""},
        {"a name left out", nullptr, 1, "/templates/spawner.json: /root/components/2/spawn: no template named \"\""},
        {"a name overridden by a placement", "spawners", 0,
         "/scenes/spawners.json: /objects/1/with/Sample.spawn: no template named \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each row, because the previous one deleted it further down.
        w.assets.Write("templates/gone.json", R"({"root": {"name": "gone"}})");
        w->assets.ClearCache();
        SceneObject* spawner = nullptr;
        if (c.scene) {
            ASSERT_TRUE(w->LoadSceneNow(c.scene));
            spawner = w->FindByName("spawner");
        } else {
            spawner = w->Instantiate("spawner");
        }
        ASSERT_TRUE(spawner);
        std::vector<Sample*> samples;
        spawner->GetAll(samples);
        // Removed only after the spawner exists, so that building succeeds and only the later use
        // of the name fails. The cache is cleared next, or the world could still answer from the
        // copy it holds.
        std::filesystem::remove(w.assets.path() / "templates" / "gone.json");
        w->assets.ClearCache();
        LogCapture log;
        EXPECT_EQ(w->Instantiate(samples[static_cast<size_t>(c.sample)]->spawn), nullptr);
        // One failed use must log exactly one line, so the cause is not reported a second time
        // without its place.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.line), std::string::npos) << log.lines[0];
    }
}

// The doubled comma is on the second line of the text. Since nothing could be parsed, the pointer
// is just "/" and the position in the text takes its place.
TEST_F(AssetsTest, MalformedJsonNamesTheLineAndColumn) {
    w.assets.Write("templates/broken.json", "{\"root\": {\n  \"name\": \"x\",,\n}}");
    std::vector<AssetProblem> problems;
    EXPECT_EQ(w->assets.Instantiate("broken", {}, problems), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].ToString().find("/templates/broken.json: /: line 2"), std::string::npos)
        << problems[0].ToString();
}

// Template names are plain names, not paths. The first one would lead back to a file that exists
// if it were simply joined to the directory, so its refusal shows that the name itself is checked.
// The last line confirms that the same file is found under its plain name.
TEST_F(AssetsTest, NamesFromOutsideNeverReachOtherFiles) {
    w.assets.Write("templates/ok.json", R"({"root": {"name": "ok"}})");
    for (const char* name : {"../templates/ok", "/etc/passwd", "", "templates/ok", ".hidden"}) {
        LogCapture quiet;
        EXPECT_FALSE(w->assets.FindTemplate(name).has_value()) << name;
    }
    EXPECT_TRUE(w->assets.FindTemplate("ok").has_value());
}

// LoadScene only records the request, so objects stay valid for the rest of the frame;
// LoadSceneNow acts at once. The object made at run time belongs to no file and is removed all the
// same, which leaves one object.
TEST_F(AssetsTest, SceneLoadReplacesEveryObject) {
    w.assets.Write("scenes/a.json", R"({"objects": [{"name": "one"}, {"name": "two"}]})");
    w.assets.Write("scenes/b.json", R"({"objects": [{"name": "three"}]})");
    ASSERT_TRUE(w->LoadSceneNow("a"));
    Ref<SceneObject> one(w->FindByName("one"));
    w->CreateObject("made at run time");
    w->LoadScene("b");
    EXPECT_TRUE(one) << "applied at the end of the frame";
    w.Frames(1);
    EXPECT_FALSE(one);
    EXPECT_EQ(w->objects().size(), 1u);
    EXPECT_EQ(w->sceneName(), "b");
    // Both kinds of load are counted, the immediate one of "a" and the deferred one of "b".
    EXPECT_EQ(w->sceneLoads(), 2);
}

// Ids join through each level of placement: "m" places mid, whose "l" places leaf, whose child is
// "in", so the scene reaches that child as "m/l/in". Leaving out a level, as in "m/in", finds
// nothing, and an override prefix must also spell out the inner path.
TEST_F(AssetsTest, IdsThroughPlacementsBelongToTheFirstObjectGivenThem) {
    w.assets.Write("templates/leaf.json", R"({"root": {"name": "leaf", "id": "leaf", "children": [{"name": "in", "id": "in"}]}})");
    w.assets.Write("templates/mid.json", R"({"root": {"name": "mid", "children": [{"template": "leaf", "id": "l"}]}})");
    struct Case {
        const char* objects;  // the scene's objects before the probe
        const char* partner;  // what the probe refers to
        const char* found;    // the name of the object found, or nullptr when the scene fails
        const char* problem;  // a problem the failed scene logs
    };
    // Order decides when a literal id equals a joined one. With "m/l" given to "direct" first, the
    // name means that object, yet "m/l/in" still reaches the placed child. Given after the
    // placement, the literal "m/l/in" is a duplicate and the scene fails.
    const Case cases[] = {
        {R"({"template": "mid", "id": "m"})", "m/l/in", "in", nullptr},
        {R"({"template": "mid", "id": "m"})", "m/l", "leaf", nullptr},
        {R"({"template": "mid", "id": "m", "with": {"l/in:name": "renamed"}})", "m/l/in", "renamed", nullptr},
        // An id with a "/" of its own given first keeps it; the placed one of that id is not seen.
        {R"({"name": "direct", "id": "m/l"}, {"template": "mid", "id": "m"})", "m/l", "direct", nullptr},
        {R"({"name": "direct", "id": "m/l"}, {"template": "mid", "id": "m"})", "m/l/in", "in", nullptr},
        {R"({"template": "mid", "id": "m"}, {"name": "late", "id": "m/l/in"})", "m/l/in", nullptr,
         "/objects/1/id: id \"m/l/in\" is used twice"},
        {R"({"template": "mid", "id": "m"}, {"template": "leaf", "id": "m"})", "m/in", nullptr,
         "/objects/1/id: id \"m\" is used twice"},
        {R"({"template": "mid", "id": "m"})", "m/in", nullptr, "no object with id \"m/in\""},
        {R"({"template": "mid", "id": "m", "with": {"in:name": "x"}})", "m", nullptr,
         "the template has no object with id \"in\""},
    };
    for (const auto& c : cases) {
        // The probe comes last in the scene, after the objects whose ids are in question, and its
        // partner field shows which object the id led to.
        w.assets.Write("scenes/ids.json", std::string(R"({"objects": [)") + c.objects +
                                              R"(, {"name": "probe", "components": [{"type": "Sample", "partner": ")" +
                                              c.partner + R"("}]}]})");
        w->assets.ClearCache();
        LogCapture log;
        const bool loaded = w->LoadSceneNow("ids");
        SCOPED_TRACE(std::string(c.objects) + " -> " + c.partner);
        if (!c.found) {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(log.Contains(c.problem)) << (log.lines.empty() ? "" : log.lines[0]);
            continue;
        }
        ASSERT_TRUE(loaded) << (log.lines.empty() ? "" : log.lines[0]);
        auto* probe = w->FindFirst<Sample>();
        ASSERT_TRUE(probe && probe->partner);
        EXPECT_EQ(probe->partner->name, c.found);
    }
}

// Validate needs no world and reads on after the first problem, so one run lists both mistakes.
// The first also shows that true is not accepted for an integer field.
TEST_F(AssetsTest, ValidateReportsEveryProblemOfAFile) {
    auto file = w.assets.Write("templates/two.json", R"({"root": {"components": [
        {"type": "Part", "value": true}, {"type": "Nope"}]}})");
    auto problems = Assets::Validate(file, w.assets.path());
    ASSERT_EQ(problems.size(), 2u);
    std::string all = problems[0].ToString() + "\n" + problems[1].ToString();
    EXPECT_NE(all.find("/root/components/0/value"), std::string::npos) << all;
    EXPECT_NE(all.find("/root/components/1/type"), std::string::npos) << all;
}

// Compares pointers, not contents: equal addresses prove that two worlds use one parsed document.
// A world must still see a stable document while it works, so a rewritten file reaches only worlds
// that have not loaded it yet or have cleared their cache.
TEST_F(AssetsTest, WorldsShareEachParsedFileAndARewrittenFileIsReadAgain) {
    auto file = w.assets.Write("templates/shared.json", R"({"root": {"name": "old"}})");
    std::vector<AssetProblem> problems;
    const Json* first = w->assets.Load(file, problems);
    ASSERT_NE(first, nullptr);
    World second(w->config());
    EXPECT_EQ(second.assets.Load(file, problems), first) << "parsed once for the process";

    w.assets.Write("templates/shared.json", R"({"root": {"name": "newer"}})");
    World third(w->config());
    const Json* rewritten = third.assets.Load(file, problems);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ((*rewritten)["root"]["name"], "newer");
    // Worlds that already hold a copy keep it whole until they let it go.
    EXPECT_EQ(second.assets.Load(file, problems), first);
    // The old document is still alive because worlds hold it. It is read here before the first
    // world lets go of it; do not use this pointer after ClearCache.
    EXPECT_EQ((*first)["root"]["name"], "old");
    w->assets.ClearCache();
    EXPECT_EQ((*w->assets.Load(file, problems))["root"]["name"], "newer");
    EXPECT_TRUE(problems.empty());
}

// What a copy came out as, with each reference written as the path of the object it names
// under `top` ("?" outside it), so that copies in different worlds compare as text.
std::string Shape(const SceneObject& o, const SceneObject& top, const std::string& path = "") {
    // Finds the target by walking down from top and returns the child indexes on the way, so
    // "/1/0" is the first child of the second child. The top itself is ".", a null reference is
    // "none", and an object that is not under top is "?".
    auto where = [&](const SceneObject* target) -> std::string {
        // A std::function rather than auto, because the lambda calls itself by name.
        std::function<std::string(const SceneObject&, const std::string&)> find =
            [&](const SceneObject& at, const std::string& p) -> std::string {
            if (&at == target) return p.empty() ? "." : p;
            for (int i = 0; i < at.childCount(); ++i)
                if (auto f = find(*at.child(i), p + "/" + std::to_string(i)); !f.empty()) return f;
            return "";
        };
        std::string found = target ? find(top, "") : "none";
        return found.empty() ? "?" : found;
    };
    // Only the height is written, which is the one coordinate these templates change.
    // std::to_string prints six decimals, hence the "5.000000" expected below.
    std::string out = path + " " + o.name + " tag=" + o.tag() + " active=" + std::to_string(o.activeSelf()) +
                      " at=" + std::to_string(o.localPosition().y) + "\n";
    if (auto* p = o.Get<Part>()) out += "  Part " + std::to_string(p->value) + " on=" + std::to_string(p->enabled()) + "\n";
    // A Part reference is written as the path of the object that carries it, so both kinds of
    // reference compare in the same way.
    if (auto* s = o.Get<Sample>())
        out += "  Sample " + s->label + " " + std::to_string(s->count) + " partner=" + where(s->partner.Get()) +
               " part=" + where(s->part ? &s->part->gameObject() : nullptr) + "\n";
    for (int i = 0; i < o.childCount(); ++i) out += Shape(*o.child(i), top, path + "/" + std::to_string(i));
    return out;
}

// The text of the first copy is the yardstick for later ones, in the same world and in another. It
// is itself checked against two known lines first, since copies that are equally wrong would also
// agree.
TEST_F(AssetsTest, LaterCopiesInAnyWorldComeOutAsTheFirstBuiltIntoTheirOwnObjects) {
    // After the first copy of a file, copies follow the steps it took; each must still be a
    // tree of its own world's objects, and a file rewritten on disk must be built anew.
    w.assets.Write("templates/cell.json", R"({"root": {"name": "cell", "id": "cell",
        "components": [{"type": "Part", "value": 1}],
        "children": [{"name": "core", "id": "core", "position": [0, 2, 0], "components": [{"type": "Part", "value": 2}]}]}})");
    w.assets.Write("templates/hive.json", R"({"root": {"name": "hive", "id": "hive",
        "components": [{"type": "Sample", "partner": "c2/core", "part": "c1", "label": "queen", "count": 4}],
        "children": [
            {"template": "cell", "id": "c1", "tag": "first"},
            {"template": "cell", "id": "c2", "name": "second", "active": false,
             "with": {"Part.enabled": false, "core:Part.value": 9, "core:position": [0, 5, 0]},
             "components": [{"type": "Sample", "partner": "hive", "part": "c2/core", "label": "drone"}]}]}})");
    w.assets.Write("scenes/yard.json", R"({"objects": [{"name": "gate"}, {"template": "hive", "id": "h"},
        {"name": "keeper", "components": [{"type": "Sample", "partner": "h/c1/core", "label": "keeper"}]}]})");
    SceneObject* first = w->Instantiate("hive");
    ASSERT_TRUE(first);
    const std::string built = Shape(*first, *first);
    // From hive's root, "c2/core" is the first child of the second child, /1/0, and "c1" is the
    // first child, /0.
    EXPECT_NE(built.find("Sample queen 4 partner=/1/0 part=/0"), std::string::npos) << built;
    EXPECT_NE(built.find("/1/0 core tag=Untagged active=1 at=5.000000\n  Part 9"), std::string::npos) << built;

    struct Case {
        const char* what;
        World* world;
    };
    World second(w->config());
    for (const Case& c : {Case{"the same world", &*w}, Case{"another world", &second}}) {
        SceneObject* copy = c.world->Instantiate("hive");
        ASSERT_TRUE(copy) << c.what;
        EXPECT_NE(copy, first) << c.what;
        // Guards against a copy whose objects belong to the world that built the first one.
        EXPECT_EQ(&copy->world(), c.world) << c.what;
        EXPECT_EQ(Shape(*copy, *copy), built) << c.what;
    }

    // A scene placing the template, in two worlds: references across the placement too.
    ASSERT_TRUE(w->LoadSceneNow("yard"));
    ASSERT_TRUE(second.LoadSceneNow("yard"));
    for (World* world : {&*w, &second}) {
        SceneObject* keeper = world->FindByName("keeper");
        SceneObject* hive = world->FindByName("hive");
        ASSERT_TRUE(keeper && hive);
        EXPECT_EQ(keeper->Get<Sample>()->partner.Get(), hive->child(0)->child(0));
        // The scene replaced the copies made above, so the seven are gate, keeper, hive, its two
        // cells and a core in each cell. The pointer to the first copy is no longer valid.
        EXPECT_EQ(world->objects().size(), 7u);
    }

    // The placed template rewritten: a new world builds the new one; a world that holds the old
    // file keeps it until it lets it go.
    w.assets.Write("templates/cell.json", R"({"root": {"name": "cell", "id": "cell",
        "components": [{"type": "Part", "value": 3}],
        "children": [{"name": "core", "id": "core", "components": [{"type": "Part", "value": 2}]}]}})");
    World third(w->config());
    SceneObject* rebuilt = third.Instantiate("hive");
    ASSERT_TRUE(rebuilt);
    // hive.json itself did not change; only the cell it places did. Steps kept for hive must
    // therefore depend on the files placed inside it as well.
    EXPECT_EQ(rebuilt->child(0)->Get<Part>()->value, 3);
    EXPECT_EQ(second.Instantiate("hive")->child(0)->Get<Part>()->value, 1);
    // The temporary World lives until the end of the full expression, long enough for the value to
    // be read from its object.
    EXPECT_EQ(World(w->config()).Instantiate("hive")->child(0)->Get<Part>()->value, 3) << "the new steps are kept";
}

// The name is first found in levels/, and then a file of the same name appears in templates/,
// which is searched earlier. Without ClearCache the world would go on using the place it
// remembered.
TEST_F(AssetsTest, AWorldLooksForATemplateFileAgainAfterClearCache) {
    // A world keeps the file it found under a name, as it keeps the parsed file.
    w.assets.Write("levels/moved.json", R"({"root": {"name": "from levels"}})");
    SceneObject* first = w->Instantiate("moved");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "from levels");
    w.assets.Write("templates/moved.json", R"({"root": {"name": "from templates"}})");
    w->assets.ClearCache();
    SceneObject* second = w->Instantiate("moved");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "from templates") << "templates/ comes before levels/";
    EXPECT_EQ(w->assets.FindTemplate("moved"), w.assets.path() / "templates" / "moved.json");
    EXPECT_TRUE(w->assets.TemplateExists("moved"));
}

// The directory holds a settings file with level 3, yet the default of 1 comes back, so the file
// was not read. Save reports failure, and the directory still has its one entry, so nothing was
// written beside it either.
TEST(ScratchWorld, WithoutStorageReadsAndWritesNoDataDirectory) {
    test::TempDir data;
    data.Write("settings.json", R"({"level": 3})");
    WorldConfig config;
    config.dataDir = data.path();
    config.storage = false;
    World scratch(config);
    EXPECT_EQ(scratch.settings.GetInt("level", 1), 1);
    EXPECT_FALSE(scratch.settings.Save());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 1);
}

}  // namespace
}  // namespace bs
