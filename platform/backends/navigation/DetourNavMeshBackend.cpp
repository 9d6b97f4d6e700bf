#include "platform/backends/BackendGuard.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/engine/SharedMap.h"
#include "platform/navigation/NavMeshBackend.h"

namespace bs {
namespace {

// Every walkable polygon carries this flag; the default query filter includes it. A zero flag
// would make nearest-polygon searches "succeed" with no polygon.
constexpr unsigned short kWalkFlag = 0x01;
constexpr int kMaxSearchNodes = 2048;

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;
using NavMeshPtr = std::unique_ptr<dtNavMesh, Freer<dtNavMesh, dtFreeNavMesh>>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, Freer<dtNavMeshQuery, dtFreeNavMeshQuery>>;
using CrowdPtr = std::unique_ptr<dtCrowd, Freer<dtCrowd, dtFreeCrowd>>;

Vec3 ToVec(const float* v) { return Vec3(v[0], v[1], v[2]); }

// A build's whole input, kept (MeshKey) or looked up by reference (MeshInput).
struct MeshKey {
    NavBuildInput input;
    NavBuildSettings settings;
};
struct MeshInput {
    const NavBuildInput& input;
    const NavBuildSettings& settings;
};
// Orders the inputs by their bits, with the settings a build reads first.
struct MeshOrder {
    using is_transparent = void;
    static MeshInput View(const MeshKey& k) { return {k.input, k.settings}; }
    static MeshInput View(const MeshInput& k) { return k; }
    static int Compare(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3));
    }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const MeshInput x = View(a), y = View(b);
        const NavBuildSettings &s = x.settings, &t = y.settings;
        const auto sx = std::tie(s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlopeDegrees);
        const auto sy = std::tie(t.cellSize, t.cellHeight, t.agentRadius, t.agentHeight, t.agentClimb, t.maxSlopeDegrees);
        if (sx != sy) return sx < sy;
        for (auto part : {&NavBuildInput::walkable, &NavBuildInput::blocked, &NavBuildInput::blockedBoxes})
            if (const int c = Compare(x.input.*part, y.input.*part); c != 0) return c < 0;
        return false;
    }
};
// The navmeshes this process has built, by their whole input. Every round of a level builds the
// same mesh from the same floors and obstacles, and Recast takes longer than all the rest of the
// scene's load. A build depends on nothing but its input, so a copy of an earlier one is exactly
// the mesh a new build would make. Shared by the worlds of every thread; what it hands out never
// changes. ClearSharedFileCaches empties it too (a cold start in benchmarks).
struct BuiltMeshes {
    struct Mesh {
        std::vector<unsigned char> data;
        int polygons = 0;
    };
    using Cache = SharedMap<MeshKey, std::shared_ptr<const Mesh>, MeshOrder>;
};

BuiltMeshes::Cache& Built() {
    // A few levels' worth: a process playing scene after scene keeps the recent ones.
    static BuiltMeshes::Cache cache(8);
    return cache;
}

/// Recast's build of the navmesh's tile data; on failure returns nothing and sets `error`.
std::shared_ptr<const BuiltMeshes::Mesh> BuildMeshData(const NavBuildInput& input, const NavBuildSettings& s,
                                                       std::string& error);

float Distance(const float* a, const float* b) { return dtVdist(a, b); }

class DetourNavMeshBackend final : public NavMeshBackend {
public:
    explicit DetourNavMeshBackend(bool skipRestingAvoidance) : skipResting_(skipRestingAvoidance) {}
    bool Build(const NavBuildInput& input, const NavBuildSettings& s, std::string& error) override;
    void Clear() override {
        active_.clear();
        skipped_ = 0;
        crowd_.reset();
        query_.reset();
        mesh_.reset();
        built_.reset();
        polygons_ = 0;
    }
    bool hasMesh() const override { return crowd_ != nullptr; }
    int polygonCount() const override { return polygons_; }
    std::shared_ptr<const void> meshSource() const override { return built_; }

    bool NearestPoint(Vec3 p, Vec3 extents, Vec3& out) const override {
        if (!query_) return false;
        dtPolyRef ref = 0;
        float nearest[3];
        dtStatus st = query_->findNearestPoly(&p.x, &extents.x, &filter_, &ref, nearest);
        if (dtStatusFailed(st) || ref == 0) return false;
        out = ToVec(nearest);
        return true;
    }

    bool NearestOpenPoint(Vec3 p, Vec3 extents, float clearance, Vec3& out) const override {
        if (!query_) return false;
        dtPolyRef ref = 0;
        float pos[3];
        dtStatus st = NearestPoly(&p.x, &extents.x, &ref, pos);
        if (dtStatusFailed(st) || ref == 0) return false;
        // Two pushes settle a point in a corner (one per wall).
        for (int pass = 0; pass < 2; ++pass) {
            float hitDist = 0, hitPos[3], hitNormal[3];
            if (dtStatusFailed(query_->findDistanceToWall(ref, pos, clearance, &filter_, &hitDist, hitPos, hitNormal)))
                break;
            if (hitDist >= clearance) break;
            if (hitDist < 1e-3f) {
                // On the edge itself the wall gives no direction: go back the way the request
                // came in from off the mesh.
                dtVset(hitNormal, pos[0] - p.x, 0, pos[2] - p.z);
                float len = dtVlen(hitNormal);
                if (len < 1e-4f) break;
                dtVscale(hitNormal, hitNormal, 1.0f / len);
            }
            float wanted[3];
            dtVmad(wanted, pos, hitNormal, clearance - hitDist);
            float moved[3];
            dtPolyRef visited[16];
            int visitedCount = 0;
            if (dtStatusFailed(query_->moveAlongSurface(ref, pos, wanted, &filter_, moved, visited, &visitedCount, 16)) ||
                visitedCount == 0)
                break;
            ref = visited[visitedCount - 1];
            float h = moved[1];
            if (dtStatusSucceed(query_->getPolyHeight(ref, moved, &h))) moved[1] = h;
            dtVcopy(pos, moved);
        }
        out = ToVec(pos);
        return true;
    }

    bool FindPath(Vec3 from, Vec3 to, Vec3 extents, std::vector<Vec3>& corners) const override {
        corners.clear();
        if (!query_) return false;
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        if (dtStatusFailed(query_->findNearestPoly(&from.x, &extents.x, &filter_, &startRef, start)) || startRef == 0 ||
            dtStatusFailed(query_->findNearestPoly(&to.x, &extents.x, &filter_, &endRef, end)) || endRef == 0)
            return false;
        constexpr int kMaxPolys = 256;
        dtPolyRef polys[kMaxPolys];
        int polyCount = 0;
        if (dtStatusFailed(query_->findPath(startRef, endRef, start, end, &filter_, polys, &polyCount, kMaxPolys)) ||
            polyCount == 0)
            return false;
        // A partial path ends on its last polygon: aim at that polygon's point nearest the goal.
        if (polys[polyCount - 1] != endRef) {
            float closest[3];
            if (dtStatusSucceed(query_->closestPointOnPoly(polys[polyCount - 1], end, closest, nullptr)))
                dtVcopy(end, closest);
        }
        float straight[kMaxPolys * 3];
        int straightCount = 0;
        if (dtStatusFailed(query_->findStraightPath(start, end, polys, polyCount, straight, nullptr, nullptr,
                                                    &straightCount, kMaxPolys)))
            return false;
        for (int i = 0; i < straightCount; ++i) corners.push_back(ToVec(&straight[i * 3]));
        return !corners.empty();
    }

    int AddAgent(Vec3 position, const NavAgentParams& params) override {
        if (!crowd_) return -1;
        dtCrowdAgentParams p = ToDetour(params);
        const int index = crowd_->addAgent(&position.x, &p);
        if (index >= 0) {
            active_.push_back(index);
            const size_t i = static_cast<size_t>(index);
            params_[i] = p;
            avoidanceOff_[i] = 0;
        }
        return index;
    }
    void RemoveAgent(int index) override {
        if (!crowd_) return;
        crowd_->removeAgent(index);
        active_.erase(std::remove(active_.begin(), active_.end(), index), active_.end());
    }
    void SetAgentParams(int index, const NavAgentParams& params) override {
        if (!crowd_) return;
        const size_t i = static_cast<size_t>(index);
        params_[i] = ToDetour(params);
        avoidanceOff_[i] = 0;
        crowd_->updateAgentParameters(index, &params_[i]);
    }
    bool RequestMove(int index, Vec3 target) override {
        if (!crowd_) return false;
        const float half[3] = {0.5f, 1.0f, 0.5f};
        dtPolyRef ref = 0;
        float nearest[3];
        if (dtStatusFailed(query_->findNearestPoly(&target.x, half, &filter_, &ref, nearest)) || ref == 0) return false;
        return crowd_->requestMoveTarget(index, ref, nearest);
    }
    void StopAgent(int index) override {
        if (!crowd_) return;
        crowd_->resetMoveTarget(index);
        HaltAgent(index);
    }
    void HaltAgent(int index) override {
        if (!crowd_) return;
        dtCrowdAgent* ag = crowd_->getEditableAgent(index);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }
    void NudgeAgent(int index, Vec3 position) override {
        if (!crowd_) return;
        dtCrowdAgent* ag = crowd_->getEditableAgent(index);
        if (ag->corridor.getPathCount() == 0) return;
        ag->corridor.movePosition(&position.x, query_.get(), &filter_);
        dtVcopy(ag->npos, ag->corridor.getPos());
    }
    void Update(float dt) override;
    NavAgentState AgentState(int index) const override;
    int restingSkipped() const override { return skipped_; }

private:
    // findNearestPoly, with a wide box looked at through a small one first. The query measures
    // every polygon whose bounds meet the box and keeps the first nearest in a fixed order, and
    // a polygon outside the small box (half size kNear) is farther than kNear - climb from the
    // point (a polygon right under or over it counts its height less the climb). So when the
    // nearest in the small box is well within that, no other polygon of the wide box comes
    // near it, and the wide box gives the very same polygon and point.
    dtStatus NearestPoly(const float* p, const float* extents, dtPolyRef* ref, float* nearest) const {
        constexpr float kNear = 4.0f;
        if (extents[0] > kNear && extents[1] > kNear && extents[2] > kNear && kNear > climb_) {
            const float small[3] = {kNear, kNear, kNear};
            dtPolyRef found = 0;
            float at[3];
            bool over = false;
            if (dtStatusSucceed(query_->findNearestPoly(p, small, &filter_, &found, at, &over)) && found != 0) {
                float d;
                if (over) {
                    d = std::abs(p[1] - at[1]) - climb_;
                    d = d > 0 ? d * d : 0;
                } else {
                    d = dtVdistSqr(p, at);
                }
                // Well within: a tenth to spare for the rounding of the distances measured.
                if (d < 0.9f * (kNear - climb_) * (kNear - climb_)) {
                    *ref = found;
                    dtVcopy(nearest, at);
                    return DT_SUCCESS;
                }
            }
        }
        return query_->findNearestPoly(p, extents, &filter_, ref, nearest);
    }

    static dtCrowdAgentParams ToDetour(const NavAgentParams& params) {
        dtCrowdAgentParams p{};
        p.radius = params.radius;
        p.height = params.height;
        p.maxAcceleration = params.maxAcceleration;
        p.maxSpeed = params.maxSpeed;
        p.collisionQueryRange = params.radius * 12.0f;
        p.pathOptimizationRange = params.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 3;
        p.queryFilterType = 0;
        return p;
    }

    // Whether the obstacle avoidance can only answer zero for `ag` (in crowd slot `index`) in the
    // coming update.
    bool AvoidsNothing(const dtCrowdAgent& ag, int index) const;

    NavMeshPtr mesh_;
    QueryPtr query_;
    CrowdPtr crowd_;
    dtQueryFilter filter_;
    int polygons_ = 0;
    std::shared_ptr<const BuiltMeshes::Mesh> built_;
    // The mesh's climb: how far above or below a polygon a point still counts as on it.
    float climb_ = 0;
    // The crowd slots in use, in the order they were taken.
    std::vector<int> active_;
    // Per crowd slot: the parameters asked for, and whether the crowd has them with the
    // avoidance left out.
    std::vector<dtCrowdAgentParams> params_;
    std::vector<unsigned char> avoidanceOff_;
    bool skipResting_;
    int skipped_ = 0;
};

// The crowd's avoidance samples velocities on a pattern laid along the agent's desired velocity,
// round that velocity scaled down; when the desired velocity is zero every sample is zero, so is
// the answer, whatever the neighbours and walls. Without avoidance the crowd takes the desired
// velocity as it stands, zero too, and nothing after that step tells the two apart. An agent
// with no move target is not steered, so its desired velocity stays what it was (zero once it
// has been stopped). RestingAvoidanceTest plays the same walks with and without this, resting
// agents passed close by a walker and on a wall's edge among them, and compares them bit for
// bit.
bool DetourNavMeshBackend::AvoidsNothing(const dtCrowdAgent& ag, int index) const {
    return ag.state == DT_CROWDAGENT_STATE_WALKING && ag.targetState == DT_CROWDAGENT_TARGET_NONE &&
           (params_[static_cast<size_t>(index)].updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && ag.dvel[0] == 0 &&
           ag.dvel[1] == 0 && ag.dvel[2] == 0;
}

void DetourNavMeshBackend::Update(float dt) {
    if (!crowd_ || dt <= 0) return;
    // Agents whose avoidance answer is known to be zero are given their parameters without it
    // for this update, the others with it.
    skipped_ = 0;
    for (int index : active_) {
        const size_t i = static_cast<size_t>(index);
        const unsigned char off = skipResting_ && AvoidsNothing(*crowd_->getAgent(index), index) ? 1 : 0;
        skipped_ += off;
        if (off == avoidanceOff_[i]) continue;
        avoidanceOff_[i] = off;
        dtCrowdAgentParams p = params_[i];
        if (off) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        crowd_->updateAgentParameters(index, &p);
    }
    crowd_->update(dt, nullptr);
}

bool DetourNavMeshBackend::Build(const NavBuildInput& input, const NavBuildSettings& s, std::string& error) {
    Clear();
    std::shared_ptr<const BuiltMeshes::Mesh> built = Built().Find(MeshInput{input, s});
    if (!built) {
        built = BuildMeshData(input, s, error);
        if (!built) return false;
        Built().Put(MeshKey{input, s}, built);
    }
    // The mesh frees its own copy of the tile data.
    const int dataSize = static_cast<int>(built->data.size());
    auto* data = static_cast<unsigned char*>(dtAlloc(built->data.size(), DT_ALLOC_PERM));
    if (!data) {
        error = "cannot make navmesh data";
        return false;
    }
    std::memcpy(data, built->data.data(), built->data.size());
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "cannot start the navmesh";
        return false;
    }
    QueryPtr query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxSearchNodes))) {
        error = "cannot start the navmesh query";
        return false;
    }
    CrowdPtr crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(s.maxAgents, s.maxAgentRadius, mesh.get())) {
        error = "cannot start the crowd";
        return false;
    }
    // Avoidance quality levels 0..3 (low to high); agents use the highest.
    dtObstacleAvoidanceParams avoid;
    std::memcpy(&avoid, crowd->getObstacleAvoidanceParams(0), sizeof(avoid));
    const unsigned char divs[4] = {5, 5, 7, 7};
    const unsigned char rings[4] = {2, 2, 2, 3};
    const unsigned char depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = divs[i];
        avoid.adaptiveRings = rings[i];
        avoid.adaptiveDepth = depth[i];
        crowd->setObstacleAvoidanceParams(i, &avoid);
    }

    params_.assign(static_cast<size_t>(s.maxAgents), dtCrowdAgentParams{});
    avoidanceOff_.assign(static_cast<size_t>(s.maxAgents), 0);
    active_.clear();
    active_.reserve(static_cast<size_t>(s.maxAgents));
    polygons_ = built->polygons;
    climb_ = static_cast<const dtNavMesh&>(*mesh).getTile(0)->header->walkableClimb;
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    crowd_ = std::move(crowd);
    built_ = std::move(built);
    return true;
}

std::shared_ptr<const BuiltMeshes::Mesh> BuildMeshData(const NavBuildInput& input, const NavBuildSettings& s,
                                                       std::string& error) {
    const int walkTris = static_cast<int>(input.walkable.size() / 3);
    if (walkTris == 0) {
        error = "no walkable triangles";
        return nullptr;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;

    const float* walkVerts = &input.walkable[0].x;
    rcCalcBounds(walkVerts, walkTris * 3, cfg.bmin, cfg.bmax);
    // Room above the floors for obstacles standing on them and for the agents' clearance.
    cfg.bmin[1] -= 1.0f;
    cfg.bmax[1] += s.agentHeight + 1.0f;
    for (int i : {0, 2}) {
        cfg.bmin[i] -= cfg.cs;
        cfg.bmax[i] += cfg.cs;
    }
    // Recast sizes its grid as ints and allocates it whole: a span too wide for the limit is
    // refused here, whoever asked, before either happens.
    const double columns = std::ceil((static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs) *
                           std::ceil((static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    if (!(columns <= static_cast<double>(kMaxNavCells))) {
        error = "the floors span more than " + std::to_string(kMaxNavCells) + " navmesh cells";
        return nullptr;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "cannot make the heightfield";
        return nullptr;
    }

    // Walkable surfaces: triangles flatter than the slope limit become floor, the rest walls.
    std::vector<int> indices(static_cast<size_t>(walkTris) * 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
    std::vector<unsigned char> areas(static_cast<size_t>(walkTris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, walkVerts, walkTris * 3, indices.data(), walkTris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, walkVerts, areas.data(), walkTris, *solid, cfg.walkableClimb)) {
        error = "cannot rasterise walkable triangles";
        return nullptr;
    }
    // Obstacles are solid: nothing on them or under them is floor.
    const int blockTris = static_cast<int>(input.blocked.size() / 3);
    if (blockTris > 0) {
        std::vector<unsigned char> none(static_cast<size_t>(blockTris), RC_NULL_AREA);
        if (!rcRasterizeTriangles(&ctx, &input.blocked[0].x, none.data(), blockTris, *solid, cfg.walkableClimb)) {
            error = "cannot rasterise obstacle triangles";
            return nullptr;
        }
    }

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "cannot make the compact heightfield";
        return nullptr;
    }
    solid.reset();

    // Cut the obstacles' boxes before eroding, so that the erosion keeps agents a radius away.
    for (size_t i = 0; i + 1 < input.blockedBoxes.size(); i += 2) {
        Vec3 lo = input.blockedBoxes[i];
        Vec3 hi = input.blockedBoxes[i + 1];
        lo.y -= s.agentClimb;
        rcMarkBoxArea(&ctx, &lo.x, &hi.x, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "cannot erode the walkable area";
        return nullptr;
    }
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "cannot build regions";
        return nullptr;
    }

    ContoursPtr contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        error = "cannot build contours";
        return nullptr;
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
        error = "cannot build polygons";
        return nullptr;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "cannot build the detail mesh";
        return nullptr;
    }
    if (pmesh->npolys == 0) {
        error = "no walkable area left (floors too small or all covered)";
        return nullptr;
    }
    // A flat floor voxelises one cell above its surface; lower the mesh onto the floor so that
    // agents stand on it rather than hover.
    pmesh->bmin[1] -= cfg.ch;
    pmesh->bmax[1] -= cfg.ch;
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= cfg.ch;
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        pmesh->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    dtVcopy(params.bmin, pmesh->bmin);
    dtVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "cannot make navmesh data";
        return nullptr;
    }
    auto built = std::make_shared<BuiltMeshes::Mesh>();
    built->data.assign(data, data + dataSize);
    built->polygons = pmesh->npolys;
    dtFree(data);
    return built;
}

NavAgentState DetourNavMeshBackend::AgentState(int index) const {
    NavAgentState st;
    if (!crowd_) return st;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    if (!ag || !ag->active) return st;
    st.position = ToVec(ag->npos);
    st.velocity = ToVec(ag->vel);
    switch (ag->targetState) {
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            st.planning = true;
            break;
        case DT_CROWDAGENT_TARGET_FAILED:
            st.failed = true;
            break;
        case DT_CROWDAGENT_TARGET_VALID: {
            st.hasPath = true;
            const float* target = ag->corridor.getTarget();
            st.target = ToVec(target);
            // Along the corners the crowd steers by; past the last one, straight to the end.
            const float* from = ag->npos;
            float sum = 0;
            for (int i = 0; i < ag->ncorners; ++i) {
                const float* corner = &ag->cornerVerts[i * 3];
                sum += Distance(from, corner);
                from = corner;
            }
            bool reachedEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            if (!reachedEnd) sum += Distance(from, target);
            st.remaining = sum;
            break;
        }
        default:
            break;
    }
    return st;
}

}  // namespace

std::unique_ptr<NavMeshBackend> MakeDetourNavMeshBackend(bool skipRestingAvoidance) {
    return std::make_unique<DetourNavMeshBackend>(skipRestingAvoidance);
}

}  // namespace bs
