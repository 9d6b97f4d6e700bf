#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace bs {

enum class LogLevel { Info, Warning, Error };

/// The diagnostic log: lines go to stderr and to every live LogCapture of the writing thread
/// (worlds on other threads do not show up in a test's capture).
namespace log {
void Write(LogLevel level, std::string_view line);
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warn(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }
/// Info lines are not printed to stderr unless verbose (they are still captured). One switch for
/// the process, set at start-up.
void SetVerbose(bool verbose);
}  // namespace log

/// Records every log line its own thread writes while it lives (tests read `lines`). Nests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    /// Also print captured lines to stderr (off by default, so tests stay quiet).
    bool echo = false;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
};

}  // namespace bs
