// The command line: good flags land in the options, bad ones give one line naming the flag.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace bs {
namespace {

std::optional<CommandLine> Parse(std::vector<std::string> args, std::string& error) {
    return ParseCommandLine(args, error);
}

TEST(CommandLineTest, FlagsFillTheOptions) {
    std::string error;
    auto cl = Parse({"--headless", "--seconds", "32", "--frame-time", "0.01", "--seed", "9", "--level", "2",
                     "--input", "tap@1", "--trace", "-", "--data-dir", "/tmp/x", "--size", "720x1280"},
                    error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_DOUBLE_EQ(*cl->seconds, 32);
    EXPECT_FLOAT_EQ(cl->frameTime, 0.01f);
    EXPECT_EQ(cl->seed, 9u);
    EXPECT_EQ(*cl->level, 2);
    EXPECT_EQ(cl->input, "tap@1");
    EXPECT_EQ(cl->trace, "-");
    EXPECT_EQ(cl->dataDir, "/tmp/x");
    EXPECT_EQ(cl->width, 720);
    EXPECT_EQ(cl->height, 1280);
    EXPECT_EQ(cl->scene, "1");

    auto v = Parse({"validate", "a.json", "b.json"}, error);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mode, CommandLine::Mode::Validate);
    EXPECT_EQ(v->files, (std::vector<std::string>{"a.json", "b.json"}));
}

TEST(CommandLineTest, BadInputNamesTheFlag) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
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
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got \"" << error << "\"";
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
}  // namespace bs
