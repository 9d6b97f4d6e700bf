/*
 * Turns a controller's name into shared parsed data and steps the animators of one world. Load
 * looks in two places before it parses: a map by name in this system, then a cache common to the
 * process, under the file's path and stamp. Animators add and remove themselves as they are
 * switched on and off, and AnimationUpdate walks that list. The asset validator reaches the same
 * parser through a checker registered at start-up.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/SharedFileCache.h"
#include "platform/engine/World.h"

namespace bs {

namespace {
SharedFileCache<AnimatorController>& SharedControllers() {
    static SharedFileCache<AnimatorController> controllers;
    return controllers;
}

// The parsed controller is thrown away: only the problems found on the way are wanted.
void CheckControllerFile(const nlohmann::json& file, const std::string& displayName, std::vector<AssetProblem>& problems) {
    AnimatorController scratch;
    AnimatorController::Parse(file, displayName, scratch, problems);
}
// The validator checks controller files with the same reader the game uses.
const bool kCheckerRegistered = [] {
    Assets::RegisterFolderChecker("animators", &CheckControllerFile);
    return true;
}();
}  // namespace

std::unique_ptr<AnimationSystem> AnimationSystem::Make(World& world, const WorldConfig&) {
    (void)kCheckerRegistered;
    return std::make_unique<AnimationSystem>(world);
}

std::shared_ptr<const AnimatorController> AnimationSystem::Load(const std::string& name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::shared_ptr<const AnimatorController> c;
    std::vector<AssetProblem> problems;
    if (auto file = world().assets.FindDataFile("animators", name); !file) {
        problems.push_back({"assets", "", "no animation controller \"" + name + "\" (animators/NAME.json)"});
    } else {
        // Normalised, so that two spellings of one path, such as x/../a.json and a.json, share an
        // entry.
        const std::string key = file->lexically_normal().string();
        const FileStamp stamp = FileStamp::Of(*file);
        if (c = SharedControllers().Find(key, stamp); !c) {
            if (const nlohmann::json* doc = world().assets.Load(*file, problems)) {
                auto parsed = std::make_shared<AnimatorController>();
                parsed->name = name;
                if (AnimatorController::Parse(*doc, world().assets.DisplayName(*file), *parsed, problems)) {
                    c = parsed;
                    SharedControllers().Put(key, stamp, c);
                }
            }
        }
    }
    for (auto& p : problems) log::Error(p.ToString());
    // A failure is stored too, as null: later calls with this name return at once and do not log
    // the problems again.
    cache_[name] = c;
    return c;
}

void AnimationSystem::AnimationUpdate(float dt) {
    // An animation event may switch animators on or off, or destroy them, while the list is
    // walked: the walk still reaches every other animator once.
    animators_.ForEach([dt](Animator* a) {
        if (a->isActiveAndEnabled()) a->Evaluate(dt);
    });
}

void AnimationSystem::Add(Animator* a) { animators_.Add(a); }
void AnimationSystem::Remove(Animator* a) { animators_.Remove(a); }

BS_REGISTER_SUBSYSTEM(AnimationSystem, Animation)

}  // namespace bs
