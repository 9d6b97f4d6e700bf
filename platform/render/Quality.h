#pragma once
// How much the renderer spends on a frame: the shadow map's size and the multisampling of the
// screen. A slow GPU (a low-end phone, software GL) cannot hold its frame rate at the top level,
// so the level goes down on its own when frames keep running long (QualityGovernor).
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
};
QualityParams ParamsFor(Quality quality);

/// Settings key of the chosen level: 0 low, 1 medium, 2 high (default high).
inline constexpr const char* kQualityKey = "quality";
/// The level kept in the settings; High when none is kept or the value is out of range.
/// The level numbered `v` (as stored), or nothing for a number that names no level.
std::optional<Quality> QualityFromInt(int v);
Quality StoredQuality(const Settings& settings);
void StoreQuality(Settings& settings, Quality quality);

/// Decides when to lower the level from the real frame times it is fed. Once it has seen at
/// least kWindowSeconds of frames, it lowers whenever the median frame of the last
/// kWindowSeconds is longer than longFrame() (kLongFrame, or more on a slow display); after a
/// lowering it forgets what it saw and waits kHoldSeconds before judging again, so the new level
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

    /// Adds one frame of `seconds`. The level to play from now on: `current`, or one step below
    /// it (never below Low). Frames of no time (or less) are left out.
    Quality AddFrame(float seconds, Quality current);
    /// Forgets the frames seen and the hold (after the level was changed by hand).
    void Reset();
    /// The median of the frames in the window, seconds (0 while empty).
    float Median() const;
    /// The median that made the last lowering, seconds (0 before one).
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
