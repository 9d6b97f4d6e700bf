/*
 * Maps quality levels to names, stored numbers and drawing costs, and lowers the cost when frames
 * run long. QualityGovernor::AddFrame keeps recent frame times in a ring buffer; once they fill
 * the window and their median exceeds the limit, it returns the result of StepDown. The governor
 * does not keep the params, so the caller has to pass the returned ones back as `current` for
 * steps to add up.
 */
#include "platform/render/Quality.h"

#include <algorithm>

#include "platform/engine/Settings.h"

namespace bs {

const char* QualityName(Quality quality) {
    switch (quality) {
        case Quality::Low: return "low";
        case Quality::Medium: return "medium";
        case Quality::High: return "high";
    }
    return "?";
}

std::optional<Quality> QualityFromName(std::string_view name) {
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High})
        if (name == QualityName(q)) return q;
    return std::nullopt;
}

QualityParams ParamsFor(Quality quality) {
    switch (quality) {
        case Quality::Low: return {512, 0, 1};
        case Quality::Medium: return {1024, 2, 1};
        case Quality::High: return {2048, 4, 1};
    }
    return {2048, 4, 1};
}

std::optional<QualityParams> StepDown(const QualityParams& params) {
    QualityParams lower = params;
    // Starting from High {2048, 4, 1}, repeated calls give {2048, 4, 0.75}, {512, 4, 0.75}, {512,
    // 0, 0.75}, then nothing.
    if (params.renderScale > kLoweredRenderScale) {
        lower.renderScale = kLoweredRenderScale;
    } else if (params.shadowSize > kLowestShadowSize) {
        lower.shadowSize = kLowestShadowSize;
    } else if (params.samples > 0) {
        lower.samples = 0;
    } else {
        return std::nullopt;
    }
    return lower;
}

std::optional<Quality> QualityFromInt(int v) {
    if (v < static_cast<int>(Quality::Low) || v > static_cast<int>(Quality::High)) return std::nullopt;
    return static_cast<Quality>(v);
}

Quality StoredQuality(const Settings& settings) {
    return QualityFromInt(settings.GetInt(kQualityKey, static_cast<int>(Quality::High))).value_or(Quality::High);
}

void StoreQuality(Settings& settings, Quality quality) { settings.SetInt(kQualityKey, static_cast<int>(quality)); }

QualityParams QualityGovernor::AddFrame(float seconds, const QualityParams& current) {
    // Negated so that NaN is rejected too; it would break the ordering nth_element needs in
    // Median.
    if (!(seconds > 0)) return current;
    if (holdLeft_ > 0) {
        holdLeft_ -= seconds;
        return current;
    }
    auto dropOldest = [this] {
        // Takes off the same capped amount that was added, so the sum matches the frames kept.
        windowSeconds_ -= Counted(frames_[first_]);
        first_ = (first_ + 1) % kCapacity;
        --count_;
    };
    if (count_ == kCapacity) dropOldest();
    const size_t slot = (first_ + count_) % kCapacity;
    frames_[slot] = seconds;
    ++count_;
    windowSeconds_ += Counted(seconds);
    // Keep just enough of the newest frames to cover the window.
    while (count_ > 1 && windowSeconds_ - Counted(frames_[first_]) >= kWindowSeconds) dropOldest();
    if (windowSeconds_ < kWindowSeconds) return current;
    const std::optional<QualityParams> lower = StepDown(current);
    if (!lower) return current;
    const float median = Median();
    if (median <= longFrame_) return current;
    // Reset also zeroes holdLeft_, so the hold must be set after it.
    Reset();
    lastMedian_ = median;
    holdLeft_ = kHoldSeconds;
    return *lower;
}

void QualityGovernor::SetDisplayRate(int hz) {
    // At 30 Hz the limit is 1.2 / 30 = 0.04 s; at 120 Hz 0.01 s is too low and kLongFrame stands.
    longFrame_ = hz > 0 ? std::max(kLongFrame, 1.2f / static_cast<float>(hz)) : kLongFrame;
}

void QualityGovernor::Reset() {
    first_ = count_ = 0;
    windowSeconds_ = 0;
    holdLeft_ = 0;
}

float QualityGovernor::Median() const {
    if (count_ == 0) return 0;
    // nth_element reorders its input, and frames_ must stay in arrival order for dropOldest, so a
    // copy is used. An even count yields the upper middle: the third smallest of 4.
    for (size_t i = 0; i < count_; ++i) scratch_[i] = frames_[(first_ + i) % kCapacity];
    const auto mid = scratch_.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
    std::nth_element(scratch_.begin(), mid, scratch_.begin() + static_cast<std::ptrdiff_t>(count_));
    return *mid;
}

}  // namespace bs
