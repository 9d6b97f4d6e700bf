// Game code that throws, at every kind of place where the engine calls it: one error line naming
// object, component and step, the rest of the frame and the following frames go on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/online/SocialSdk.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

enum class Site {
    OnCreate, OnEnable, OnDisable, OnFirstFrame, OnPhysics, OnFrame, OnLate, OnOverlay, OnQuit, OnDestroy,
    OnTrigger, AnimationEvent, ButtonClick, FieldSubmit, SequenceStart, SequenceResume, SocialInit, SocialHide,
};

// What the next bomb throws, and where (read when it is made: OnCreate may be the place).
Site g_site = Site::OnFrame;
bool g_plain = false;  // throw an int rather than a std::exception

class Bomb : public Component {
public:
    Site site = g_site;
    bool plain = g_plain;
    bool fired = false;
    int fuseEnds = 0;

    void Fire(Site s) {
        if (s != site || fired) return;
        fired = true;
        if (plain) throw 7;
        throw std::runtime_error("boom");
    }
    void OnCreate() override { Fire(Site::OnCreate); }
    void OnEnable() override { Fire(Site::OnEnable); }
    void OnDisable() override { Fire(Site::OnDisable); }
    void OnFirstFrame() override { Fire(Site::OnFirstFrame); }
    void OnPhysics() override { Fire(Site::OnPhysics); }
    void OnFrame() override { Fire(Site::OnFrame); }
    void OnLate() override { Fire(Site::OnLate); }
    void OnOverlay() override { Fire(Site::OnOverlay); }
    void OnQuit() override { Fire(Site::OnQuit); }
    void OnDestroy() override { Fire(Site::OnDestroy); }
    void OnTrigger(Collider&) override { Fire(Site::OnTrigger); }
    void Blast() { Fire(Site::AnimationEvent); }
    void Press() { Fire(Site::ButtonClick); }
    void Enter() { Fire(Site::FieldSubmit); }
    Sequence Fuse() {
        Fire(Site::SequenceStart);
        co_await NextFrame();
        Fire(Site::SequenceResume);
        co_await NextFrame();
        ++fuseEnds;
    }
    static void Describe(TypeBuilder<Bomb>& t) {
        t.Entry("Blast", &Bomb::Blast).Entry("Press", &Bomb::Press).Entry("Enter", &Bomb::Enter);
        t.Sequence("Fuse", &Bomb::Fuse);
    }
};
BS_REGISTER_COMPONENT(Bomb)

// Made after the bomb, so it comes after it in every list: counts the steps it is given.
class Witness : public Component {
public:
    int physics = 0, frames = 0, lates = 0, overlays = 0;
    void OnPhysics() override { ++physics; }
    void OnFrame() override { ++frames; }
    void OnLate() override { ++lates; }
    void OnOverlay() override { ++overlays; }
};
BS_REGISTER_COMPONENT(Witness)

// An event 0.05 s into a long clip: once, on the third frame.
const char* kBlast = R"({"states": {"s": {"length": 10, "events": [{"time": 0.05, "call": "Blast"}]}}, "default": "s"})";

TEST(GameCodeError, EveryCallSiteLogsOneLineAndTheFrameGoesOn) {
    struct Case {
        Site site;
        bool plain;
        const char* line;  // the one error line
    };
    const Case cases[] = {
        {Site::OnCreate, false, "bomb/Bomb.OnCreate: boom"},
        {Site::OnEnable, true, "bomb/Bomb.OnEnable: unknown exception"},
        {Site::OnDisable, false, "bomb/Bomb.OnDisable: boom"},
        {Site::OnFirstFrame, false, "bomb/Bomb.OnFirstFrame: boom"},
        {Site::OnPhysics, true, "bomb/Bomb.OnPhysics: unknown exception"},
        {Site::OnFrame, false, "bomb/Bomb.OnFrame: boom"},
        {Site::OnLate, false, "bomb/Bomb.OnLate: boom"},
        {Site::OnOverlay, false, "bomb/Bomb.OnOverlay: boom"},
        {Site::OnQuit, true, "bomb/Bomb.OnQuit: unknown exception"},
        {Site::OnDestroy, false, "bomb/Bomb.OnDestroy: boom"},
        {Site::OnTrigger, true, "bomb/Bomb.OnTrigger: unknown exception"},
        {Site::AnimationEvent, true, "bomb/Bomb.Blast: unknown exception"},
        {Site::ButtonClick, false, "bomb/Bomb.Press: boom"},
        {Site::FieldSubmit, false, "bomb/Bomb.Enter: boom"},
        {Site::SequenceStart, true, "bomb/Bomb.Fuse: unknown exception"},
        {Site::SequenceResume, false, "bomb/Bomb.Fuse: boom"},
        {Site::SocialInit, true, "bomb/SocialSdk.onInit: unknown exception"},
        {Site::SocialHide, false, "bomb/SocialSdk.onHide: boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::TestWorld w(true);
        w.assets.Write("animators/blast.json", kBlast);
        LogCapture log;
        g_site = c.site;
        g_plain = c.plain;

        SceneObject& bombObject = w->CreateObject("bomb");
        bombObject.SetLocalScale(Vec3(2));
        bombObject.Add<BoxCollider>().isTrigger = true;
        Bomb& bomb = bombObject.Add<Bomb>();
        bombObject.Add<Animator>().SetController("blast");
        bombObject.Add<Button>().onClick = {EntryBinding{nullptr, "Bomb", "Press", false}};
        InputField& field = bombObject.Add<InputField>();
        field.onEndEdit = {EntryBinding{nullptr, "Bomb", "Enter", false}};
        Witness& witness = w->CreateObject("witness").Add<Witness>();
        SceneObject& mover = w->CreateObject("mover");
        mover.SetPosition(Vec3(-5, 0, 0));
        mover.Add<SphereCollider>();
        mover.Add<Rigidbody>().SetKinematic(true);

        w->System<SocialSdk>()->Init([&bomb] { bomb.Fire(Site::SocialInit); },
                                     [&bomb](bool) { bomb.Fire(Site::SocialHide); }, {}, bombObject.ref());

        w.Frames(5);
        w->System<SocialSdk>()->SetGameShown(false);
        bombObject.Get<Button>()->Click();
        field.Submit("x");
        bomb.StartSequence("Fuse");
        mover.SetPosition(Vec3(0, 0, 0));  // into the bomb's trigger
        w.Frames(5);
        if (c.site == Site::OnDisable) bomb.SetEnabled(false);
        if (c.site == Site::OnDestroy) w->Destroy(bombObject);
        w.Frames(5);
        w->Quit();

        EXPECT_EQ(log.Count("bomb/"), 1);
        EXPECT_TRUE(log.Contains(c.line));
        // Nothing was cut short for anyone else.
        EXPECT_EQ(witness.frames, 15);
        EXPECT_EQ(witness.lates, 15);
        EXPECT_EQ(witness.overlays, 15);
        EXPECT_EQ(witness.physics, 12);  // 15 frames of 1/60 s hold 12 steps of 0.02 s
        // A sequence that threw has ended and its frame is freed; one that did not ran to its end.
        EXPECT_EQ(w->scheduler().size(), 0u);
        const bool fuseThrew = c.site == Site::SequenceStart || c.site == Site::SequenceResume;
        if (c.site != Site::OnDestroy) {
            EXPECT_EQ(bomb.fuseEnds, fuseThrew ? 0 : 1);
        }
    }
}

}  // namespace
}  // namespace bs
