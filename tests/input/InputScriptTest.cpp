/*
 * Tests the text form of input scripts by running ParseInputScript on literal strings and
 * inspecting the entries or the error it leaves. One table covers the accepted forms field by
 * field, and a second covers refused ones with the message each must give. Between them, two tests
 * cover what the first table leaves out: keys, wheel steps, buttons, separators, time order and
 * the end time.
 */
#include <gtest/gtest.h>

#include "platform/input/InputScript.h"

namespace bs {
namespace {

// One script text and the single entry it must give. What the two points mean depends on the
// action: a tap or hold puts its point in from, a stick its deflection, and a drag fills both. A
// drag without a start point keeps from at zero and puts its offset in to, so "drag@1:-30,40:0.5"
// gives to = (-30, 40) with hasPoint false.
struct GoodCase {
    const char* text;
    ScriptAction action;
    double start, duration;
    bool hasPoint;
    Vec2 from, to;
};

TEST(InputScriptParse, ReadsEveryEntryKind) {
    const GoodCase cases[] = {
        {"tap@0.5", ScriptAction::Tap, 0.5, 0, false, {0, 0}, {0, 0}},
        {"tap@2:100,250", ScriptAction::Tap, 2, 0, true, {100, 250}, {0, 0}},
        {"hold@1:0.75", ScriptAction::Hold, 1, 0.75, false, {0, 0}, {0, 0}},
        {"hold@1:2:30,40", ScriptAction::Hold, 1, 2, true, {30, 40}, {0, 0}},
        {"drag@3:10,20>110,20:0.5", ScriptAction::Drag, 3, 0.5, true, {10, 20}, {110, 20}},
        {"drag@1:-30,40:0.5", ScriptAction::Drag, 1, 0.5, false, {0, 0}, {-30, 40}},
        {"stick@0:-1,0.5:2", ScriptAction::Stick, 0, 2, false, {-1, 0.5f}, {0, 0}},
        {"key@4:Escape:0.1", ScriptAction::Key, 4, 0.1, false, {0, 0}, {0, 0}},
        {"key@2:lalt", ScriptAction::Key, 2, 0, false, {0, 0}, {0, 0}},
        {"wheel@1.5:-2", ScriptAction::Wheel, 1.5, 0, false, {0, 0}, {0, 0}},
        {"drag@1:0,-50:0.5:2", ScriptAction::Drag, 1, 0.5, false, {0, 0}, {0, -50}},
        {"drag@1:10,20>30,40:1:0", ScriptAction::Drag, 1, 1, true, {10, 20}, {30, 40}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript s;
        std::string error;
        ASSERT_TRUE(ParseInputScript(c.text, s, error)) << error;
        // Must stop the test on failure, since the next line reads entry 0.
        ASSERT_EQ(s.entries.size(), 1u);
        const ScriptEntry& e = s.entries[0];
        EXPECT_EQ(e.action, c.action);
        EXPECT_DOUBLE_EQ(e.start, c.start);
        EXPECT_DOUBLE_EQ(e.duration, c.duration);
        EXPECT_EQ(e.hasPoint, c.hasPoint);
        // Exact comparison holds because each coordinate in the table, 0.5 included, has an exact
        // float form.
        EXPECT_EQ(e.from, c.from);
        EXPECT_EQ(e.to, c.to);
    }
}

TEST(InputScriptParse, KeyNamesWheelStepsAndDragButtons) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(ParseInputScript("key@0:lalt key@0:LeftControl:1 key@0:lctrl key@0:f3 key@0:esc wheel@0:2.5 "
                                 "drag@0:0,0:1 drag@0:0,0:1:2",
                                 s, error))
        << error;
    // All eight entries start at 0, so the indexes below also require that sorting by time keeps
    // the written order among equals.
    ASSERT_EQ(s.entries.size(), 8u);
    EXPECT_EQ(s.entries[0].key, Key::LeftAlt);
    EXPECT_EQ(s.entries[1].key, Key::LeftControl);
    EXPECT_EQ(s.entries[2].key, Key::LeftControl);
    EXPECT_EQ(s.entries[3].key, Key::F3);
    EXPECT_EQ(s.entries[4].key, Key::Escape);
    EXPECT_FLOAT_EQ(s.entries[5].wheel, 2.5f);
    // A drag that names no button gets button 0.
    EXPECT_EQ(s.entries[6].button, 0);
    EXPECT_EQ(s.entries[7].button, 2);
}

TEST(InputScriptParse, SeparatorsOrderAndEndTime) {
    InputScript s;
    std::string error;
    // Spaces, newlines and semicolons all separate entries, and runs of them give no empty entry.
    ASSERT_TRUE(ParseInputScript("  stick@2:0,1:3;tap@1\n key@0.5:LeftAlt:1 ;; ", s, error)) << error;
    ASSERT_EQ(s.entries.size(), 3u);
    // Played back in time order whatever the written order.
    EXPECT_EQ(s.entries[0].action, ScriptAction::Key);
    EXPECT_EQ(s.entries[0].key, Key::LeftAlt);
    EXPECT_EQ(s.entries[1].action, ScriptAction::Tap);
    EXPECT_EQ(s.entries[2].action, ScriptAction::Stick);
    // The latest end counts, not the last one written: the key ends at 0.5 + 1 = 1.5, the stick at
    // 2 + 3 = 5.
    EXPECT_DOUBLE_EQ(s.EndTime(), 5.0);

    // The same script object still holds three entries here, so a parse must replace them, and a
    // script of separators alone is valid.
    ASSERT_TRUE(ParseInputScript(" ; ", s, error));
    EXPECT_TRUE(s.entries.empty());
}

TEST(InputScriptParse, RejectsMalformedEntriesNamingThem) {
    struct BadCase {
        const char* script;
        const char* entry;    // the entry the message must quote
        const char* problem;  // a fragment of what it says is wrong
    };
    // Several rows differ from an accepted form by one detail. A negative coordinate is refused in
    // a tap's point but fine in a drag's offset, and button 1 is refused where 0 and 2 pass.
    const BadCase cases[] = {
        {"tap", "tap", "action@time"},
        {"tap@", "tap@", "bad time"},
        {"tap@-1", "tap@-1", "bad time"},
        {"tap@1s", "tap@1s", "bad time"},
        {"tap@1:5", "tap@1:5", "bad point"},
        {"tap@1:5,x", "tap@1:5,x", "bad point"},
        {"tap@1:-5,5", "tap@1:-5,5", "bad point"},
        {"tap@1:5,5:9", "tap@1:5,5:9", "expected tap"},
        {"hold@1", "hold@1", "expected hold"},
        {"hold@1:abc", "hold@1:abc", "bad duration"},
        {"drag@1:0,x:1", "drag@1:0,x:1", "bad offset"},
        {"drag@1:0,0>5:1", "drag@1:0,0>5:1", "bad path"},
        {"drag@1:0,0>5,5", "drag@1:0,0>5,5", "expected drag"},
        {"stick@1:2,0:1", "stick@1:2,0:1", "-1..1"},
        {"stick@1:0,1", "stick@1:0,1", "expected stick"},
        {"key@1:Space:1", "key@1:Space:1", "unknown key"},
        {"swipe@1", "swipe@1", "unknown action"},
        {"key@1", "key@1", "expected key"},
        {"wheel@1", "wheel@1", "expected wheel"},
        {"wheel@1:up", "wheel@1:up", "bad wheel steps"},
        {"drag@1:0,0:1:1", "drag@1:0,0:1:1", "bad button"},
        {"drag@1:0,0:1:2:5", "drag@1:0,0:1:2:5", "expected drag"},
        // Numbers past a float's range (read as doubles, they would not fit where they are kept).
        {"tap@1:1e39,5", "tap@1:1e39,5", "bad point"},
        {"drag@1:-5,-1e39:1", "drag@1:-5,-1e39:1", "bad offset"},
        {"drag@1:0,0>5,4e38:1", "drag@1:0,0>5,4e38:1", "bad path"},
        {"wheel@1:-1e300", "wheel@1:-1e300", "bad wheel steps"},
        // A good entry before the bad one does not hide it.
        {"tap@1 tap@2;hold@x:1", "hold@x:1", "bad time"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.script);
        InputScript s;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.script, s, error));
        // The quotes pin the message to the exact entry: in the last row it must name "hold@x:1",
        // not the whole script.
        EXPECT_NE(error.find(std::string("\"") + c.entry + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // A failed parse leaves nothing behind, even in the last row, where two good taps come
        // before the bad entry.
        EXPECT_TRUE(s.entries.empty());
    }
}

}  // namespace
}  // namespace bs
