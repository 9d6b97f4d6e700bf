// The worker's creation step and its two small operations.
#include <gtest/gtest.h>

#include "agents/AIManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "platform/animation/Animator.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// A worker with two towers and their stand points, a soldier list, and a match manager.
constexpr const char* kWorker = R"({"root": {"name": "yard", "children": [
  {"name": "Manager", "components": [{"type": "MyGameManager"}]},
  {"name": "Tower A", "id": "ta", "position": [3, 0, 0], "components": [{"type": "Tower", "ID": 1}]},
  {"name": "Tower B", "id": "tb", "position": [0, 0, -3], "components": [{"type": "Tower", "ID": 2}]},
  {"name": "Stand A", "id": "sa", "components": [{"type": "Tower", "ID": 1}]},
  {"name": "Stand B", "id": "sb", "components": [{"type": "Tower", "ID": 2}]},
  {"name": "Soldier 1", "id": "s1"},
  {"name": "Soldier 2", "id": "s2", "tag": "green"},
  {"name": "Worker", "id": "w", "position": [0, 0.5, 0], "components": [
     {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "Animator"},
     {"type": "NavMeshAgent"}, {"type": "TwinStickMotor"}, {"type": "BladeTrail"},
     {"type": "AIManager", "SimpleTrail": "w", "collectibleTowers": ["sa", "sb"],
      "collectibleTowersTransform": ["ta", "tb"], "creeps": ["s1", "s2"]}]}
]}})";

// Gives each test a fresh yard made from the JSON template, with the worker's AIManager at hand.
// SetUp must write the template before instantiating it by name. Both raw pointers refer to
// objects inside the test world and are valid only while those objects live.
class WorkerSetup : public ::testing::Test {
protected:
    void SetUp() override {
        w.assets.Write("templates/yard.json", kWorker);
        yard = w->Instantiate("yard");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // null yard.
        ASSERT_TRUE(yard);
        worker = yard->Find("Worker")->Get<AIManager>();
    }
    SceneObject* Child(const char* name) const { return yard->Find(name); }

    test::TestWorld w{true};
    SceneObject* yard = nullptr;
    AIManager* worker = nullptr;
};

TEST_F(WorkerSetup, CreationTakesTheObjectsPartsCopiesTheTowerListsAndParksTheAgent) {
    SceneObject& self = worker->gameObject();
    // This is the worker's position in the template, taken at creation.
    EXPECT_EQ(worker->StartPos, Vec3(0, 0.5f, 0));
    EXPECT_EQ(worker->rigid.Get(), self.Get<Rigidbody>());
    EXPECT_EQ(worker->animator.Get(), self.Get<Animator>());
    EXPECT_EQ(worker->navMeshAgent.Get(), self.Get<NavMeshAgent>());
    EXPECT_EQ(worker->stickMotor.Get(), self.Get<TwinStickMotor>());
    EXPECT_EQ(worker->gameManager.Get(), Child("Manager")->Get<MyGameManager>());
    EXPECT_FALSE(worker->manager) << "no loader in this scene";
    EXPECT_FALSE(self.Get<NavMeshAgent>()->enabled());
    // Equality alone would also hold for two empty lists, so the size check below proves that the
    // two template entries arrived.
    EXPECT_EQ(worker->collectibleTowers_base, worker->collectibleTowers);
    EXPECT_EQ(worker->collectibleTowersTransform_base, worker->collectibleTowersTransform);
    EXPECT_EQ(worker->collectibleTowers_base.size(), 2u);
    // The template sets neither this number nor cornermenID, so both expected values come from the
    // component itself.
    EXPECT_EQ(worker->numOfSpawnPoints, 1);
    EXPECT_EQ(worker->cornermenID, 0);
}

TEST_F(WorkerSetup, AWorkerWithoutTowersKeepsBothCopiesEmpty) {
    // The trail refers to the object's own id, and the template has no towers, body, animator,
    // agent or match manager. Creation has to get through with those absent.
    w.assets.Write("templates/bare.json", R"({"root": {"name": "bare", "components": [
        {"type": "BladeTrail"}, {"type": "AIManager", "SimpleTrail": "self"}], "id": "self"}})");
    SceneObject* bare = w->Instantiate("bare");
    ASSERT_TRUE(bare);
    AIManager* a = bare->Get<AIManager>();
    EXPECT_TRUE(a->collectibleTowers_base.empty());
    EXPECT_TRUE(a->collectibleTowersTransform_base.empty());
}

TEST_F(WorkerSetup, FindClosestTowerPrefersTheFirstFoundOfEqualDistancesAndSkipsInactiveOnes) {
    SceneObject* a = Child("Tower A");
    SceneObject* b = Child("Tower B");
    // The search goes by tag. The stand objects also carry Tower components but are not tagged
    // here, so exactly two objects can match.
    a->SetTag(tags::kMyTower);
    b->SetTag(tags::kMyTower);
    // Equal squared distances (y counts too): the worker stands at height 0.5.
    EXPECT_EQ(worker->FindClosestTower(tags::kMyTower), a);
    EXPECT_EQ(worker->closest.Get(), a);
    // The search also leaves its hits in playerTowers, in the order found. That order settles a
    // tie: both towers are at 9 + 0.25 = 9.25 squared, and the first one is kept.
    ASSERT_EQ(worker->playerTowers.size(), 2u);
    EXPECT_EQ(worker->playerTowers[0].Get(), a);
    EXPECT_EQ(worker->playerTowers[1].Get(), b);

    // A hair nearer wins.
    b->SetPosition(Vec3(0, 0, -2.999f));
    // B is now at about 8.994 + 0.25 = 9.244 squared, just under A's 9.25.
    EXPECT_EQ(worker->FindClosestTower(tags::kMyTower), b);

    // Inactive towers are not found at all.
    b->SetActive(false);
    // B would still be nearer, so getting A proves that the inactive tower was left out.
    EXPECT_EQ(worker->FindClosestTower(tags::kMyTower), a);
    EXPECT_EQ(worker->playerTowers.size(), 1u);

    // Nothing tagged: no result, and the previous hits are forgotten.
    EXPECT_EQ(worker->FindClosestTower("nothingCarriesThis"), nullptr);
    EXPECT_FALSE(worker->closest);
    EXPECT_TRUE(worker->playerTowers.empty());
}

TEST_F(WorkerSetup, TagMarksTheSoldiersOfThePlayerAndGreenTeamsOnly) {
    struct Case {
        MidMan team;
        const char* first;
        const char* second;
    };
    // For Yellow and Purple the expected tags are the ones set before the call, which shows that
    // Tag leaves those soldiers alone.
    const Case cases[] = {{MidMan::Player, "blue", "blue"},
                          {MidMan::Green, "green", "green"},
                          {MidMan::Yellow, "Untagged", "green"},
                          {MidMan::Purple, "Untagged", "green"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.team));
        // The tags are put back for each team, or the result of one case would leak into the next.
        // Starting from two different tags makes an overwrite visible on at least one soldier.
        Child("Soldier 1")->SetTag(kUntagged);
        Child("Soldier 2")->SetTag("green");
        worker->midMan = c.team;
        worker->Tag();
        EXPECT_EQ(Child("Soldier 1")->tag(), c.first);
        EXPECT_EQ(Child("Soldier 2")->tag(), c.second);
    }
}

}  // namespace
}  // namespace bs
