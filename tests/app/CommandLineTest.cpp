// The command line: good flags land in the options, bad ones give one line naming the flag.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/CommandLine.h"
#include "app/Session.h"

namespace bs {
namespace {

// Runs argument lists through ParseCommandLine and checks either the options that come back or the
// error text. Parse passes the list on unchanged, without a program name in front, and the result
// is empty when the input is refused. The accepted options are then followed one step further,
// into FrameCount for the length of a run and into MakeWorldConfig for the quality level. The
// refused inputs sit in a table that pairs each list with a piece of the message it must give.
std::optional<CommandLine> Parse(std::vector<std::string> args, std::string& error) {
    return ParseCommandLine(args, error);
}

TEST(CommandLineTest, FlagsFillTheOptions) {
    std::string error;
    // The lone "-" after --trace is taken as a value, although it begins like a flag.
    auto cl = Parse({"--headless", "--seconds", "32", "--frame-time", "0.01", "--seed", "9", "--level", "2",
                     "--input", "tap@1", "--trace", "-", "--data-dir", "/tmp/x", "--size", "720x1280", "--mute"},
                    error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_DOUBLE_EQ(*cl->seconds, 32);
    // The frame time is held as a float, so it is compared with the float 0.01f and not with the
    // double.
    EXPECT_FLOAT_EQ(cl->frameTime, 0.01f);
    EXPECT_EQ(cl->seed, 9u);
    EXPECT_EQ(*cl->level, 2);
    EXPECT_EQ(cl->input, "tap@1");
    EXPECT_EQ(cl->trace, "-");
    EXPECT_EQ(cl->dataDir, "/tmp/x");
    EXPECT_EQ(cl->width, 720);
    EXPECT_EQ(cl->height, 1280);
    // No --scene was given, so this is the default.
    EXPECT_EQ(cl->scene, "1");
    EXPECT_TRUE(cl->mute);

    // The ends of each range are in it.
    auto edges = Parse({"--seconds", "86400", "--frame-time", "0.0001", "--seed", "4294967295", "--level",
                        "-2147483648", "--screenshot", "s.png", "--at", "0", "--size", "16x8192"},
                       error);
    // 4294967295 is the largest unsigned 32-bit number and -2147483648 the smallest signed one, so
    // a level may be negative while a seed may not. The --screenshot is there because --at is
    // refused without it.
    ASSERT_TRUE(edges) << error;
    EXPECT_DOUBLE_EQ(*edges->seconds, 86400);
    EXPECT_FLOAT_EQ(edges->frameTime, 0.0001f);
    EXPECT_EQ(edges->seed, 4294967295u);
    EXPECT_EQ(*edges->level, INT32_MIN);
    EXPECT_DOUBLE_EQ(*edges->screenshotAt, 0);
    auto most = Parse({"--frames", "100000000"}, error);
    ASSERT_TRUE(most) << error;
    // An explicit frame count wins over the default of 10 seconds passed here.
    EXPECT_EQ(FrameCount(*most, 10), 100000000);

    auto v = Parse({"validate", "a.json", "b.json"}, error);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mode, CommandLine::Mode::Validate);
    // The files keep the order they were given in.
    EXPECT_EQ(v->files, (std::vector<std::string>{"a.json", "b.json"}));
}

TEST(CommandLineTest, BadInputNamesTheFlag) {
    // The expected text is a part of the message, not the whole of it. Some rows name just the
    // flag, others also quote the refused value or the allowed range.
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // Several rows lie one step past a limit: 100000001 frames, seed 4294967296 and level
    // 2147483648. Others are forms a lenient number reader would let through, such as a leading
    // space, a plus sign, hex, "inf" and "nan". A flag followed by another flag, as in --trace
    // --headless, counts as missing its value.
    const Case cases[] = {
        {{"--fly"}, "unknown flag: --fly"},
        {{"--seconds"}, "--seconds needs"},
        {{"--seconds", "soon"}, "--seconds: \"soon\""},
        {{"--seconds", "-3"}, "--seconds"},
        {{"--frames", "1.5"}, "--frames: \"1.5\""},
        {{"--frame-time", "0"}, "--frame-time"},
        {{"--seed", "-1"}, "--seed"},
        {{"--level", "two"}, "--level"},
        {{"--size", "big"}, "--size"},
        {{"--seconds", "1", "--frames", "2"}, "cannot be used together"},
        {{"--screenshot", "a.png"}, "--screenshot needs --at"},
        {{"--trace", "--headless"}, "--trace needs"},
        {{"validate", "--fast"}, "--fast"},
        // Numbers are plain decimal within a range a run can use: out of range they would
        // overflow the frame count, or round a frame time to 0.
        {{"--seconds", "1e19"}, "--seconds: \"1e19\" is not a number of seconds from 0 to 86400"},
        {{"--seconds", "1e17"}, "--seconds: \"1e17\""},
        {{"--seconds", "86400.5"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", " 5"}, "--seconds: \" 5\""},
        {{"--seconds", "5 "}, "--seconds"},
        {{"--seconds", "+5"}, "--seconds"},
        {{"--seconds", "0x10"}, "--seconds: \"0x10\""},
        {{"--seconds", ""}, "--seconds: \"\""},
        {{"--frame-time", "1e-50"}, "--frame-time: \"1e-50\" is not a frame time from 0.0001 to 1"},
        {{"--frame-time", "1.5"}, "--frame-time"},
        {{"--screenshot", "a.png", "--at", "1e300"}, "--at: \"1e300\""},
        {{"--frames", "100000001"}, "--frames"},
        {{"--frames", "1e3"}, "--frames"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--seed", " 5"}, "--seed: \" 5\""},
        {{"--seed", "0x10"}, "--seed: \"0x10\""},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--level", "2147483648"}, "--level"},
        {{"--level", "0x2"}, "--level"},
        {{"--size", "540x 960"}, "--size"},
        {{"--size", "0x10x960"}, "--size"},
        {{"--size", "9000x960"}, "--size"},
        // An empty path would quietly mean the home folder or the current one.
        {{"--data-dir", ""}, "--data-dir needs a path, not an empty one"},
        {{"--trace", ""}, "--trace needs a path"},
        {{"--assets", ""}, "--assets needs a path"},
        {{"--screenshot", "", "--at", "1"}, "--screenshot needs a path"},
        {{"validate", "--assets", ""}, "--assets needs a directory"},
        {{"--at", "3"}, "--at needs --screenshot FILE"},
        {{"--record", ""}, "--record needs a file, not an empty name"},
        {{"--replay", ""}, "--replay needs a file, not an empty name"},
        // Scenes are found by name under the data folder, never by a path out of it.
        {{"--scene", "../../etc/passwd"}, "--scene takes a scene name (as in scenes/NAME.json), not a path"},
        {{"--scene", "sub/1"}, "not a path: \"sub/1\""},
        {{"--scene", ".."}, "--scene takes a scene name"},
        {{"--scene", "a\\b"}, "--scene takes a scene name"},
        // A video is a .webm or an .mp4, filmed offscreen at 1 to 120 frames a second.
        {{"--video", "round.avi"}, "--video: \"round.avi\" is not a .webm or .mp4 file"},
        {{"--video", "a.mp4", "--fps", "0"}, "--fps: \"0\""},
        {{"--fps", "30"}, "--fps needs --video FILE"},
        {{"--video", "a.webm", "--headless"}, "--video films offscreen"},
        {{"--video", "a.webm", "--screenshot", "a.png", "--at", "1"}, "--video films offscreen"},
        // The level names are exact: no other case, no numbers, no abbreviation.
        {{"--quality"}, "--quality needs low, medium or high"},
        {{"--quality", "--headless"}, "--quality needs"},
        {{"--quality", "ultra"}, "--quality: \"ultra\" is not a quality level: low, medium or high"},
        {{"--quality", "High"}, "--quality: \"High\""},
        {{"--quality", "2"}, "--quality: \"2\""},
        {{"--quality", "med"}, "--quality: \"med\""},
        {{"--quality", ""}, "--quality: \"\""},
    };
    for (const auto& c : cases) {
        // A fresh string per case, so a message left by the row before cannot make this one pass.
        std::string error;
        EXPECT_FALSE(Parse(c.args, error)) << c.expected;
        // The search covers the whole message, so the flag may stand anywhere in it.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got \"" << error << "\"";
        // The message must not end in a newline either.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(CommandLineTest, QualityNamesALevelAndGoesIntoTheWorldConfig) {
    std::string error;
    auto none = Parse({}, error);
    ASSERT_TRUE(none) << error;
    // The option stays empty rather than holding a default level, so that "not given" can be told
    // from a real choice.
    EXPECT_FALSE(none->quality);
    EXPECT_EQ(MakeWorldConfig(*none, false).quality, -1) << "no flag: the stored level";
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) {
        // The flag's text comes from QualityName, so this also checks that each level's name reads
        // back as the same level.
        auto cl = Parse({"--quality", QualityName(q)}, error);
        ASSERT_TRUE(cl) << error;
        // An empty optional never equals a level, so this fails cleanly if the flag was not
        // stored.
        EXPECT_EQ(cl->quality, q);
        // The config carries the level as a plain int, which must match the enum's own number; -1
        // stays free for "no flag".
        EXPECT_EQ(MakeWorldConfig(*cl, false).quality, static_cast<int>(q));
    }
    // The last one given counts, as with every other flag.
    auto twice = Parse({"--quality", "low", "--quality", "medium"}, error);
    ASSERT_TRUE(twice) << error;
    EXPECT_EQ(twice->quality, Quality::Medium);
}

TEST(CommandLineTest, FrameCountRoundsUpAndStaysInRange) {
    struct Case {
        std::vector<std::string> args;
        // Used when the arguments give neither seconds nor frames, as in the first row.
        double defaultSeconds;
        long frames;
    };
    // Without --frame-time a second is 60 frames, so the default 10 seconds give 600. A part of a
    // frame counts as a whole one: 1.01 seconds is 60.6 frames and becomes 61, while exactly 1
    // second must stay at 60. With a frame time of 0.5, 60 seconds give 120, and --frames 7 is
    // taken as it stands.
    const Case cases[] = {
        {{}, 10, 600},
        {{"--seconds", "1"}, 10, 60},
        {{"--seconds", "1.01"}, 10, 61},
        {{"--seconds", "0"}, 10, 0},
        {{"--frames", "7"}, 10, 7},
        {{"--seconds", "60", "--frame-time", "0.5"}, 10, 120},
    };
    for (const Case& c : cases) {
        std::string error;
        auto cl = ParseCommandLine(c.args, error);
        ASSERT_TRUE(cl) << error;
        // The count is printed on failure to show which row it was, since the rows have no names.
        EXPECT_EQ(FrameCount(*cl, c.defaultSeconds), c.frames) << c.frames;
    }
}

}  // namespace
}  // namespace bs
