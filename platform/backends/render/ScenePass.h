#pragma once
#include "platform/backends/BackendGuard.h"

#include <array>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/engine/Math.h"
#include "platform/render/Primitive.h"

namespace bs {

class Camera;
class World;

/// The 3D part of a frame: a shadow map from the sun, then every visible mesh renderer lit by
/// the sun and a sky/ground ambient. Renderers are drawn instanced, one call per mesh kind
/// (opaque, then see-through ones blended); per-frame buffers are kept and reused.
class ScenePass {
public:
    static constexpr int kMeshCount = 8;
    /// The shadow map's side until SetShadowSize changes it.
    static constexpr int kDefaultShadowSize = 2048;

    bool Init(std::string& error);
    void Shutdown();
    /// Makes the shadow map `size` x `size` texels (a no-op when it is that already).
    void SetShadowSize(int size);
    int shadowSize() const { return shadowSize_; }

    struct Counts {
        int drawCalls = 0;
        int instances = 0;
        /// CPU seconds spent walking the renderers and filling the instance buffers.
        double gatherSeconds = 0;
    };
    /// Draws `camera`'s view of the world into the bound framebuffer's `width` x `height`.
    Counts Draw(const World& world, const Camera& camera, int width, int height);

    /// See Renderer::MergeStatic.
    void MergeStatic(const World& world);
    void ClearMerged(const World& world);

private:
    // A model matrix and a colour per drawn renderer: 80 bytes, read by attributes 2..6.
    struct Instance {
        Mat4 model;
        Vec4 color;
    };
    struct MeshBuffers {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
        GLsizeiptr instanceCapacity = 0;
    };
    void Gather(const World& world, const Camera& camera);
    void UploadInstances(int mesh);
    void PointInstanceAttributes(int mesh, size_t firstInstance);
    void DrawBatches(bool shadowPass, Counts& counts);
    void FitShadow(const Camera& camera);

    GLuint litProgram_ = 0, depthProgram_ = 0;
    struct LitUniforms {
        GLint viewProj, lightViewProj, shadow, toLight, sun, sky, ground, cameraPos, fog, fogRange, texel,
            normalOffset;
    } lit_{};
    GLint depthLightViewProj_ = -1;
    std::array<MeshBuffers, kMeshCount> meshes_{};
    // Per mesh: this frame's opaque instances followed by the see-through ones.
    std::array<std::vector<Instance>, kMeshCount> opaque_, blended_;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    Mat4 lightViewProj_{1};
    float shadowTexelWorld_ = 0.05f;
    Vec3 boundsMin_{0}, boundsMax_{0};
    bool anyBounds_ = false;

    // Static geometry baked by MergeStatic: world-space positions, normals and colours.
    GLuint mergedVao_ = 0, mergedVertices_ = 0, mergedIndices_ = 0;
    GLsizei mergedIndexCount_ = 0;
};

}  // namespace bs
