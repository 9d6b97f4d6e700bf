#pragma once
// How much the renderer spends on a frame: the resolution the scene is drawn at, the shadow
// map's size and the multisampling of the screen. The player picks a level; a slow GPU (a
// low-end phone, software GL) cannot hold its frame rate at the top level, so the renderer draws
// below it on its own when frames keep running long (QualityGovernor), for the session only.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace bs {

class Settings;

enum class Quality { Low = 0, Medium = 1, High = 2 };

/// "low", "medium", "high".
const char* QualityName(Quality quality);
/// The level of that name; nothing for any other text.
std::optional<Quality> QualityFromName(std::string_view name);

struct QualityParams {
    /// Side of the square shadow map in texels.
    int shadowSize;
    /// Multisamples per screen pixel (0: none).
    int samples;
    /// The scene's pixels per screen pixel along each side (1: the screen's own resolution);
    /// the UI is always drawn at the screen's.
    float renderScale = 1;
    friend bool operator==(const QualityParams&, const QualityParams&) = default;
};
/// What the level costs as picked: every level draws the scene at the screen's resolution.
QualityParams ParamsFor(Quality quality);

/// The resolution of the governor's first step down, and the shadow map of its second.
inline constexpr float kLoweredRenderScale = 0.75f;
inline constexpr int kLowestShadowSize = 512;
/// One step below `params`, cheapest to the eye first: the scene's resolution
/// (kLoweredRenderScale), then the shadow map (kLowestShadowSize), then multisampling (none).
/// A step that would change nothing is skipped; nothing when every step is taken already.
std::optional<QualityParams> StepDown(const QualityParams& params);

/// Settings key of the level the player picked: 0 low, 1 medium, 2 high (default high). Only a
/// pick by hand is stored; the governor's steps last as long as the renderer.
inline constexpr const char* kQualityKey = "quality";
/// The level numbered `v` (as stored), or nothing for a number that names no level.
std::optional<Quality> QualityFromInt(int v);
/// The level kept in the settings; High when none is kept or the value is out of range.
Quality StoredQuality(const Settings& settings);
void StoreQuality(Settings& settings, Quality quality);

/// Decides when to draw a step cheaper (StepDown) from the real frame times it is fed. Once it
/// has seen at least kWindowSeconds of frames, it steps down whenever the median frame of the
/// last kWindowSeconds is longer than longFrame() (kLongFrame, or more on a slow display); after
/// a step it forgets what it saw and waits kHoldSeconds before judging again, so the new cost
/// gets a fair look. It never raises. A median, not a mean, and a frame fills at most
/// kLongestCounted of the window: a single hitch (a scene load) must not cost the game its looks.
class QualityGovernor {
public:
    static constexpr float kWindowSeconds = 2.0f;
    static constexpr float kLongFrame = 0.020f;
    static constexpr float kHoldSeconds = 5.0f;
    static constexpr float kLongestCounted = 0.25f;

    /// A display slower than 60 Hz paces every frame past kLongFrame: the limit is then 1.2 of
    /// its frames, so the game is not judged slow for waiting on it.
    void SetDisplayRate(int hz);
    float longFrame() const { return longFrame_; }

    /// Adds one frame of `seconds`. What to draw with from now on: `current`, or one step below
    /// it (StepDown; `current` once every step is taken). Frames of no time (or less) are left
    /// out.
    QualityParams AddFrame(float seconds, const QualityParams& current);
    /// Forgets the frames seen and the hold (after the level was changed by hand).
    void Reset();
    /// The median of the frames in the window, seconds (0 while empty).
    float Median() const;
    /// The median that made the last step down, seconds (0 before one).
    float lastMedian() const { return lastMedian_; }

private:
    // Enough for 2 s at 1000 fps; faster frames push the oldest out early, which at that rate
    // leaves the median far below the limit anyway.
    static constexpr size_t kCapacity = 2048;
    // How much of the window a frame fills.
    static float Counted(float seconds) { return seconds < kLongestCounted ? seconds : kLongestCounted; }
    // The frames' times as they were (the median's input).
    std::array<float, kCapacity> frames_{};
    mutable std::array<float, kCapacity> scratch_{};
    size_t first_ = 0, count_ = 0;
    double windowSeconds_ = 0;
    float holdLeft_ = 0;
    float lastMedian_ = 0;
    float longFrame_ = kLongFrame;
};

}  // namespace bs
