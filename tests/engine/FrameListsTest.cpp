// The lists the frame walks while game code runs (each step's components, the animators whose
// events call entries, the trigger contacts) stay whole: whatever one member does to itself or
// to another during the pass, every other member present is visited exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// One run pairs a Pass with an Act: four walkers a to d sit in the list that pass goes through,
// and b performs the act when its turn comes. Each visited walker puts its object's name in a
// shared list, which is then compared with the names expected for that act. The pass picks which
// callback counts, so the same walker class serves all six lists.
enum class Pass { Physics, Frame, Late, Overlay, Animation, Trigger };
enum class Act { SwitchOffSelf, DeactivateSelf, DestroySelf, CreateOne, Reparent, SwitchOffNext, DestroyNext };

// At 0.02 s a frame the clip stands at 0.02, 0.04 and then 0.06, so the third frame is the one
// that crosses 0.05.
constexpr long kPassFrame = 3;  // frames of 0.02 s: the clip event at 0.05 s falls in the third
constexpr float kDt = 0.02f;
const char* kEvent = R"({"states": {"s": {"length": 10, "events": [{"time": 0.05, "call": "Visit"}]}}, "default": "s"})";

// Kept outside the walkers because some of them are destroyed during a run; the test empties it
// before each one.
std::vector<std::string> g_visits;

class Walker : public Component {
public:
    Pass pass = Pass::Frame;
    bool actor = false;
    Act act = Act::SwitchOffSelf;
    Ref<Walker> next;

    void OnPhysics() override { Step(Pass::Physics); }
    void OnFrame() override { Step(Pass::Frame); }
    void OnLate() override { Step(Pass::Late); }
    void OnOverlay() override { Step(Pass::Overlay); }
    void OnTrigger(Collider&) override { Step(Pass::Trigger); }
    void Visit() { Step(Pass::Animation); }
    // The name must match the "call" in kEvent, which is how the animation pass reaches Visit.
    static void Describe(TypeBuilder<Walker>& t) { t.Entry("Visit", &Walker::Visit); }

private:
    void Step(Pass p) {
        // Every callback ends up here, and all but the chosen pass in the chosen frame are
        // dropped, so a name listed twice means a second visit within that one frame.
        if (p != pass || time().frameCount != kPassFrame) return;
        // Recorded before acting, so b is listed even when it then removes itself.
        g_visits.push_back(gameObject().name);
        if (!actor) return;
        // Cleared first so that b acts once, even if it were visited again.
        actor = false;
        switch (act) {
            case Act::SwitchOffSelf: SwitchOff(*this); break;
            case Act::DeactivateSelf: gameObject().SetActive(false); break;
            case Act::DestroySelf: world().Destroy(gameObject()); break;
            case Act::CreateOne: Make(world(), "late", pass); break;
            case Act::Reparent: gameObject().SetParent(&next->gameObject()); break;
            case Act::SwitchOffNext: SwitchOff(*next); break;
            case Act::DestroyNext: world().Destroy(next->gameObject()); break;
        }
    }
    // Takes `w` out of the list this pass walks.
    void SwitchOff(Walker& w) {
        // What has to leave the list differs by pass: the animator for clip events, the collider
        // for contacts, and the walker itself for the component steps.
        if (pass == Pass::Animation)
            w.GetComponent<Animator>()->SetEnabled(false);
        else if (pass == Pass::Trigger)
            w.GetComponent<Collider>()->SetEnabled(false);
        else
            w.SetEnabled(false);
    }

public:
    static Walker& Make(World& world, const std::string& name, Pass pass) {
        SceneObject& o = world.CreateObject(name);
        Walker& w = o.Add<Walker>();
        w.pass = pass;
        if (pass == Pass::Animation) o.Add<Animator>().SetController("event");
        // Starts at x = -10, away from the zone, so that contact begins only when the test moves
        // the walkers in; an earlier contact would fall outside the counted frame.
        if (pass == Pass::Trigger) {
            o.SetPosition(Vec3(-10, 0, 0));
            o.Add<SphereCollider>();
            o.Add<Rigidbody>().SetKinematic(true);
        }
        return w;
    }
};
BS_REGISTER_COMPONENT(Walker)

TEST(FrameLists, EveryMemberIsVisitedOncePerPassWhateverTheVisitedOnesDo) {
    struct ActCase {
        Act act;
        const char* name;
        std::vector<std::string> visited;  // b acts (c is its `next`)
    };
    const ActCase acts[] = {
        {Act::SwitchOffSelf, "switches itself off", {"a", "b", "c", "d"}},
        {Act::DeactivateSelf, "switches its object off", {"a", "b", "c", "d"}},
        {Act::DestroySelf, "destroys itself", {"a", "b", "c", "d"}},
        {Act::CreateOne, "makes a new member (it waits for the next pass)", {"a", "b", "c", "d"}},
        {Act::Reparent, "moves under another member", {"a", "b", "c", "d"}},
        {Act::SwitchOffNext, "switches the next one off before its turn", {"a", "b", "d"}},
        {Act::DestroyNext, "destroys the next one (live until the frame ends)", {"a", "b", "c", "d"}},
    };
    const std::pair<Pass, const char*> passes[] = {
        {Pass::Physics, "physics step"}, {Pass::Frame, "frame step"},  {Pass::Late, "late step"},
        {Pass::Overlay, "overlay step"}, {Pass::Animation, "animation"}, {Pass::Trigger, "trigger contacts"},
    };
    for (const auto& [pass, passName] : passes) {
        // Six passes by seven acts give 42 runs, each in a fresh world.
        for (const ActCase& c : acts) {
            SCOPED_TRACE(std::string(passName) + ": b " + c.name);
            test::TestWorld w(true);
            // Written before any walker is made, since Make sets the controller "event" in the
            // animation pass.
            w.assets.Write("animators/event.json", kEvent);
            SceneObject& zone = w->CreateObject("zone");
            zone.SetLocalScale(Vec3(6));
            zone.Add<BoxCollider>().isTrigger = true;
            std::vector<Walker*> walkers;
            for (const char* name : {"a", "b", "c", "d"}) walkers.push_back(&Walker::Make(*w, name, pass));
            walkers[1]->actor = true;
            walkers[1]->act = c.act;
            walkers[1]->next = walkers[2];
            g_visits.clear();

            // Runs two frames, leaving the third, the counted one, to be run by itself once the
            // trigger walkers are in place.
            w.Frames(static_cast<int>(kPassFrame) - 1, kDt);
            // All at once into the trigger zone, for the pass's step.
            if (pass == Pass::Trigger)
                for (Walker* walker : walkers) walker->gameObject().SetPosition(Vec3(0));
            w.Frames(1, kDt);

            // A copy, taken before the closing frames run.
            std::vector<std::string> visits = g_visits;
            if (pass == Pass::Trigger) std::sort(visits.begin(), visits.end());  // contacts come by pair
            EXPECT_EQ(visits, c.visited);
            w.Frames(3, kDt);  // and the frames after it run as usual
        }
    }
}

}  // namespace
}  // namespace bs
