/*
 * Turns events into JSON text lines appended to a local log, and hands a stored consent answer to
 * a listener. Event does the writing: it has Open prepare the file on demand, builds the line in a
 * shared buffer with the Append helpers, then writes and flushes it. Initialize parks the consent
 * answer, PollInput picks it up once its frame has come, and ReportConsent logs it before calling
 * the listener. Keys pass through RedactKey before they reach the member that Initialize logs.
 */
#include "platform/online/AnalyticsClient.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

void AppendEscaped(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}

void AppendValue(std::string& out, const AnalyticsField& f) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, int64_t>) {
                char buf[24];
                std::snprintf(buf, sizeof buf, "%" PRId64, v);
                out += buf;
            } else if constexpr (std::is_same_v<V, double>) {
                AppendNumber(out, v);
            } else {
                // The remaining alternative is string_view; a type added to the variant would land
                // here too unless it gets its own branch.
                AppendEscaped(out, v);
            }
        },
        f.value);
}

const char* ConsentName(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::NotDetermined: return "not_determined";
        case ConsentStatus::Restricted: return "restricted";
        case ConsentStatus::Denied: return "denied";
        case ConsentStatus::Authorized: return "authorized";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace

// With no path, Open returns false and events are dropped without a warning.
AnalyticsClient::AnalyticsClient(World& world) : Subsystem(world) {
    // The log sits beside the settings file, in the data directory; a world without one keeps none.
    if (!world.settings.file().empty()) path_ = (world.settings.file().parent_path() / "analytics.jsonl").string();
    // The stored configuration: a key given to the build's environment, if any.
    if (const char* key = std::getenv("BRICKSIEGE_ANALYTICS_KEY"); key && *key) key_ = RedactKey(key);
}

AnalyticsClient::~AnalyticsClient() {
    if (file_) std::fclose(file_);
}

std::unique_ptr<AnalyticsClient> AnalyticsClient::Make(World& world, const WorldConfig&) {
    return std::make_unique<AnalyticsClient>(world);
}

// Gives "..." + tail + "#" + the first 8 of the 16 hex digits. A key of four characters or fewer
// has no tail, since the tail would be the whole key: "abcd" gives "...#" and the digits, "abcde"
// gives "...bcde#" and the digits.
std::string AnalyticsClient::RedactKey(std::string_view key) {
    if (key.empty()) return {};
    // FNV-1a: enough to tell two keys apart in a log without keeping either.
    uint64_t h = 1469598103934665603ull;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    std::string tail = key.size() > 4 ? std::string(key.substr(key.size() - 4)) : std::string();
    return "..." + tail + "#" + std::string(buf, 8);
}

// An empty key clears the stored one here, whereas Initialize keeps it.
void AnalyticsClient::Configure(std::string_view apiKey) { key_ = RedactKey(apiKey); }

void AnalyticsClient::Initialize(std::string_view apiKey) {
    if (!apiKey.empty()) key_ = RedactKey(apiKey);
    ++initializeCount_;
    if (key_.empty())
        Event("initialize", {{"count", initializeCount_}});
    else
        Event("initialize", {{"count", initializeCount_}, {"key", std::string_view(key_)}});
    // The platform answers the consent question once per run, on a later frame.
    if (!consentAsked_ && world().settings.HasKey("analytics.consent")) {
        // Set even when the value is out of range, but not while the setting is missing, so a
        // later Initialize can still ask.
        consentAsked_ = true;
        int v = world().settings.GetInt("analytics.consent");
        if (v >= 0 && v <= 3) {
            pendingConsent_ = static_cast<ConsentStatus>(v);
            // A call in frame 10 is due in frame 11, so the listener is never called from inside
            // Initialize.
            consentDueFrame_ = world().time.frameCount + 1;
            consentPending_ = true;
        }
    }
}

void AnalyticsClient::PollInput() {
    if (!consentPending_ || world().time.frameCount < consentDueFrame_) return;
    // Cleared before the report, so the answer goes out once even if the listener calls back into
    // the client.
    consentPending_ = false;
    ReportConsent(pendingConsent_);
}

void AnalyticsClient::ReportConsent(ConsentStatus status) {
    Event("consent", {{"status", ConsentName(status)}});
    if (!listener_) return;
    switch (status) {
        case ConsentStatus::NotDetermined: listener_->OnConsentNotDetermined(); break;
        case ConsentStatus::Restricted: listener_->OnConsentRestricted(); break;
        case ConsentStatus::Denied: listener_->OnConsentDenied(); break;
        case ConsentStatus::Authorized: listener_->OnConsentAuthorized(); break;
    }
}

bool AnalyticsClient::Open() {
    if (file_) return true;
    if (openFailed_ || path_.empty()) return false;
    std::error_code ec;
    // The error code is not checked: if the directory is missing, the open below fails and handles
    // it.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    // Append mode keeps the lines of earlier runs.
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) {
        // Analytics never stops the game: say so once and drop the events.
        openFailed_ = true;
        log::Warn("analytics: cannot open " + path_ + "; events are dropped");
        return false;
    }
    return true;
}

// The fields hold views, which need to live only until this returns, as their text is copied into
// the line. A denied consent gives {"event":"consent","frame":3,"t":0.05,"status":"denied"}.
void AnalyticsClient::Event(std::string_view name, std::span<const AnalyticsField> fields) {
    if (!Open()) return;
    const Time& t = world().time;
    line_.clear();
    line_ += "{\"event\":";
    AppendEscaped(line_, name);
    line_ += ",\"frame\":";
    line_ += std::to_string(t.frameCount);
    line_ += ",\"t\":";
    AppendNumber(line_, t.unscaledTime);
    for (const AnalyticsField& f : fields) {
        line_ += ',';
        AppendEscaped(line_, f.key);
        line_ += ':';
        AppendValue(line_, f);
    }
    line_ += "}\n";
    // Counts only lines both written in full and flushed.
    if (std::fwrite(line_.data(), 1, line_.size(), file_) == line_.size() && std::fflush(file_) == 0)
        ++eventsWritten_;
}

void AnalyticsClient::SceneUnloading() {
    // Listeners are components of the scene that is going away.
    listener_ = nullptr;
    // An answer still waiting is dropped unlogged.
    consentPending_ = false;
}

void AnalyticsClient::Shutdown() {
    if (file_) {
        std::fclose(file_);
        // Keeps the destructor from closing the file twice; a later event would open it again.
        file_ = nullptr;
    }
}

BS_REGISTER_SUBSYSTEM(AnalyticsClient, Analytics)

}  // namespace bs
