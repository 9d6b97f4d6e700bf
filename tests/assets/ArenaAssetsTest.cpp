// The shipped data: every file reads clean, and each level, loaded through scene "1", holds what
// the game's steps take for granted (the loader and the workers check nothing themselves), then
// plays a few seconds without a problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "agents/AIManager.h"
#include "match/GameManager.h"
#include "match/Level.h"
#include "match/MyGameManager.h"
#include "match/BrickImage.h"
#include "match/Nexus.h"
#include "match/Tower.h"
#include "platform/engine/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/WorldPanel.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(BS_SOURCE_DIR) / "assets";

TEST(ShippedAssets, EveryFileValidatesClean) {
    test::TempDir data;
    WorldConfig config;
    config.assetsDir = kAssets;
    config.dataDir = data.path();
    World scratch(config);
    std::vector<std::string> problems;
    auto files = scratch.assets.AllFiles();
    ASSERT_FALSE(files.empty());
    for (auto& file : files)
        for (auto& p : Assets::Validate(file, kAssets)) problems.push_back(p.ToString());
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// The screens the layout must read on: the phone it is drawn for, a landscape window and a small
// old phone.
const Vec2 kScreens[] = {{540, 960}, {1280, 720}, {320, 480}};

// The texts of each screen group of scene "1" (start, match bar, tuning panel) fit the screen and
// do not run into one another, on each of those screens.
TEST(SceneOne, TextsOfEachScreenFitAndDoNotOverlap) {
    test::TestWorld w;
    ASSERT_TRUE(w->LoadSceneNow("1"));
    for (const Vec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        for (const char* group : {"Match HUD", "Tuning panel", "Title", "Touch to start", "Health tower notice"}) {
            SceneObject* root = w->FindByName(group);
            ASSERT_TRUE(root) << group;
            std::vector<std::pair<std::string, Rect>> texts;
            std::vector<SceneObject*> todo{root};
            while (!todo.empty()) {
                SceneObject* o = todo.back();
                todo.pop_back();
                for (auto* c : o->children()) todo.push_back(c);
                if (o->Get<TextLabel>() && o->Get<UiRect>()) texts.emplace_back(o->name, o->Get<UiRect>()->ScreenRect(screen));
            }
            ASSERT_FALSE(texts.empty()) << group;
            for (auto& [name, r] : texts) {
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y) << group << ": " << name;
            }
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const Rect &a = texts[i].second, &b = texts[j].second;
                    bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                    EXPECT_TRUE(apart) << group << ": " << texts[i].first << " runs into " << texts[j].first;
                }
        }
    }
}

// The match bar on each screen: it hides the scene behind it, each team's soldier counts sit
// under that team's own life bar, and each number is plainly nearer its own word than the next.
TEST(SceneOne, EachTeamsCountsSitUnderItsOwnBarOnAnOpaqueBar) {
    test::TestWorld w;
    ASSERT_TRUE(w->LoadSceneNow("1"));
    SceneObject* bar = w->FindByName("Top bar");
    ASSERT_TRUE(bar && bar->Get<Image>());
    EXPECT_EQ(bar->Get<Image>()->color.a, 1.0f);
    auto rectOf = [&](const std::string& name, Vec2 screen) {
        SceneObject* o = w->FindByName(name);
        EXPECT_TRUE(o && o->Get<UiRect>()) << name;
        return o && o->Get<UiRect>() ? o->Get<UiRect>()->ScreenRect(screen) : Rect{};
    };
    for (const Vec2 screen : kScreens) {
        for (const char* team : {"blue", "green"}) {
            SCOPED_TRACE(testing::Message() << team << " at " << screen.x << "x" << screen.y);
            const std::string t = team;
            const Rect life = rectOf(t + " life", screen);
            const Rect words[] = {rectOf(t + " melee caption", screen), rectOf(t + " ranged caption", screen)};
            const Rect counts[] = {rectOf(t + " melee count", screen), rectOf(t + " ranged count", screen)};
            // Under the bar and within a tenth of its width of either end.
            for (const Rect& r : {words[0], counts[0], words[1], counts[1]}) {
                EXPECT_GE(r.y, life.y + life.h);
                EXPECT_GE(r.x, life.x - life.w * 0.1f);
                EXPECT_LE(r.x + r.w, life.x + life.w * 1.1f);
            }
            const float ownWord = counts[0].x - (words[0].x + words[0].w);
            const float nextWord = words[1].x - (counts[0].x + counts[0].w);
            EXPECT_GE(ownWord, 0);
            EXPECT_LT(ownWord * 2, nextWord) << "the melee count reads as the ranged one's";
            // And a clear space before the next word: half its letters' height at least.
            const SceneObject* ranged = w->FindByName(t + " ranged caption");
            const float letters = ranged->Get<TextLabel>()->fontSize * ranged->Get<UiRect>()->ScreenScale(screen).y;
            EXPECT_GE(nextWord, letters * 0.5f);
            EXPECT_GE(counts[1].x, words[1].x + words[1].w);
        }
    }
}

Collider* TriggerOf(SceneObject& o) {
    std::vector<Collider*> all;
    o.GetAll(all);
    for (auto* c : all)
        if (c->isTrigger) return c;
    return nullptr;
}

// The xz area two boxes share.
float OverlapArea(const Bounds& a, const Bounds& b) {
    float x = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    float z = std::min(a.max.z, b.max.z) - std::max(a.min.z, b.min.z);
    return x > 0 && z > 0 ? x * z : 0;
}

// Scene "1" with the level of the parameter, a tap at half a second, fixed frames and seed.
class ArenaLevel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        WorldConfig c;
        c.headless = true;
        c.seed = 7;
        c.dataDir = data.path();
        c.assetsDir = kAssets;
        c.inputScript = "tap@0.5";
        log = std::make_unique<LogCapture>();
        world = std::make_unique<World>(c);
        world->settings.SetInt("level", GetParam());
        ASSERT_TRUE(world->LoadSceneNow("1"));
        loader = world->FindFirst<GameManager>();
        ASSERT_TRUE(loader && loader->level);
        level = loader->level->Get<Level>();
        ASSERT_TRUE(level && level->manager);
        m = level->manager.Get();
        workers = {m->blueAIManager.Get(), m->greenAIManager.Get(), m->yellowAIManager.Get(), m->purpleAIManager.Get()};
        for (auto* w : workers) ASSERT_TRUE(w);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(test::kFrame);
    }
    std::vector<SceneObject*> Walkable() const {
        std::vector<SceneObject*> out;
        for (auto* o : world->objects())
            if (auto* c = o->Get<Collider>(); c && c->walkable && o->activeInHierarchy()) out.push_back(o);
        return out;
    }

    test::TempDir data;
    // Everything logged from the load on.
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<World> world;
    GameManager* loader = nullptr;
    Level* level = nullptr;
    MyGameManager* m = nullptr;
    std::vector<AIManager*> workers;
};

TEST_P(ArenaLevel, LoadsTheNumberedLevelWithOneWorkerPerTeam) {
    EXPECT_EQ(loader->level->name, "Level " + std::to_string(GetParam()));
    EXPECT_TRUE(m->ready);
    std::set<int> teams;
    for (auto* w : workers) teams.insert(static_cast<int>(w->midMan));
    EXPECT_EQ(teams, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(m->blueAIManager->midMan, MidMan::Player);
    EXPECT_EQ(m->greenAIManager->midMan, MidMan::Green);
    EXPECT_TRUE(m->HPTower && !m->HPTower->activeSelf());
    EXPECT_TRUE(m->AICamera && m->PlayerCamera);
    for (auto* road : {&m->playerToPurpleRoad, &m->playerToGreenRoad, &m->purpleToPlayerRoad, &m->purpleToYellowRoad,
                       &m->yellowToPurpleRoad, &m->yellowToGreenRoad, &m->greenToYellowRoad, &m->greenToPlayerRoad})
        EXPECT_TRUE(*road);
    // The road step shrinks strips by their x scale: a parent's scale or a turn on another axis
    // would make it move the wrong way.
    for (auto* road : {m->purpleToYellowRoad.Get(), m->yellowToPurpleRoad.Get()})
        EXPECT_NEAR(std::abs(road->right().z), 1.0f, 1e-4f) << road->name;
    EXPECT_GT(m->yellowToPurpleRoad->position().z, m->purpleToYellowRoad->position().z);
}

TEST_P(ArenaLevel, EveryWorkerHasWhatItsStepsTakeForGranted) {
    for (auto* w : workers) {
        SCOPED_TRACE(w->gameObject().name);
        // Towers and stand points: parallel lists, matching IDs, child k of one parent with child k of the other.
        ASSERT_EQ(w->collectibleTowers.size(), w->collectibleTowersTransform.size());
        EXPECT_GE(w->collectibleTowers.size(), 4u);
        ASSERT_TRUE(w->towers && w->towerPos);
        EXPECT_EQ(w->towers->childCount(), w->towerPos->childCount());
        for (size_t i = 0; i < w->collectibleTowers.size(); ++i) {
            SceneObject* stand = w->collectibleTowers[i].Get();
            SceneObject* tower = w->collectibleTowersTransform[i].Get();
            ASSERT_TRUE(stand && tower);
            ASSERT_TRUE(stand->Get<Tower>() && tower->Get<Tower>());
            EXPECT_EQ(stand->Get<Tower>()->ID, tower->Get<Tower>()->ID);
            EXPECT_EQ(stand->parent(), w->towerPos.Get());
            EXPECT_EQ(tower->parent(), w->towers.Get());
            auto& kids = w->towers->children();
            auto k = std::find(kids.begin(), kids.end(), tower) - kids.begin();
            EXPECT_EQ(w->towerPos->child(static_cast<int>(k)), stand);
            // Five bricks a blow over every life, and regrowing refills from the children.
            Tower& t = *tower->Get<Tower>();
            EXPECT_GE(t.bricks.size(), 15u);
            EXPECT_GE(static_cast<int>(t.bricks.size()), 5 * t.life);
            EXPECT_EQ(static_cast<int>(t.bricks.size()), tower->childCount());
        }
        // The brick stacks on its back: 27 different ones, each with bricks, hidden at the start.
        ASSERT_GE(w->collectedBricksBehind.size(), 27u);
        std::set<SceneObject*> stacks;
        for (auto& s : w->collectedBricksBehind) {
            ASSERT_TRUE(s);
            stacks.insert(s.Get());
            EXPECT_GT(s->childCount(), 0);
            EXPECT_FALSE(s->activeSelf());
        }
        EXPECT_EQ(stacks.size(), w->collectedBricksBehind.size());
        // The brick icons: one per child of the icon parent, each with a fade group and a text.
        ASSERT_TRUE(w->bircksParent && w->canvas);
        // The icons lay out inside the panel's own rectangle; without one they land mid-screen.
        EXPECT_TRUE(w->canvas->Get<WorldPanel>() && w->canvas->Get<UiRect>());
        ASSERT_EQ(static_cast<int>(w->bricks.size()), w->bircksParent->childCount());
        for (int i = 0; i < w->bircksParent->childCount(); ++i) {
            SceneObject* icon = w->bircksParent->child(i);
            EXPECT_EQ(w->bricks[static_cast<size_t>(i)].Get(), icon);
            ASSERT_TRUE(icon->Get<FadeGroup>() && icon->Get<BrickImage>());
            EXPECT_TRUE(icon->Get<BrickImage>()->text);
        }
        // Places and parts; the creation step found its own components.
        EXPECT_TRUE(w->spawnPointMelee && w->spawnPointRanged && w->_base && w->enemyBase && w->enemyBaseLookAtPos);
        EXPECT_TRUE(w->myNexus && w->HPTower && w->HPTowerPos && w->brickFallPos);
        EXPECT_TRUE(world->assets.TemplateExists(w->bircksPrefab.name));
        EXPECT_TRUE(w->stickMotor && w->rigid && w->animator && w->navMeshAgent && w->SimpleTrail);
        EXPECT_TRUE(w->ChopFeedBack && w->HPFeedback);
        EXPECT_FALSE(w->grounds.empty());
        EXPECT_EQ(w->playState, PlayState::GoToCollect);
        EXPECT_FALSE(w->enemyBase->IsDescendantOf(*w->myNexus->gameObject().parent()));
    }
    for (auto* w : {m->blueAIManager.Get(), m->greenAIManager.Get()}) {
        EXPECT_TRUE(world->assets.TemplateExists(w->meleeCreep.name)) << w->gameObject().name;
        EXPECT_TRUE(world->assets.TemplateExists(w->rangedCreep.name)) << w->gameObject().name;
    }
}

TEST_P(ArenaLevel, TagsAreWhereTheSearchesLookForThem) {
    // The player's tower search does not tell teams apart: only the player's towers may carry it.
    std::set<SceneObject*> mine;
    for (auto* o : world->FindAllWithTag("myTower")) mine.insert(o);
    std::set<SceneObject*> players;
    for (auto& t : m->blueAIManager->collectibleTowersTransform) players.insert(t.Get());
    EXPECT_EQ(mine, players);

    struct Core {
        const char* tag;
        AIManager* owner;
    };
    for (Core c : {Core{"blueDiamond", m->blueAIManager.Get()}, Core{"greenDiamond", m->greenAIManager.Get()}}) {
        auto found = world->FindAllWithTag(c.tag);
        ASSERT_EQ(found.size(), 1u) << c.tag;
        EXPECT_EQ(found[0]->Get<Nexus>(), c.owner->myNexus.Get()) << c.tag;
        EXPECT_TRUE(TriggerOf(*found[0])) << c.tag;
        EXPECT_GT(found[0]->childCount(), 0) << c.tag;
    }
    for (const char* tag : {"zemin", "engel", "melee", "ranged"}) {
        auto found = world->FindAllWithTag(tag);
        EXPECT_FALSE(found.empty()) << tag;
        for (auto* o : found) {
            if (std::string(tag) != "engel") {
                EXPECT_TRUE(TriggerOf(*o)) << tag << " " << o->name;
            }
        }
    }
    for (auto* w : workers) {
        EXPECT_TRUE(w->spawnPointMelee->CompareTag("melee"));
        EXPECT_TRUE(w->spawnPointRanged->CompareTag("ranged"));
    }
    // Soldiers' team tags: nothing else may carry them (a search treats every hit as a soldier).
    EXPECT_TRUE(world->FindAllWithTag("blue").empty());
    EXPECT_TRUE(world->FindAllWithTag("green").empty());
}

TEST_P(ArenaLevel, WalkingPlacesAreOnTheNavmeshAndFallZonesOffTheGround) {
    auto* nav = world->System<NavigationSystem>();
    ASSERT_TRUE(nav && nav->hasNavMesh());
    auto onMesh = [&](SceneObject* o) {
        Vec3 hit;
        if (!nav->SamplePosition(o->position(), 1.0f, hit)) return false;
        return glm::length(Vec2(hit.x, hit.z) - Vec2(o->position().x, o->position().z)) < 0.5f;
    };
    for (auto* w : workers) {
        SCOPED_TRACE(w->gameObject().name);
        for (auto& s : w->collectibleTowers) EXPECT_TRUE(onMesh(s.Get())) << s->name;
        for (auto* p : {w->_base.Get(), w->spawnPointMelee.Get(), w->spawnPointRanged.Get(), w->HPTowerPos.Get(),
                        &w->gameObject()})
            EXPECT_TRUE(onMesh(p)) << p->name;
    }
    auto ground = Walkable();
    ASSERT_FALSE(ground.empty());
    for (auto* zone : world->FindAllWithTag("zemin"))
        for (auto* g : ground)
            EXPECT_LT(OverlapArea(TriggerOf(*zone)->WorldBounds(), g->Get<Collider>()->WorldBounds()), 0.01f)
                << zone->name << " over " << g->name;
    // Workers start clear of every trigger they react to: the player's would fall, trip or start
    // filling, a computer worker would pour an empty load at once. (A core's ground box only
    // takes blows from weapons.)
    const std::set<std::string> workerTags = {"zemin", "engel", "melee", "ranged"};
    for (auto* w : workers) {
        Bounds body = w->gameObject().Get<CapsuleCollider>()->WorldBounds();
        for (auto* o : world->objects()) {
            if (auto* t = TriggerOf(*o); t && o->activeInHierarchy() && o != &w->gameObject() &&
                                         workerTags.contains(o->tag())) {
                EXPECT_FALSE(t->WorldBounds().Intersects(body)) << w->gameObject().name << " in " << o->name;
            }
        }
    }
}

TEST_P(ArenaLevel, ComputerWorkersReachTheirTowersHomeAndTheHealthStand) {
    // Walks every computer worker, side by side, from its start to each place its steps send it.
    // Within a metre counts: the three share the health stand and jostle for it; a place cut off
    // by the layout leaves a worker many metres short. The workers' own steps are off: this walks
    // them by hand.
    std::vector<AIManager*> computer = {m->greenAIManager.Get(), m->yellowAIManager.Get(), m->purpleAIManager.Get()};
    std::vector<Vec3> starts;
    for (auto* w : computer) {
        w->SetEnabled(false);
        starts.push_back(w->gameObject().position());
        w->navMeshAgent->SetEnabled(true);
    }
    using Pick = SceneObject* (*)(AIManager&);
    struct Trip {
        const char* what;
        Pick target;
    };
    const Trip trips[] = {
        {"first tower", [](AIManager& w) { return w.collectibleTowers.front().Get(); }},
        {"last tower", [](AIManager& w) { return w.collectibleTowers.back().Get(); }},
        {"health stand", [](AIManager& w) { return w.HPTowerPos.Get(); }},
        {"melee pad", [](AIManager& w) { return w.spawnPointMelee.Get(); }},
        {"home", [](AIManager& w) { return w._base.Get(); }},
    };
    for (const Trip& trip : trips) {
        for (size_t i = 0; i < computer.size(); ++i) {
            computer[i]->navMeshAgent->Warp(starts[i]);
            EXPECT_TRUE(computer[i]->navMeshAgent->SetDestination(trip.target(*computer[i])->position()));
        }
        Frames(20 * 60);
        for (auto* w : computer) {
            Vec3 at = w->gameObject().position(), goal = trip.target(*w)->position();
            EXPECT_LT(glm::length(Vec2(at.x - goal.x, at.z - goal.z)), 1.0f) << w->gameObject().name << " to " << trip.what;
        }
    }
}

TEST_P(ArenaLevel, TeamsDifferByShapeNotOnlyColour) {
    std::set<PrimitiveMesh> hats, emblems;
    for (auto* w : workers) {
        auto* hat = w->gameObject().Find("Hat");
        ASSERT_TRUE(hat && hat->Get<MeshRenderer>());
        hats.insert(hat->Get<MeshRenderer>()->mesh);
        auto* emblem = w->gameObject().parent()->Find("Emblem");
        ASSERT_TRUE(emblem && emblem->Get<MeshRenderer>());
        emblems.insert(emblem->Get<MeshRenderer>()->mesh);
        EXPECT_EQ(hat->Get<MeshRenderer>()->mesh, emblem->Get<MeshRenderer>()->mesh);
    }
    EXPECT_EQ(hats.size(), 4u);
    EXPECT_EQ(emblems.size(), 4u);
}

TEST_P(ArenaLevel, PlaysPastTheHealthTowerWithoutProblems) {
    // Green's soldiers would take the idle player's core before the health tower rises.
    m->blueAIManager->myNexus->life = 1e6f;
    Frames(60);  // the tap at 0.5 s starts the round
    EXPECT_EQ(m->gameState, GameState::Start);
    for (auto& o : loader->toCloseObjects) EXPECT_FALSE(o->activeSelf()) << o->name;
    for (auto& o : loader->closedObjects) EXPECT_TRUE(o->activeSelf()) << o->name;
    Frames(31 * 60);
    EXPECT_TRUE(m->HPTower->activeSelf());
    EXPECT_EQ(m->gameState, GameState::Start);
    Vec3 p = m->blueAIManager->gameObject().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    // The end of a round loads the scene again: a fresh loader and level, as clean.
    uint64_t first = loader->gameObject().serial();
    world->LoadScene("1");
    Frames(2);
    auto* again = world->FindFirst<GameManager>();
    ASSERT_TRUE(again && again->level);
    EXPECT_NE(again->gameObject().serial(), first);
    EXPECT_TRUE(again->level->Get<Level>()->manager->ready);
    // A clean run logs the navmesh summary and the workers' diagnostic lines after a blow, nothing
    // else.
    const std::string expected[] = {"navmesh of", "collectibleTowers.Count >= 4", "myNexus.isAttacked == true",
                                    "midMan != MidMan.Player", "go base"};
    std::vector<std::string> problems;
    // The social SDK's start-up says so once, on the first load only.
    int started = 0;
    for (auto& line : log->lines) {
        if (line == "Initialized the Facebook SDK")
            ++started;
        else if (std::none_of(std::begin(expected), std::end(expected),
                              [&](const std::string& e) { return line.find(e) != std::string::npos; }))
            problems.push_back(line);
    }
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

INSTANTIATE_TEST_SUITE_P(Levels, ArenaLevel, ::testing::Values(1, 2),
                         [](const auto& testCase) { return "Level" + std::to_string(testCase.param); });

}  // namespace
}  // namespace bs
