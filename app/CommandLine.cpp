#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace bs {

const char* const kUsage =
    "usage: bricksiege [--headless] [--seconds S | --frames N] [--frame-time S] [--seed N]\n"
    "                  [--data-dir DIR] [--scene NAME] [--level N] [--input SCRIPT] [--trace FILE|-]\n"
    "                  [--screenshot FILE --at S [--size WxH]] [--demo] [--verbose]\n"
    "                  [--autoplay] [--record FILE | --replay FILE]\n"
    "       bricksiege validate [FILE...]\n"
    "       bricksiege simulate --matches N [options]   (bricksiege simulate --help)";

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            double v = std::stod(text, &used);
            if (used != text.size() || !std::isfinite(v)) return false;
            out = static_cast<T>(v);
            return true;
        } catch (...) {
            return false;
        }
    } else {
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size();
    }
}

// `bricksiege simulate ...`: its options are read by ParseSimulateOptions (app/Simulate.h).
CommandLine SimulateCommand(const std::vector<std::string>& args) {
    CommandLine cl;
    cl.mode = CommandLine::Mode::Simulate;
    cl.simulateArgs.assign(args.begin() + 1, args.end());
    return cl;
}

// --autoplay, --record FILE, --replay FILE. True when args[i] is one of them (then `i` is past
// its value); a problem leaves one line in `error`.
bool PilotAndRecordingFlag(const std::vector<std::string>& args, size_t& i, CommandLine& cl, std::string& error) {
    const std::string& flag = args[i];
    if (flag == "--autoplay") {
        cl.autoplay = true;
        return true;
    }
    if (flag != "--record" && flag != "--replay") return false;
    if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        error = flag + " needs a file";
        return true;
    }
    (flag == "--record" ? cl.record : cl.replay) = args[++i];
    if (!cl.record.empty() && !cl.replay.empty()) error = "--record and --replay cannot be used together";
    return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    size_t i = 0;
    if (!args.empty() && args[0] == "validate") {
        cl.mode = CommandLine::Mode::Validate;
        for (i = 1; i < args.size(); ++i) {
            if (args[i] == "--assets") {
                if (++i >= args.size()) {
                    error = "--assets needs a directory";
                    return std::nullopt;
                }
                cl.assetsDir = args[i];
            } else if (args[i].starts_with("--")) {
                error = "unknown flag for validate: " + args[i];
                return std::nullopt;
            } else {
                cl.files.push_back(args[i]);
            }
        }
        return cl;
    }
    if (!args.empty() && args[0] == "simulate") return SimulateCommand(args);
    for (; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (PilotAndRecordingFlag(args, i, cl, error)) {
            if (!error.empty()) return std::nullopt;
            continue;
        }
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                error = flag + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        auto bad = [&](const std::string& v, const char* what) {
            error = flag + ": \"" + v + "\" is not " + what;
            return std::nullopt;
        };
        if (flag == "--help" || flag == "-h") {
            cl.mode = CommandLine::Mode::Help;
        } else if (flag == "--headless") {
            cl.headless = true;
        } else if (flag == "--demo") {
            cl.demo = true;
        } else if (flag == "--verbose") {
            cl.verbose = true;
        } else if (flag == "--seconds" || flag == "--at" || flag == "--frame-time") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            double s = 0;
            if (!ParseNumber(*v, s) || s < 0 || (flag == "--frame-time" && (s <= 0 || s > 1)))
                return bad(*v, flag == "--frame-time" ? "a frame time in (0, 1] seconds" : "a number of seconds");
            if (flag == "--seconds") cl.seconds = s;
            if (flag == "--at") cl.screenshotAt = s;
            if (flag == "--frame-time") cl.frameTime = static_cast<float>(s);
        } else if (flag == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return std::nullopt;
            long n = 0;
            if (!ParseNumber(*v, n) || n < 0) return bad(*v, "a number of frames");
            cl.frames = n;
        } else if (flag == "--seed") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, cl.seed)) return bad(*v, "a seed (0 to 4294967295)");
        } else if (flag == "--level") {
            const std::string* v = value("a level number");
            if (!v) return std::nullopt;
            int n = 0;
            if (!ParseNumber(*v, n)) return bad(*v, "a level number");
            cl.level = n;
        } else if (flag == "--size") {
            const std::string* v = value("WIDTHxHEIGHT");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), cl.width) ||
                !ParseNumber(v->substr(x + 1), cl.height) || cl.width < 16 || cl.height < 16 || cl.width > 8192 ||
                cl.height > 8192)
                return bad(*v, "a size like 540x960");
        } else if (flag == "--data-dir" || flag == "--scene" || flag == "--trace" || flag == "--input" ||
                   flag == "--screenshot" || flag == "--assets") {
            const std::string* v = value(flag == "--input" ? "a script" : flag == "--scene" ? "a name" : "a path");
            if (!v) return std::nullopt;
            if (flag == "--data-dir") cl.dataDir = *v;
            if (flag == "--scene") cl.scene = *v;
            if (flag == "--trace") cl.trace = *v;
            if (flag == "--input") cl.input = *v;
            if (flag == "--screenshot") cl.screenshot = *v;
            if (flag == "--assets") cl.assetsDir = *v;
        } else {
            error = "unknown flag: " + flag;
            return std::nullopt;
        }
    }
    if (cl.seconds && cl.frames) {
        error = "--seconds and --frames cannot be used together";
        return std::nullopt;
    }
    if (!cl.screenshot.empty() && !cl.screenshotAt) {
        error = "--screenshot needs --at S";
        return std::nullopt;
    }
    return cl;
}

}  // namespace bs
