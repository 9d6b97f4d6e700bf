// The shared targeting order against each soldier's own search and two stable sorts, frame by
// frame over a seeded battle with reinforcements, kills in mid-frame (projectiles land during
// the frame steps) and deaths.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "match/GameNames.h"
#include "tests/combat/Battlefield.h"

namespace bs::test {
namespace {

struct Army {
    Battlefield field;
    std::vector<Ref<CornermanManager>> soldiers;  // in spawn order, the same in both armies
    std::map<const SceneObject*, int> index;

    explicit Army(bool shared) { field.roster().shared = shared; }

    void Spawn(bool blue, CreepType type, Vec3 at) {
        CornermanManager& c = field.Spawn(blue ? field.blue : field.green, type, at);
        index[&c.gameObject()] = static_cast<int>(soldiers.size());
        soldiers.emplace_back(&c);
    }
    // Per soldier: its target's spawn index (-1: none or gone, -2: not one of ours), its life,
    // or -9 once it is gone.
    std::vector<int> Snapshot() const {
        std::vector<int> out;
        for (const auto& s : soldiers) {
            if (!s) {
                out.push_back(-9);
                out.push_back(-9);
                continue;
            }
            auto it = s->target ? index.find(s->target.Get()) : index.end();
            out.push_back(!s->target ? -1 : it == index.end() ? -2 : it->second);
            out.push_back(s->life);
        }
        return out;
    }
};

TEST(SharedTargeting, GivesEveryTargetTheNaiveSearchGivesInEveryFrame) {
    Army shared(true), naive(false);
    int deaths = 0, retargets = 0;
    std::vector<int> before;
    for (int frame = 0; frame < 60 * 24; ++frame) {
        // Waves of both kinds from both sides every 3 s, spread across the field.
        if (frame % 180 == 0) {
            for (int k = 0; k < 5; ++k) {
                const CreepType type = k % 3 == 2 ? CreepType::Ranged : CreepType::Melee;
                const float x = -6.0f + 3.0f * k;
                for (Army* a : {&shared, &naive}) {
                    a->Spawn(true, type, Vec3(x, 0, -14));
                    a->Spawn(false, type, Vec3(-x, 0, 14));
                }
            }
        }
        shared.field.Frames(1);
        naive.field.Frames(1);
        const std::vector<int> s = shared.Snapshot(), n = naive.Snapshot();
        ASSERT_EQ(s, n) << "frame " << frame;
        for (size_t i = 0; i + 1 < s.size() && i + 1 < before.size(); i += 2) {
            if (before[i] != -9 && s[i] == -9) ++deaths;
            if (before[i] >= 0 && s[i] >= 0 && before[i] != s[i]) ++retargets;
        }
        before = s;
    }
    // The battle was a real one.
    EXPECT_GT(deaths, 30);
    EXPECT_GT(retargets, 20);
}

// The roster remembers the soldier of each object it found and reuses the lists nobody holds
// any more: a list still held stays as it was handed out, and every new one follows the scene.
TEST(SharedTargeting, HeldListsStayAndKnownSoldiersFollowTheScene) {
    Battlefield f;
    SoldierRoster& roster = f.roster();
    auto members = [](const SoldierRoster::Order& order) {
        std::vector<CornermanManager*> out;
        for (const Ref<CornermanManager>& c : order) out.push_back(c.Get());
        return out;
    };
    CornermanManager& first = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 5));
    Battlefield::Hold(first);
    // Tagged like a soldier but carrying none yet.
    SceneObject& bare = f.world->CreateObject("bare");
    bare.SetTag(tags::kGreen);
    const std::shared_ptr<const SoldierRoster::Order> held = roster.Ordered(tags::kGreen);
    EXPECT_EQ(members(*held), (std::vector<CornermanManager*>{&first}));
    // Lists made and dropped, so that later sorts have spares to fill.
    for (int i = 0; i < 20; ++i) {
        roster.Changed();
        EXPECT_EQ(members(*roster.Ordered(tags::kGreen)), (std::vector<CornermanManager*>{&first}));
    }
    CornermanManager& late = bare.Add<CornermanManager>();
    Battlefield::Hold(late);
    late.life = 1;
    EXPECT_EQ(members(*roster.Ordered(tags::kGreen)), (std::vector<CornermanManager*>{&late, &first}))
        << "an object found before it carried a soldier";
    EXPECT_EQ(members(*held), (std::vector<CornermanManager*>{&first})) << "a held list never changes";
    f.world->Destroy(first.gameObject());
    f.Frames(1);
    EXPECT_EQ(members(*roster.Ordered(tags::kGreen)), (std::vector<CornermanManager*>{&late}));
    EXPECT_EQ(held->size(), 1u);
    CornermanManager& next = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 7));
    Battlefield::Hold(next);
    f.Frames(1);
    EXPECT_EQ(members(*roster.Ordered(tags::kGreen)), (std::vector<CornermanManager*>{&late, &next}));
}

}  // namespace
}  // namespace bs::test
