#include "platform/engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace bs {
namespace {
// Captures belong to a thread: each world runs on one thread, and its lines go to the captures
// made there.
std::vector<LogCapture*>& Captures() {
    static thread_local std::vector<LogCapture*> captures;
    return captures;
}
std::atomic<bool> gVerbose{false};
}  // namespace

namespace log {
void SetVerbose(bool verbose) { gVerbose.store(verbose, std::memory_order_relaxed); }

void Write(LogLevel level, std::string_view line) {
    auto& captures = Captures();
    bool echoed = false;
    for (auto* c : captures) {
        c->lines.emplace_back(line);
        echoed |= c->echo;
    }
    // Captured lines stay quiet unless asked; otherwise warnings and errors always reach stderr.
    bool print = captures.empty() ? (level != LogLevel::Info || gVerbose.load(std::memory_order_relaxed)) : echoed;
    if (print) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    }
}
}  // namespace log

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
int LogCapture::Count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

}  // namespace bs
