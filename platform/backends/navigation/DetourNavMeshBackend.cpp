#include "platform/backends/BackendGuard.h"

#include "platform/navigation/NavMeshBackend.h"

namespace bs {
namespace {

class DetourNavMeshBackend final : public NavMeshBackend {
public:
    bool Build(const NavBuildInput&, const NavBuildSettings&, std::string& error) override {
        error = "not available yet";
        return false;
    }
    void Clear() override {}
    bool hasMesh() const override { return false; }
    int polygonCount() const override { return 0; }
    bool NearestPoint(Vec3, Vec3, Vec3&) const override { return false; }
    int AddAgent(Vec3, const NavAgentParams&) override { return -1; }
    void RemoveAgent(int) override {}
    void SetAgentParams(int, const NavAgentParams&) override {}
    bool RequestMove(int, Vec3) override { return false; }
    void StopAgent(int) override {}
    void HaltAgent(int) override {}
    void NudgeAgent(int, Vec3) override {}
    void Update(float) override {}
    NavAgentState AgentState(int) const override { return {}; }
};

}  // namespace

std::unique_ptr<NavMeshBackend> MakeDetourNavMeshBackend() { return std::make_unique<DetourNavMeshBackend>(); }

}  // namespace bs
