#include "pilot/WalkPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/engine/SharedMap.h"

#include "platform/navigation/NavigationSystem.h"

namespace bs {
namespace {

// How far off a cell's centre the mesh may be for the cell to count as ground.
constexpr float kReach = 0.3f;
// Near the goal the mesh may have a hole (a tower, the health tower): all of it counts as ground.
constexpr float kGoalHole = 1.6f;
// Near the start too (the worker may stand at the edge of a tower's hole).
constexpr float kStartRoom = 1.0f;
// Along a straight line the ground is looked at this often.
constexpr float kStep = 0.25f;
// The search stays within the box round start and goal grown by this much.
constexpr float kMargin = 10.0f;

// FlatDistance without the library call: the planner measures a few distances for every cell
// it looks at. Both squares are exact in double and the sum is rounded once, as std::hypot does
// for floats here, so the two give the same bits; anything not finite goes to std::hypot.
double FlatSquare(Vec3 a, Vec3 b) {
    const float fx = a.x - b.x, fz = a.z - b.z;
    return static_cast<double>(fx) * fx + static_cast<double>(fz) * fz;
}
float FlatDist(Vec3 a, Vec3 b) {
    const double s = FlatSquare(a, b);
    if (!std::isfinite(s)) return std::hypot(a.x - b.x, a.z - b.z);
    return static_cast<float>(std::sqrt(s));
}

// FlatDist(a, b) < d and FlatDist(a, b) > d, without the square root when the squares settle
// it: the root of a sum at least d squared is at least d, rounded or not, and likewise for at most.
bool Within(Vec3 a, Vec3 b, float d) {
    if (FlatSquare(a, b) >= static_cast<double>(d) * d) return false;
    return FlatDist(a, b) < d;
}
bool Beyond(Vec3 a, Vec3 b, float d) {
    if (d >= 0 && FlatSquare(a, b) <= static_cast<double>(d) * d) return false;
    return FlatDist(a, b) > d;
}

// Whether any point of the flat segment a-b comes within k.distance of k.centre, give or take a
// millimetre and a hundred-thousandth of the sizes involved: the points a straight line is
// looked at lie on the segment, and their distances are measured, to far better than that, so a
// place this says no to never stops the line.
bool NearSegment(Vec3 a, Vec3 b, const WalkPlanner::Keep& k) {
    const double dx = static_cast<double>(b.x) - a.x, dz = static_cast<double>(b.z) - a.z;
    const double cx = static_cast<double>(k.centre.x) - a.x, cz = static_cast<double>(k.centre.z) - a.z;
    const double dd = dx * dx + dz * dz;
    const double t = dd > 0 ? std::clamp((cx * dx + cz * dz) / dd, 0.0, 1.0) : 0.0;
    const double ex = cx - t * dx, ez = cz - t * dz;
    const double size = std::max({std::abs(a.x), std::abs(a.z), std::abs(b.x), std::abs(b.z), std::abs(k.centre.x),
                                  std::abs(k.centre.z), std::abs(k.distance)});
    const double reach = static_cast<double>(k.distance) + 1e-3 + 1e-5 * size;
    return !(ex * ex + ez * ez >= reach * reach);
}

// The ground grids of the navmeshes in use, by what each mesh was made from. A cell's answer
// depends on the mesh alone, so every planner on the same mesh may fill in and read the same
// grid, on any thread: each cell is written with the one answer it can have. Kept while the
// mesh is; ClearSharedFileCaches empties it too (a cold start in benchmarks).
using GroundGrid = std::shared_ptr<std::atomic<uint8_t>[]>;
SharedMap<std::weak_ptr<const void>, GroundGrid, std::owner_less<>>& Grounds() {
    static SharedMap<std::weak_ptr<const void>, GroundGrid, std::owner_less<>> grounds;
    return grounds;
}

GroundGrid GroundFor(const std::shared_ptr<const void>& mesh, size_t cells) {
    Grounds().DropIf([](const std::weak_ptr<const void>& m, const GroundGrid&) { return m.expired(); });
    return Grounds().FindOrMake(mesh, [&] { return GroundGrid(new std::atomic<uint8_t>[cells]()); });
}

}  // namespace

void WalkPlanner::Reset(const NavigationSystem* nav) {
    nav_ = nav && nav->hasNavMesh() ? nav : nullptr;
    reset_ = true;
    ground_ = nav_ ? GroundFor(nav_->meshSource(), static_cast<size_t>(kSide * kSide)) : nullptr;
}

Vec3 WalkPlanner::CellCentre(int ix, int iz) const {
    return Vec3((static_cast<float>(ix - kHalf) + 0.5f) * kCell, 0, (static_cast<float>(iz - kHalf) + 0.5f) * kCell);
}

bool WalkPlanner::GroundCell(int ix, int iz) {
    if (ix < 0 || iz < 0 || ix >= kSide || iz >= kSide) return false;
    if (!nav_) return true;
    std::atomic<uint8_t>& cell = ground_[static_cast<std::ptrdiff_t>(iz * kSide + ix)];
    uint8_t known = cell.load(std::memory_order_relaxed);
    if (known == 0) {
        const Vec3 c = CellCentre(ix, iz);
        Vec3 onMesh;
        known = nav_->SamplePosition(c, 1.0f, onMesh) && FlatDist(onMesh, c) <= kReach ? 1 : 2;
        cell.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

bool WalkPlanner::Ground(Vec3 p) {
    if (!reset_) Reset(nav_);
    return GroundCell(static_cast<int>(std::floor(p.x / kCell)) + kHalf, static_cast<int>(std::floor(p.z / kCell)) + kHalf);
}

bool WalkPlanner::Free(int ix, int iz, std::span<const Keep> keep, Vec3 to) {
    const Vec3 c = CellCentre(ix, iz);
    for (const Keep& k : keep)
        if (Within(c, k.centre, k.distance)) return false;
    return FlatDist(c, to) < kGoalHole || GroundCell(ix, iz);
}

bool WalkPlanner::Clear(Vec3 a, Vec3 b, std::span<const Keep> keep, bool goalHole) {
    if (!reset_) Reset(nav_);
    const float length = FlatDist(a, b);
    const int steps = static_cast<int>(length / kStep);
    // Only the places near the line can stop it.
    near_.clear();
    for (const Keep& k : keep)
        if (NearSegment(a, b, k)) near_.push_back(k);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) * kStep / length;
        const Vec3 p(a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t);
        if (goalHole && Within(p, b, kGoalHole)) break;
        for (const Keep& k : near_)
            if (Within(p, k.centre, k.distance)) return false;
        if (Beyond(p, a, kStartRoom) && !Ground(p)) return false;
    }
    return true;
}

bool WalkPlanner::Plan(Vec3 from, Vec3 to, std::span<const Keep> keep, std::vector<Vec3>& corners) {
    corners.clear();
    if (!reset_) Reset(nav_);
    kept_.clear();
    for (const Keep& k : keep)
        if (FlatDist(from, k.centre) >= k.distance && FlatDist(to, k.centre) >= k.distance + kGoalHole) kept_.push_back(k);

    auto cellOf = [](float v) { return static_cast<int>(std::floor(v / kCell)) + kHalf; };
    const int sx = cellOf(from.x), sz = cellOf(from.z), gx = cellOf(to.x), gz = cellOf(to.z);
    const int x0 = std::max(0, cellOf(std::min(from.x, to.x) - kMargin));
    const int x1 = std::min(kSide - 1, cellOf(std::max(from.x, to.x) + kMargin));
    const int z0 = std::max(0, cellOf(std::min(from.z, to.z) - kMargin));
    const int z1 = std::min(kSide - 1, cellOf(std::max(from.z, to.z) + kMargin));
    if (sx < x0 || sx > x1 || sz < z0 || sz > z1 || gx < x0 || gx > x1 || gz < z0 || gz > z1) return false;
    const int w = x1 - x0 + 1, h = z1 - z0 + 1;
    const size_t n = static_cast<size_t>(w * h);
    if (cost_.size() < n) {
        cost_.resize(n);
        from_.resize(n);
        free_.resize(n);
    }
    std::fill(cost_.begin(), cost_.begin() + static_cast<std::ptrdiff_t>(n), std::numeric_limits<float>::infinity());
    std::fill(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(n), uint8_t{0});
    auto index = [&](int x, int z) { return (z - z0) * w + (x - x0); };
    // A cell is looked at from each of its neighbours: work it out once per plan.
    auto freeCell = [&](int x, int z) {
        uint8_t& known = free_[static_cast<size_t>(index(x, z))];
        if (known == 0) known = Free(x, z, kept_, to) ? 1 : 2;
        return known == 1;
    };
    auto guess = [&](int x, int z) {
        const float dx = static_cast<float>(std::abs(x - gx)), dz = static_cast<float>(std::abs(z - gz));
        return kCell * (std::max(dx, dz) + 0.41421356f * std::min(dx, dz));
    };
    open_.clear();
    const int start = index(sx, sz), goal = index(gx, gz);
    cost_[static_cast<size_t>(start)] = 0;
    from_[static_cast<size_t>(start)] = -1;
    open_.push_back({guess(sx, sz), start});
    auto later = [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; };
    bool found = false;
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), later);
        const auto [f, at] = open_.back();
        open_.pop_back();
        const int ax = x0 + at % w, az = z0 + at / w;
        if (f > cost_[static_cast<size_t>(at)] + guess(ax, az) + 1e-4f) continue;
        if (at == goal) {
            found = true;
            break;
        }
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                const int bx = ax + dx, bz = az + dz;
                if (bx < x0 || bx > x1 || bz < z0 || bz > z1) continue;
                const bool near = std::abs(bx - sx) <= 1 && std::abs(bz - sz) <= 1;
                if (!near && !freeCell(bx, bz)) continue;
                // A diagonal step does not cut a blocked corner.
                if (dx && dz && (!freeCell(ax + dx, az) || !freeCell(ax, az + dz))) continue;
                const int b = index(bx, bz);
                const float c = cost_[static_cast<size_t>(at)] + kCell * (dx && dz ? 1.41421356f : 1.0f);
                if (c >= cost_[static_cast<size_t>(b)]) continue;
                cost_[static_cast<size_t>(b)] = c;
                from_[static_cast<size_t>(b)] = at;
                open_.push_back({c + guess(bx, bz), b});
                std::push_heap(open_.begin(), open_.end(), later);
            }
        }
    }
    if (!found) return false;
    // Cells from the goal back to the start, then pulled tight: from each corner, the farthest
    // cell it sees straight.
    cells_.clear();
    for (int at = goal; at != start && at >= 0; at = from_[static_cast<size_t>(at)])
        cells_.push_back(CellCentre(x0 + at % w, z0 + at / w));
    std::reverse(cells_.begin(), cells_.end());
    if (!cells_.empty()) cells_.back() = to;
    else cells_.push_back(to);
    Vec3 corner = from;
    size_t i = 0;
    while (i < cells_.size()) {
        size_t farthest = i;
        for (size_t j = i + 1; j < cells_.size() && Clear(corner, cells_[j], kept_, j + 1 == cells_.size()); ++j)
            farthest = j;
        corner = cells_[farthest];
        corners.push_back(Vec3(corner.x, to.y, corner.z));
        i = farthest + 1;
    }
    corners.back() = to;
    return true;
}

}  // namespace bs
