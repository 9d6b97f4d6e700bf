/*
 * Builds a world and drives it frame by frame, from making objects to deleting them. Components
 * are entered in one list per step, and a change of state goes through UpdateRunnable, which
 * decides whether the passes call them. Destroy only queues an object; ApplyDestructions gathers
 * the queued subtrees after the late steps, and TearDown runs their last steps, takes them out of
 * the lists and deletes them. Serial numbers rise with creation, and the object and tag lists stay
 * sorted by them, which the binary searches here depend on.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <new>

#include "platform/engine/Log.h"

namespace bs {
namespace {

// Calls one step of every runnable component in `list`. New components added during the pass
// wait for the next frame (they are not started yet anyway). An exception thrown by one
// component ends only that component's step.
template <class Fn>
void RunStep(PassList<Component>& list, const char* stepName, Fn&& step) {
    // The check is made at the moment of the call, so a component switched off by an earlier one
    // in the same pass is skipped.
    list.ForEach([&](Component* c) {
        if (!c->runnable()) return;
        try {
            step(c);
        } catch (...) {
            detail::ReportThrow(*c, stepName);
        }
    });
}

// Copies a template, logging a line for each problem (the World::Instantiate overloads).
SceneObject* InstantiateLogged(Assets& assets, std::string_view name, const InstantiateOptions& options) {
    std::vector<AssetProblem> problems;
    SceneObject* root = assets.Instantiate(name, options, problems);
    for (auto& p : problems) log::Error(p.ToString());
    return root;
}

}  // namespace

World::World(WorldConfig config)
    : assets(*this),
      config_(std::move(config)),
      table_(ObjectTable::Acquire()),
      scheduler_(std::make_unique<Scheduler>(*this)) {
    random.Seed(config_.seed);
    assets.SetRoot(config_.assetsDir.empty() ? std::filesystem::path(BS_SOURCE_DIR) / "assets" : config_.assetsDir);
    // A given memory store wins over `storage`; with neither, no settings file is opened.
    if (config_.settingsMemory) {
        settings.OpenMemory(config_.settingsMemory);
    } else if (config_.storage) {
        std::filesystem::path dataDir = config_.dataDir.empty() ? Settings::DefaultDataDir() : config_.dataDir;
        settings.Open(dataDir / "settings.json");
    }
    input.screenSize = Vec2(static_cast<float>(config_.width), static_cast<float>(config_.height));
    // The factories come sorted by slot, so systems_ ends up in slot order, the order in which the
    // phase loops below walk it. The seed, settings and screen size are set first because `make`
    // receives this world.
    for (const SubsystemFactory& f : SubsystemFactories()) {
        std::unique_ptr<Subsystem> s = f.make(*this, config_);
        if (!s) continue;
        systemsByType_[f.type] = s.get();
        systems_.push_back(std::move(s));
    }
}

World::~World() {
    // Runs while the subsystems still exist, since they are told of the unloading and destruction
    // steps may ask for them. The second StopAll ends sequences that those steps started after
    // ClearScene's own.
    ClearScene();
    scheduler_->StopAll();
    systemsByType_.clear();
    systems_.clear();
}

// --- objects ---------------------------------------------------------------------------------

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    // The world owns the object through this raw pointer until TearDown deletes it. Appending with
    // a rising serial keeps objectsInOrder_ sorted without a search.
    auto* o = new SceneObject(*this, std::move(name), nextSerial_++);
    o->slot_ = table_->Add(o);
    objectsInOrder_.push_back(o);
    if (parent) o->SetParent(parent, false);
    return *o;
}

void World::Destroy(SceneObject& object, float delaySeconds) {
    // The entry holds a ref, not a pointer, because the object may be gone by then. At time 12.0 a
    // delay of 1.5 falls due at 13.5 scaled seconds, so a pause puts it off. A zero or negative
    // delay queues at once.
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({object.ref(), time.time + delaySeconds});
        return;
    }
    if (object.destroyQueued_) return;
    object.destroyQueued_ = true;
    destroyQueue_.push_back(&object);
}

SceneObject* World::Instantiate(std::string_view templateName, SceneObject* parent) {
    return InstantiateLogged(assets, templateName, InstantiateOptions{parent, {}, {}});
}

SceneObject* World::Instantiate(const TemplateRef& ref, SceneObject* parent) {
    return InstantiateLogged(assets, ref.name, InstantiateOptions{parent, {}, {}, ref.from.get()});
}

SceneObject* World::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, SceneObject* parent) {
    return InstantiateLogged(assets, templateName, InstantiateOptions{parent, position, rotation});
}

void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    out.clear();
    // Untagged objects have no list in tagged_, so this search walks the whole scene.
    if (tag == kUntagged) {
        for (auto* o : objectsInOrder_)
            if (o->activeInHierarchy_ && o->tag_ == kUntagged) out.push_back(o);
        return;
    }
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return;
    for (auto* o : it->second)
        if (o->activeInHierarchy_) out.push_back(o);
}

const std::vector<SceneObject*>& World::TaggedObjects(std::string_view tag) {
    auto it = tagged_.find(tag);
    // An empty list is made for an unknown tag so that there is something to refer to. Map nodes
    // do not move, and Retag and Unlist empty lists without erasing their entries, so the
    // reference stays good.
    if (it == tagged_.end()) it = tagged_.emplace(std::string(tag), std::vector<SceneObject*>{}).first;
    return it->second;
}

void World::Retag(SceneObject& object, std::string_view oldTag) {
    auto bySerial = [](const SceneObject* a, const SceneObject* b) { return a->serial() < b->serial(); };
    // The object already carries its new tag here, hence the old one as an argument. It goes in by
    // serial, not at the back: an object with serial 5 joining a list of 3 and 8 lands between
    // them.
    if (oldTag != kUntagged) {
        if (auto it = tagged_.find(oldTag); it != tagged_.end()) {
            auto& list = it->second;
            auto at = std::lower_bound(list.begin(), list.end(), &object, bySerial);
            if (at != list.end() && *at == &object) list.erase(at);
        }
    }
    if (object.tag_ == kUntagged) return;
    auto it = tagged_.find(object.tag_);
    if (it == tagged_.end()) it = tagged_.emplace(object.tag_, std::vector<SceneObject*>{}).first;
    auto& list = it->second;
    list.insert(std::upper_bound(list.begin(), list.end(), &object, bySerial), &object);
}

World::FirstOfKind& World::FirstEntry(void* (*asKind)(Component*)) const {
    // The reference points into a vector, so asking for a new kind may invalidate it; use it at
    // once and do not keep it.
    for (FirstOfKind& f : firstOfKind_)
        if (f.asKind == asKind) return f;
    return firstOfKind_.emplace_back(FirstOfKind{asKind});
}

void World::FindFirstAgain(FirstOfKind& f) const {
    // "None found" is an answer too: the entry stops being stale, and RegisterComponent fills it
    // in when a first one is added.
    f.found = nullptr;
    f.foundAsKind = nullptr;
    f.stale = false;
    for (SceneObject* o : objectsInOrder_)
        for (auto& c : o->components_)
            if (void* t = f.asKind(c.get())) {
                f.found = c.get();
                f.foundAsKind = t;
                return;
            }
}

SceneObject* World::FindByName(std::string_view name) const {
    for (auto* o : objectsInOrder_)
        if (o->name == name) return o;
    return nullptr;
}

// --- components ------------------------------------------------------------------------------

void World::RegisterComponent(Component& c) {
    // Objects are listed by serial, and a component joins the back of its object's list: only
    // a component on an object made before the found one's can come first.
    for (FirstOfKind& f : firstOfKind_) {
        // A stale entry is searched afresh anyway. With the found one on serial 4, a component on
        // serial 9 is passed over, while one on serial 2 is tried. The cast is a dynamic_cast, so
        // `c` must be fully constructed by now.
        if (f.stale || (f.found && f.found->object_->serial_ <= c.object_->serial_)) continue;
        if (void* t = f.asKind(&c)) {
            f.found = &c;
            f.foundAsKind = t;
        }
    }
    uint32_t steps = c.type_->steps;
    if (steps & kStepPhysics) physicsList_.Append(&c);
    if (steps & kStepFrame) frameList_.Append(&c);
    if (steps & kStepLate) lateList_.Append(&c);
    if (steps & kStepOverlay) overlayList_.Append(&c);
    if (steps & kStepQuit) quitList_.Append(&c);
}

void World::FinishCreation(Component& c) {
    if (c.created_) return;
    // Set before the step, so creation runs once even if OnCreate throws; the component then goes
    // on to be enabled like any other.
    c.created_ = true;
    try {
        c.OnCreate();
    } catch (...) {
        detail::ReportThrow(c, "OnCreate");
    }
    UpdateRunnable(c);
}

void World::UpdateRunnable(Component& c) {
    bool active = c.created_ && !c.destroyed_ && c.enabled_ && c.object_->activeInHierarchy_;
    // Only a change runs a step, so repeated calls are harmless. wasActive_ is updated before
    // OnEnable or OnDisable, so a nested call made from the step compares with the new state.
    if (active != c.wasActive_) {
        c.wasActive_ = active;
        // startQueued_ keeps a component that is switched off and on again before its first frame
        // from being queued twice.
        if (active && !c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingFirstFrame_.push_back(&c);
        }
        try {
            if (active)
                c.OnEnable();
            else
                c.OnDisable();
        } catch (...) {
            detail::ReportThrow(c, active ? "OnEnable" : "OnDisable");
        }
    }
    // Reads wasActive_ rather than `active`, because the step just run may have switched the
    // component again.
    c.runnable_ = c.wasActive_ && c.started_;
}

void World::RunFirstFrames() {
    // First-frame steps may make objects whose own first-frame steps run in this same pass.
    while (!pendingFirstFrame_.empty()) {
        std::vector<Component*> batch;
        // Steps may append to the pending list, so the loop walks a batch swapped out of it.
        batch.swap(pendingFirstFrame_);
        for (Component* c : batch) {
            // Cleared before the checks, so that a component skipped as inactive can be queued
            // again when next enabled.
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_) continue;
            // Switched off again before its first frame: it starts when next enabled.
            if (!c->wasActive_) continue;
            c->started_ = true;
            c->runnable_ = c->wasActive_;
            try {
                c->OnFirstFrame();
            } catch (...) {
                detail::ReportThrow(*c, "OnFirstFrame");
            }
        }
    }
}

// --- the frame -------------------------------------------------------------------------------

void World::Frame(float realDelta) {
    // Written as a negation so that NaN becomes 0 along with negative values.
    if (!(realDelta >= 0)) realDelta = 0;
    time.frameCount++;
    time.unscaledDeltaTime = realDelta;
    time.unscaledTime += realDelta;
    // A frame of 1.0 s at timeScale 0.5 is first cut to 1/3 s and gives about 0.167 s of scaled
    // time, while unscaledTime gains the full second.
    const float scaled = paused_ ? 0.0f : std::min(realDelta, time.maximumDeltaTime) * time.timeScale;
    time.deltaTime = scaled;
    time.time += scaled;

    for (auto& s : systems_) s->PollInput();
    RunFirstFrames();

    // Fixed steps. A small tolerance keeps 1/60 s frames from drifting past a 0.02 s step.
    fixedAccumulator_ += scaled;
    const double step = time.fixedDeltaTime;
    // With frames of 1/60 s the accumulator holds 0.0167 (no step), then 0.0333 (one step, 0.0133
    // left), and so on: five steps in six frames. The sixth lands on about 0.02, where rounding
    // could otherwise lose the step. A step length of 0 would never end the loop, hence the first
    // test.
    while (step > 0 && fixedAccumulator_ >= step - 1e-7) {
        fixedAccumulator_ -= step;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        // A touch that began since the previous fixed step reads as beginning in this one, so a
        // tap that lands in a frame without a fixed step is not lost.
        const bool latched = input.firstTouchBeganSinceStep;
        const int savedCount = input.touchCount;
        const TouchPhase savedPhase = input.touches[0].phase;
        if (latched) {
            input.touchCount = std::max(input.touchCount, 1);
            input.touches[0].phase = TouchPhase::Began;
        }
        RunStep(physicsList_, "OnPhysics", [](Component* c) { c->OnPhysics(); });
        for (auto& s : systems_) s->FixedStep(time.fixedDeltaTime);
        // The real touch state comes back for the frame steps. Clearing the flag below means that
        // only the first of several fixed steps in a frame sees the touch begin.
        if (latched) {
            input.touchCount = savedCount;
            input.touches[0].phase = savedPhase;
        }
        input.firstTouchBeganSinceStep = false;
        time.fixedTime += step;
        time.inFixedStep = false;
        time.deltaTime = scaled;
    }

    // Components enabled during the fixed steps get their first frame here, in time for this
    // frame's OnFrame.
    RunFirstFrames();
    RunStep(frameList_, "OnFrame", [](Component* c) { c->OnFrame(); });
    scheduler_->ResumeDue();
    for (auto& s : systems_) s->AnimationUpdate(scaled);
    RunStep(lateList_, "OnLate", [](Component* c) { c->OnLate(); });
    for (auto& s : systems_) s->LateUpdate(scaled);

    ApplyDestructions();
    if (hasPendingScene_) {
        // Cleared before loading, so a LoadScene called by a step of the new scene is kept for the
        // end of the next frame.
        hasPendingScene_ = false;
        std::string name = std::move(pendingScene_);
        LoadSceneNow(name);
    }

    overlayRan_ = false;
    for (auto& s : systems_) s->Render();
    // Without a renderer the overlay steps still run, so headless runs and tests see them.
    if (!overlayRan_) RunOverlay();
}

void World::RunOverlay() {
    overlayRan_ = true;
    RunStep(overlayList_, "OnOverlay", [](Component* c) { c->OnOverlay(); });
}

void World::Quit() {
    if (quitDone_) return;
    // Set before the steps run, so an OnQuit that calls Quit again returns at once. Subsystems
    // shut down last, while components may still use them in OnQuit.
    quitDone_ = true;
    // The quit step reaches every enabled component, started or not.
    quitList_.ForEach([](Component* c) {
        if (!c->created_ || c->destroyed_ || !c->isActiveAndEnabled()) return;
        try {
            c->OnQuit();
        } catch (...) {
            detail::ReportThrow(*c, "OnQuit");
        }
    });
    for (auto& s : systems_) s->Shutdown();
}

// --- destruction -----------------------------------------------------------------------------

void World::ApplyDestructions() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (time.time >= d.at) {
                // The ref is empty if the object went earlier. This Destroy has no delay, so it
                // adds nothing to the list being walked.
                if (SceneObject* o = d.object.Get()) Destroy(*o);
                d.object = nullptr;
            }
        std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
    }
    // Destruction steps may queue more destructions: keep going until none are left.
    while (!destroyQueue_.empty()) {
        std::vector<SceneObject*> batch;
        batch.swap(destroyQueue_);
        std::vector<SceneObject*> doomed;
        for (SceneObject* o : batch) CollectSubtree(*o, doomed);
        TearDown(doomed);
    }
}

void World::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    // An object queued together with its parent is reached twice; the mark lets it into the doomed
    // list once, so it is deleted once. destroyQueued_ makes later Destroy calls without a delay
    // on the subtree do nothing.
    if (root.tornDown_) return;
    root.tornDown_ = true;
    ++markedListed_;
    root.destroyQueued_ = true;
    out.push_back(&root);
    for (SceneObject* c : root.children_) CollectSubtree(*c, out);
}

void World::TearDown(std::vector<SceneObject*>& doomed) {
    // Each stage covers all doomed objects before the next begins, and deletion comes last, so
    // OnDisable and OnDestroy can still reach the other objects of the group.
    for (SceneObject* o : doomed) {
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            UpdateRunnable(*c);  // runs OnDisable if it was enabled
        }
    }
    for (SceneObject* o : doomed) {
        for (auto& c : o->components_) {
            if (c->created_) {
                try {
                    c->OnDestroy();
                } catch (...) {
                    detail::ReportThrow(*c, "OnDestroy");
                }
            }
            // Comes after OnDestroy, so sequences started in that step end as well.
            scheduler_->StopOwner(c.get());
        }
    }
    auto dead = [](Component* c) { return c->destroyed_; };
    for (auto* list : {&physicsList_, &frameList_, &lateList_, &overlayList_, &quitList_}) list->RemoveIf(dead);
    std::erase_if(pendingFirstFrame_, dead);
    Unlist(doomed);
    // Must run before the deletes, as it reads the found component's object. Entries that found
    // nothing stay valid, since removal cannot add a first one.
    for (FirstOfKind& f : firstOfKind_)
        if (!f.stale && f.found && f.found->object_->tornDown_) f.stale = true;
    for (SceneObject* o : doomed) {
        // Only a surviving parent needs its child list mended; one that is torn down too goes with
        // its list.
        if (o->parent_ && !o->parent_->tornDown_) {
            auto& siblings = o->parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
        }
        table_->Remove(o->slot_);
    }
    for (SceneObject* o : doomed) delete o;
}

void World::Unlist(const std::vector<SceneObject*>& doomed) {
    auto marked = [](const SceneObject* o) { return o->tornDown_; };
    auto bySerial = [](const SceneObject* a, const SceneObject* b) { return a->serial_ < b->serial_; };
    // A few objects out of many (a soldier and its parts): each is found by serial instead of
    // looking at every object. That needs these to be the only marked objects still listed; when
    // a destruction step has torn others down meanwhile, a look at every object takes out all.
    bool byPlace = !doomed.empty() && doomed.size() == markedListed_ && doomed.size() * 16 < objectsInOrder_.size();
    // Ten doomed objects take this way only when more than 160 are listed; otherwise one walk over
    // everything is used.
    if (byPlace) {
        places_.clear();
        for (SceneObject* o : doomed) {
            auto at = std::lower_bound(objectsInOrder_.begin(), objectsInOrder_.end(), o, bySerial);
            if (at == objectsInOrder_.end() || *at != o) {
                byPlace = false;
                break;
            }
            places_.push_back(static_cast<size_t>(at - objectsInOrder_.begin()));
        }
    }
    if (!byPlace) {
        std::erase_if(objectsInOrder_, marked);
        for (auto& [tag, list] : tagged_) std::erase_if(list, marked);
        // The walk also removed marked objects of a teardown still under way further out. That one
        // then finds a count that differs from its own and walks the list too.
        markedListed_ = 0;
        return;
    }
    // The doomed come in tree order, but the pass below needs rising places. With six objects and
    // places 1 and 3, those at 2, 4 and 5 move to 1, 2 and 3, and the list shrinks to four, still
    // in serial order.
    std::sort(places_.begin(), places_.end());
    size_t out = places_.front(), next = 0;
    for (size_t i = places_.front(); i < objectsInOrder_.size(); ++i) {
        if (next < places_.size() && places_[next] == i) {
            ++next;
            continue;
        }
        objectsInOrder_[out++] = objectsInOrder_[i];
    }
    objectsInOrder_.resize(out);
    // Each tagged object is in the list of its tag, kept in serial order (see Retag).
    for (SceneObject* o : doomed) {
        if (o->tag_ == kUntagged) continue;
        auto it = tagged_.find(o->tag_);
        if (it == tagged_.end()) continue;
        auto& list = it->second;
        auto at = std::lower_bound(list.begin(), list.end(), o, bySerial);
        if (at != list.end() && *at == o) list.erase(at);
    }
    markedListed_ = 0;
}

// --- scenes ----------------------------------------------------------------------------------

void World::LoadScene(std::string name) {
    // A second call before the load replaces the first: only the last name is loaded.
    pendingScene_ = std::move(name);
    hasPendingScene_ = true;
}

void World::ClearScene() {
    for (auto& s : systems_) s->SceneUnloading();
    scheduler_->StopAll();
    std::vector<SceneObject*> doomed;
    // Roots are enough, since CollectSubtree brings in everything below them.
    for (SceneObject* o : objectsInOrder_)
        if (!o->parent_) CollectSubtree(*o, doomed);
    TearDown(doomed);
    // Objects queued before the teardown have been deleted by it, so their pointers must not reach
    // ApplyDestructions.
    destroyQueue_.clear();
    delayedDestroys_.clear();
    // Leftover time and an unread touch belong to the old scene and must not trigger a step in the
    // new one.
    fixedAccumulator_ = 0;
    input.firstTouchBeganSinceStep = false;
}

bool World::LoadSceneNow(const std::string& name) {
    ClearScene();
    for (auto& s : systems_) s->SceneCleared();
    std::vector<AssetProblem> problems;
    bool ok = false;
    try {
        ok = assets.BuildScene(name, problems);
    } catch (const std::bad_alloc&) {
        problems.push_back({"assets", "", "out of memory loading scene \"" + name + "\""});
        NoteOutOfMemory();
    }
    for (auto& p : problems) log::Error(p.ToString());
    sceneName_ = name;
    ++sceneLoads_;
    for (auto& s : systems_) s->SceneLoaded();
    // outOfMemory_ is not reset here, so once it is set a later load returns false even if its
    // scene was built well.
    return ok && !outOfMemory_;
}

}  // namespace bs
