#include "combat/SoldierRoster.h"

#include <algorithm>

#include "combat/CornermanManager.h"
#include "platform/engine/World.h"

namespace bs {

std::unique_ptr<SoldierRoster> SoldierRoster::Make(World& world, const WorldConfig&) {
    return std::make_unique<SoldierRoster>(world);
}

void SoldierRoster::SceneCleared() {
    teams_.clear();
    ++version_;
}

bool SoldierRoster::Before(const CornermanManager& a, const CornermanManager& b) {
    if (a.creepType != b.creepType) return a.creepType < b.creepType;
    return a.life < b.life;
}

const std::shared_ptr<const SoldierRoster::Order>& SoldierRoster::Ordered(std::string_view tag) {
    Team* team = nullptr;
    for (Team& t : teams_)
        if (t.tag == tag) {
            team = &t;
            break;
        }
    if (!team) {
        teams_.push_back(Team{std::string(tag), nullptr, -1, 0, {}, nullptr});
        team = &teams_.back();
        if (tag != kUntagged) team->tagged = &world().TaggedObjects(tag);
    }
    const long frame = world().time.frameCount;
    if (team->frame != frame || team->version != version_) {
        Sort(*team);
        team->frame = frame;
        team->version = version_;
    }
    return team->ordered;
}

void SoldierRoster::Sort(Team& team) {
    // The active objects of the tagged list are what the tag search finds, in the same order.
    if (!team.tagged) world().FindAllWithTag(team.tag, found_);
    const std::vector<SceneObject*>& objects = team.tagged ? *team.tagged : found_;
    keyed_.clear();
    nowKnown_.clear();
    // Both lists are in creation order: walk them side by side.
    size_t at = 0;
    int index = 0;  // position in the tag search
    for (SceneObject* o : objects) {
        if (!o->activeInHierarchy()) continue;
        const int i = index++;
        const uint64_t serial = o->serial();
        while (at < team.known.size() && team.known[at].serial < serial) ++at;
        CornermanManager* c = at < team.known.size() && team.known[at].serial == serial ? team.known[at].soldier
                                                                                        : o->Get<CornermanManager>();
        if (!c) continue;
        nowKnown_.push_back(Known{serial, c});
        if (c->life <= 0) continue;
        keyed_.push_back(Keyed{c, i});
    }
    team.known.swap(nowKnown_);
    // Kind, then life, then search order: what the two stable sorts (by life, then by kind) of
    // the search result give, in one sort on a key without ties.
    std::sort(keyed_.begin(), keyed_.end(), [](const Keyed& a, const Keyed& b) {
        if (Before(*a.soldier, *b.soldier)) return true;
        if (Before(*b.soldier, *a.soldier)) return false;
        return a.index < b.index;
    });
    std::shared_ptr<Order> order = EmptyOrder();
    order->reserve(keyed_.size());
    for (const Keyed& k : keyed_) order->emplace_back(k.soldier);
    team.ordered = std::move(order);
}

std::shared_ptr<SoldierRoster::Order> SoldierRoster::EmptyOrder() {
    // A few spares are enough: most lists are dropped within a frame or two.
    constexpr size_t kMostSpares = 8;
    for (const std::shared_ptr<Order>& o : spare_)
        if (o.use_count() == 1) {
            o->clear();
            return o;
        }
    auto order = std::make_shared<Order>();
    if (spare_.size() < kMostSpares) spare_.push_back(order);
    return order;
}

BS_REGISTER_SUBSYSTEM(SoldierRoster, SoldierRoster)

}  // namespace bs
