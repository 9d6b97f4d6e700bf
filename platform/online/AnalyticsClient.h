#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/Subsystem.h"

namespace bs {

/// The platform's answer to the app-tracking consent question, as the analytics client reports it.
enum class ConsentStatus { NotDetermined, Restricted, Denied, Authorized };

/// Implemented by whoever wants to hear the consent outcome.
class ConsentListener {
public:
    virtual ~ConsentListener() = default;
    virtual void OnConsentNotDetermined() = 0;
    virtual void OnConsentRestricted() = 0;
    virtual void OnConsentDenied() = 0;
    virtual void OnConsentAuthorized() = 0;
};

/// One field of an analytics event.
struct AnalyticsField {
    std::string_view key;
    std::variant<bool, int64_t, double, std::string_view> value;
    AnalyticsField(std::string_view k, bool v) : key(k), value(v) {}
    AnalyticsField(std::string_view k, int v) : key(k), value(int64_t{v}) {}
    AnalyticsField(std::string_view k, int64_t v) : key(k), value(v) {}
    AnalyticsField(std::string_view k, double v) : key(k), value(v) {}
    AnalyticsField(std::string_view k, float v) : key(k), value(double{v}) {}
    AnalyticsField(std::string_view k, std::string_view v) : key(k), value(v) {}
    AnalyticsField(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
};

/// A local stand-in for the analytics service: every call appends one JSON object per line to
/// `<dataDir>/analytics.jsonl` (the file is opened once, at the first event, and flushed after
/// each line). One per World: `world.System<AnalyticsClient>()`.
///
/// Lines look like {"event":"initialize","frame":3,"t":0.05,...}; `t` is unscaled seconds so a
/// headless run writes the same file every time. An API key is never written: only its last four
/// characters and a hash.
class AnalyticsClient : public Subsystem {
public:
    explicit AnalyticsClient(World& world);
    ~AnalyticsClient() override;
    static std::unique_ptr<AnalyticsClient> Make(World& world, const WorldConfig& config);

    /// The key later Initialize() calls use (the client's stored configuration).
    void Configure(std::string_view apiKey);
    /// Starts (or restarts) the client; safe to call any number of times. The key, when given,
    /// replaces the stored one (which comes from Configure or the BRICKSIEGE_ANALYTICS_KEY
    /// environment variable). The first call of a run also asks the platform for tracking
    /// consent when the setting "analytics.consent" holds an answer (0 not determined,
    /// 1 restricted, 2 denied, 3 authorized): the listener hears it on the next frame.
    void Initialize(std::string_view apiKey = {});
    bool initialized() const { return initializeCount_ > 0; }
    int initializeCount() const { return initializeCount_; }

    void Event(std::string_view name, std::span<const AnalyticsField> fields = {});
    void Event(std::string_view name, std::initializer_list<AnalyticsField> fields) {
        Event(name, std::span<const AnalyticsField>(fields.begin(), fields.size()));
    }

    /// The listener told about the consent outcome (nullptr: none). The listener must clear
    /// itself before it goes away.
    void SetConsentListener(ConsentListener* listener) { listener_ = listener; }
    ConsentListener* consentListener() const { return listener_; }
    /// Reports a consent outcome to the listener (the platform's answer). Without a listener it
    /// is only logged to the file.
    void ReportConsent(ConsentStatus status);

    /// Events written so far (those that reached the file).
    int eventsWritten() const { return eventsWritten_; }
    const std::string& filePath() const { return path_; }

    void PollInput() override;
    void SceneUnloading() override;
    void Shutdown() override;

    /// What is stored instead of a key: "…" + last four characters + "#" + a hash.
    static std::string RedactKey(std::string_view key);

private:
    bool Open();

    std::string path_;
    std::FILE* file_ = nullptr;
    bool openFailed_ = false;
    std::string line_;  // reused for each event
    std::string key_;   // redacted form only
    int initializeCount_ = 0;
    int eventsWritten_ = 0;
    ConsentListener* listener_ = nullptr;
    bool consentAsked_ = false;
    bool consentPending_ = false;
    ConsentStatus pendingConsent_ = ConsentStatus::NotDetermined;
    long consentDueFrame_ = 0;
};

}  // namespace bs
