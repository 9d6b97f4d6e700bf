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
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/WorldPanel.h"
#include "platform/render/Camera.h"
#include "presentation/FirstRoundHints.h"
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

// The screens the layout must read on: the phone it is drawn for, a landscape window, a small
// old phone, the tall phones of 360, 390 and 412 CSS pixels across (at the browser's 2 device
// pixels to one), and one of them with a notch and a home bar, upright and on its side.
struct Screen {
    Vec2 size;
    ScreenInsets insets{};
};
const Screen kScreens[] = {
    {{540, 960}},  {{1280, 720}}, {{320, 480}}, {{720, 1560}}, {{780, 1688}}, {{824, 1830}},
    {{780, 1688}, {0, 94, 0, 68}}, {{1688, 780}, {94, 0, 94, 42}},
};
::testing::Message ScreenName(const Screen& s) {
    return ::testing::Message() << s.size.x << "x" << s.size.y << " insets " << s.insets.left << "," << s.insets.top << ","
                                << s.insets.right << "," << s.insets.bottom;
}
Rect SafeRect(const Screen& s) {
    return {s.insets.left, s.insets.top, s.size.x - s.insets.left - s.insets.right, s.size.y - s.insets.top - s.insets.bottom};
}
bool Inside(const Rect& r, const Rect& area) {
    const float e = 0.01f;
    return r.x >= area.x - e && r.y >= area.y - e && r.x + r.w <= area.x + area.w + e && r.y + r.h <= area.y + area.h + e;
}

// Every object under `root` with a UiRect, but those under one named `skip`.
std::vector<SceneObject*> UiObjectsUnder(SceneObject* root, const char* skip = "") {
    std::vector<SceneObject*> out, todo{root};
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        if (o->name == skip) continue;
        for (auto* c : o->children()) todo.push_back(c);
        if (o->Get<UiRect>()) out.push_back(o);
    }
    return out;
}

// The texts of each screen group of scene "1" (start, match bar, tuning panel) fit the screen's
// safe area and do not run into one another, on each of those screens.
TEST(SceneOne, TextsOfEachScreenFitAndDoNotOverlap) {
    test::TestWorld w;
    ASSERT_TRUE(w->LoadSceneNow("1"));
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(ScreenName(screen));
        w->input.safeInsets = screen.insets;
        for (const char* group : {"Match HUD", "Tuning panel", "Title", "Title card", "Touch to start",
                                  "Health tower notice", "Warnings", "Move hint", "Chop hint", "Pad hint"}) {
            SceneObject* root = w->FindByName(group);
            ASSERT_TRUE(root) << group;
            std::vector<std::pair<std::string, Rect>> texts;
            for (SceneObject* o : UiObjectsUnder(root))
                if (o->Get<TextLabel>()) texts.emplace_back(o->name, o->Get<UiRect>()->ScreenRect(screen.size));
            ASSERT_FALSE(texts.empty()) << group;
            for (auto& [name, r] : texts) EXPECT_TRUE(Inside(r, SafeRect(screen))) << group << ": " << name;
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const Rect &a = texts[i].second, &b = texts[j].second;
                    bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                    EXPECT_TRUE(apart) << group << ": " << texts[i].first << " runs into " << texts[j].first;
                }
        }
    }
}

// The whole match bar (the core diamonds and the bars too, not only its texts) and the "tune"
// button sit inside the safe area, and what the bar leaves above and beside it up to the screen's
// edges is covered in the bar's colour: no scene shows through a notch's corner.
TEST(SceneOne, TheMatchBarAndTuneSitInsideTheSafeAreaAndTheNotchIsCovered) {
    test::TestWorld w;
    ASSERT_TRUE(w->LoadSceneNow("1"));
    SceneObject* bar = w->FindByName("Top bar");
    SceneObject* cover = w->FindByName("Behind the notch");
    ASSERT_TRUE(bar && cover && cover->Get<Image>() && bar->Get<Image>());
    EXPECT_EQ(cover->Get<Image>()->color, bar->Get<Image>()->color);
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(ScreenName(screen));
        w->input.safeInsets = screen.insets;
        const Rect safe = SafeRect(screen);
        std::vector<SceneObject*> shown = UiObjectsUnder(bar, "Behind the notch");
        shown.push_back(w->FindByName("Tuning button"));
        for (SceneObject* o : shown) EXPECT_TRUE(Inside(o->Get<UiRect>()->ScreenRect(screen.size), safe)) << o->name;
        const Rect b = bar->Get<UiRect>()->ScreenRect(screen.size), c = cover->Get<UiRect>()->ScreenRect(screen.size);
        EXPECT_FLOAT_EQ(b.y, safe.y) << "the bar starts at the safe area's top";
        EXPECT_TRUE(c.x <= 0 && c.y <= 0 && c.x + c.w >= screen.size.x) << "the cover reaches the screen's top corners";
        EXPECT_FLOAT_EQ(c.y + c.h, b.y + b.h) << "and ends with the bar";
    }
}

// The title view holds all four bases whole (each platform's rim) on every screen upright, from
// the view's own shape down to the tallest phone.
TEST(SceneOne, TheTitleViewFramesAllFourBases) {
    test::TestWorld w;
    ASSERT_TRUE(w->LoadSceneNow("1"));
    const Camera* camera = Camera::Current(*w);
    ASSERT_TRUE(camera);
    std::vector<SceneObject*> rims;
    for (SceneObject* o : w->objects())
        if (o->name == "Platform rim" && o->activeInHierarchy()) rims.push_back(o);
    ASSERT_EQ(rims.size(), 4u);
    for (const Screen& screen : kScreens) {
        if (screen.size.x > screen.size.y) continue;
        SCOPED_TRACE(ScreenName(screen));
        for (SceneObject* rim : rims) {
            // The rim's six corners: a hexagon as wide as its scale.
            const float radius = rim->localScale().x * 0.5f;
            for (int k = 0; k < 6; ++k) {
                const float a = glm::radians(60.0f * static_cast<float>(k));
                const Vec3 at = rim->position() + Vec3(std::cos(a), 0, std::sin(a)) * radius;
                Vec2 p;
                ASSERT_TRUE(camera->WorldToScreen(at, screen.size, p));
                EXPECT_TRUE(p.x >= 0 && p.x <= screen.size.x && p.y >= 0 && p.y <= screen.size.y)
                    << rim->parent()->name << " corner " << k << " at " << p.x << "," << p.y;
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
    for (const Screen& s : kScreens) {
        const Vec2 screen = s.size;
        w->input.safeInsets = s.insets;
        for (const char* team : {"blue", "green"}) {
            SCOPED_TRACE(ScreenName(s) << " " << team);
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

// The end of a round on each screen: "VICTORY!" or "FAILED!", its cause and the next level, one
// under the other and apart.
TEST(SceneOne, TheEndTextsStackWithoutTouching) {
    test::TestWorld w;
    ASSERT_TRUE(w->LoadSceneNow("1"));
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(ScreenName(s));
        w->input.safeInsets = s.insets;
        const Vec2 screen = s.size;
        Rect above{};
        for (const char* name : {"End text", "End cause", "End next level"}) {
            SceneObject* o = w->FindByName(name);
            ASSERT_TRUE(o && o->Get<UiRect>() && o->Get<TextLabel>()) << name;
            const Rect r = o->Get<UiRect>()->ScreenRect(screen);
            EXPECT_TRUE(r.x >= 0 && r.x + r.w <= screen.x) << name;
            if (above.h > 0) {
                EXPECT_GE(r.y, above.y + above.h) << name;
            }
            above = r;
        }
    }
}

// While a first-round hint is up, its panel covers none of the player's pads, not the base's
// core and not the worker itself, on any of the screens: a scripted first round (walk to a tower, chop, walk onto the
// melee pad), then an idle player's round whose move hint stays up until green takes the core.
TEST(SceneOne, NoHintCoversAPadOrTheBase) {
    struct Round {
        const char* what;
        const char* input;
        double seconds;
    };
    const Round rounds[] = {
        {"first round", "tap@0.5 stick@1:0.35,0.94:0.44 stick@6:-0.88,-0.47:0.9", 7},
        {"idle player", "tap@1", 30},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        test::TempDir data;
        WorldConfig c;
        c.headless = true;
        c.seed = 1;
        c.dataDir = data.path();
        c.assetsDir = kAssets;
        c.inputScript = round.input;
        World world(c);
        ASSERT_TRUE(world.LoadSceneNow("1"));
        auto* hints = world.FindFirst<FirstRoundHints>();
        auto* m = world.FindFirst<MyGameManager>();
        ASSERT_TRUE(hints && m && m->blueAIManager);
        AIManager& player = *m->blueAIManager;
        struct Spot {
            const char* what;
            SceneObject* at;
            float radius;  // metres round it that must stay clear too
            float height;  // and up to this height above it
        };
        const Spot spots[] = {{"melee pad", player.spawnPointMelee.Get(), 0.9f, 0},
                              {"ranged pad", player.spawnPointRanged.Get(), 0.9f, 0},
                              {"core", &player.myNexus->gameObject(), 1.2f, 1},
                              {"worker", &player.gameObject(), 0.5f, 2}};
        for (const Spot& spot : spots) ASSERT_TRUE(spot.at) << spot.what;
        int checked = 0;
        while (world.time.time < round.seconds && m->gameState != GameState::Lose) {
            world.Frame(test::kFrame);
            if (world.time.frameCount % 6 != 0) continue;
            const FirstRoundHints::Hint up = hints->onScreen();
            if (up == FirstRoundHints::Hint::None) continue;
            const Ref<>& panel = up == FirstRoundHints::Hint::Move ? hints->moveHint
                                 : up == FirstRoundHints::Hint::Chop ? hints->chopHint
                                                                     : hints->padHint;
            const Camera* camera = Camera::Current(world);
            ASSERT_TRUE(panel && camera);
            for (const Screen& shape : kScreens) {
                world.input.safeInsets = shape.insets;
                const Vec2 screen = shape.size;
                const Rect r = panel->Get<UiRect>()->ScreenRect(screen);
                for (const Spot& spot : spots) {
                    const Vec3 centre = spot.at->position();
                    const Vec3 around[] = {centre,
                                           centre + Vec3(spot.radius, 0, 0),
                                           centre - Vec3(spot.radius, 0, 0),
                                           centre + Vec3(0, 0, spot.radius),
                                           centre - Vec3(0, 0, spot.radius),
                                           centre + Vec3(0, spot.height, 0)};
                    for (const Vec3 p : around) {
                        Vec2 s;
                        if (!camera->WorldToScreen(p, screen, s)) continue;
                        ++checked;
                        EXPECT_FALSE(r.Contains(s))
                            << FirstRoundHints::HintName(up) << " hint covers the " << spot.what << " at "
                            << screen.x << "x" << screen.y << ", " << world.time.time << " s";
                    }
                }
            }
        }
        EXPECT_GT(checked, 0);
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
