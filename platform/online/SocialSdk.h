#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"

namespace bs {

/// A local stand-in for the social network SDK. Init completes on a later frame: the callback
/// runs at the start of the next frame (never inside Init). It succeeds unless the setting
/// "social.fail" is 1 at the time of the call. One per World: `world.System<SocialSdk>()`.
class SocialSdk : public Subsystem {
public:
    using InitCallback = std::function<void()>;
    /// Called with false when the SDK hides the game view and true when it shows it again.
    using HideCallback = std::function<void(bool shown)>;

    using Subsystem::Subsystem;
    static std::unique_ptr<SocialSdk> Make(World& world, const WorldConfig& config);

    /// Starts initialising. `onInit` runs on a later frame, whether it worked or not. When
    /// `owner` is given the callbacks are dropped once that object is gone; pending callbacks
    /// are dropped anyway when the scene unloads (the outcome still stands).
    void Init(InitCallback onInit, HideCallback onHide = {}, std::string_view authResponse = {},
              Ref<SceneObject> owner = {});
    bool IsInitialized() const { return initialized_; }
    /// Records one app activation.
    void ActivateApp();

    int initCalls() const { return initCalls_; }
    int activations() const { return activations_; }
    bool initPending() const { return !pending_.empty(); }
    /// The substitute's way of hiding or showing the game view: calls the hide callbacks.
    void SetGameShown(bool shown);

    void PollInput() override;
    void SceneUnloading() override;

private:
    struct Pending {
        InitCallback onInit;
        Ref<SceneObject> owner;
        bool hasOwner = false;
        bool succeed = true;
        long dueFrame = 0;
    };
    struct HideListener {
        HideCallback onHide;
        Ref<SceneObject> owner;
        bool hasOwner = false;
    };
    std::vector<Pending> pending_;
    std::vector<HideListener> hideListeners_;
    bool initialized_ = false;
    int initCalls_ = 0;
    int activations_ = 0;
};

}  // namespace bs
