/*
 * Draws the 3D scene in two passes: a depth map seen from the sun, then the lit picture that
 * samples it. Init needs a current GL context and comes before the rest. A frame sorts the enabled
 * renderers into opaque and blended lists per mesh, uploads them as instance buffers, fits the
 * sun's view and sends the batches through both passes. MergeStatic bakes opaque renderers into
 * one world-space mesh and flags them so gathering passes them over; ClearMerged undoes that. The
 * lists, bounds and light matrix are members refilled during a frame, so its steps depend on their
 * order.
 */
#include "platform/backends/BackendGuard.h"

#include "platform/backends/render/ScenePass.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/backends/render/GlProgram.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace bs {
namespace {

// Attribute slots shared by both programs and every vertex array.
enum : GLuint { kPos = 0, kNormal = 1, kModel0 = 2, kColor = 6 };

// The normal is divided by the squared scales because the model matrix then multiplies one scale
// back in. With scale (2, 1, 1), the normal direction (1, 1, 0) becomes (0.25, 1, 0) and then
// (0.5, 1, 0), which is still perpendicular to the stretched surface. The 1e-8 floor keeps an axis
// scaled to zero from dividing by zero.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec4 vLight;
void main() {
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    vec4 w = m * vec4(aPos, 1.0);
    // Inverse-transpose for rotation times scale (no shear): divide by the squared scales.
    vec3 s2 = vec3(dot(aM0.xyz, aM0.xyz), dot(aM1.xyz, aM1.xyz), dot(aM2.xyz, aM2.xyz));
    vec3 n = normalize(mat3(m) * (aNormal / max(s2, vec3(1e-8))));
    vNormal = n;
    vWorld = w.xyz;
    vColor = aColor;
    // Look the shadow up a little off the surface: no self-shadowing stripes.
    vLight = uLightViewProj * vec4(w.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * w;
}
)";

// Points outside the sun's box count as lit, so geometry beyond the shadow map does not turn dark.
// Inside it, nine comparisons one texel apart are averaged to soften the edge: three blocked taps
// out of nine leave 6/9 of the sunlight. Faces turned from the sun skip the lookup, since their
// sun term is zero anyway. Squaring the fog factor keeps the near part clear: halfway through the
// range the fog weighs 0.25.
const char* kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
uniform sampler2DShadow uShadow;
uniform vec3 uToLight;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform vec3 uFog;
uniform vec2 uFogRange;
uniform float uTexel;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec4 vLight;
out vec4 oColor;

float Lit() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            s += texture(uShadow, vec3(p.xy + vec2(float(x), float(y)) * uTexel, p.z - 0.0005));
    return s / 9.0;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, uToLight), 0.0);
    float lit = ndl > 0.0 ? Lit() : 0.0;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 c = vColor.rgb * (ambient + uSun * (ndl * lit));
    float f = clamp((distance(vWorld, uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    oColor = vec4(mix(c, uFog, f * f), vColor.a);
}
)";

// Uses the same position and model slots as the lit program, so both passes can draw from the same
// vertex arrays. The normal and colour arrays stay enabled and are not read here.
const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
}
)";

// The colour goes nowhere, because the shadow framebuffer has no colour attachment and its draw
// buffer is none. The depth the rasteriser writes is what counts.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// The sun: travelling down, to the right and away from a camera behind the field, so the faces
// the camera sees are lit and shadows fall behind what casts them.
const Vec3 kSunTravel = glm::normalize(Vec3(0.45f, -1.0f, 0.55f));
const Vec3 kSunColor(0.78f, 0.74f, 0.66f);
// Ambient blends between these two by the normal's height: straight up takes the sky, straight
// down the ground, and a vertical wall the midpoint, about (0.40, 0.41, 0.43). Sunlight is added
// on top, so a white floor in full sun reaches about 0.50 + 0.78 * 0.815 = 1.14 in red.
const Vec3 kSkyAmbient(0.50f, 0.55f, 0.62f);
const Vec3 kGroundAmbient(0.30f, 0.27f, 0.24f);

// Sets the position and normal layout of the bound vertex array: 24 bytes per vertex, with the
// normal 12 bytes in. The array must be bound first, because the pointers and the buffer they
// refer to are recorded in it.
void PointMeshAttributes(GLuint vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glEnableVertexAttribArray(kPos);
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
}

Vec3 ToVec3(Color c) { return Vec3(c.r, c.g, c.b); }

}  // namespace

// Returns false at the first step that fails. Handles made up to then stay in the members, where
// Shutdown can delete them; GL ignores the names that are still zero.
bool ScenePass::Init(std::string& error) {
    litProgram_ = BuildProgram(kLitVertex, kLitFragment, error);
    if (!litProgram_) return false;
    depthProgram_ = BuildProgram(kDepthVertex, kDepthFragment, error);
    if (!depthProgram_) return false;
    auto u = [&](const char* name) { return glGetUniformLocation(litProgram_, name); };
    // Filled by position, so this list must keep the exact field order of LitUniforms. All the
    // fields are GLint, so a swap would compile and send values to the wrong uniforms.
    lit_ = {u("uViewProj"), u("uLightViewProj"), u("uShadow"), u("uToLight"), u("uSun"), u("uSky"),
            u("uGround"),   u("uCameraPos"),     u("uFog"),    u("uFogRange"), u("uTexel"), u("uNormalOffset")};
    depthLightViewProj_ = glGetUniformLocation(depthProgram_, "uLightViewProj");

    for (int m = 0; m < kMeshCount; ++m) {
        const MeshData& data = PrimitiveMeshData(static_cast<PrimitiveMesh>(m));
        // Six floats per vertex, in the layout PointMeshAttributes describes. Normals are read
        // with the position's index, so the mesh data needs one normal per position.
        std::vector<float> interleaved;
        interleaved.reserve(data.positions.size() * 6);
        for (size_t i = 0; i < data.positions.size(); ++i) {
            const Vec3 &p = data.positions[i], &n = data.normals[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        MeshBuffers& b = meshes_[m];
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vertices);
        glGenBuffers(1, &b.indices);
        glGenBuffers(1, &b.instances);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                     GL_STATIC_DRAW);
        PointMeshAttributes(b.vertices);
        // The index buffer binding is part of the vertex array's state, so it has to happen while
        // this array is bound. DrawBatches later binds just the array and gets the indices with
        // it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(data.indices.size());
        // Five slots, 2 to 6: four matrix columns and the colour. A divisor of 1 moves them on
        // once per instance instead of once per vertex.
        for (GLuint a = 0; a < 5; ++a) {
            glEnableVertexAttribArray(kModel0 + a);
            glVertexAttribDivisor(kModel0 + a, 1);
        }
        // The instance buffer has no storage yet. This records the buffer and layout;
        // UploadInstances allocates the memory once there is something to draw.
        PointInstanceAttributes(m, 0);
        glBindVertexArray(0);
        opaque_[m].reserve(256);
        blended_[m].reserve(16);
    }

    glGenTextures(1, &shadowTexture_);
    // Must come before the completeness check below, since a texture without an image makes the
    // framebuffer incomplete. The stored size starts at zero, so this first call does allocate.
    SetShadowSize(kDefaultShadowSize);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a texture read return the result of comparing depths, as the shader's sampler2DShadow
    // requires. With linear filtering the comparison results can be blended, not the raw depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    GLenum none = GL_NONE;
    // Depth is the sole attachment, so colour writes and reads are switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "shadow framebuffer incomplete";
        return false;
    }
    return true;
}

// Needs the texture made by Init. FitShadow and Draw divide by the stored size, so it must stay
// above zero.
void ScenePass::SetShadowSize(int size) {
    if (size == shadowSize_) return;
    shadowSize_ = size;
    // The framebuffer keeps the texture attached through a new image of another size.
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Allocates without uploading, so the contents are undefined until the next shadow pass clears
    // and fills them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
}

// Needs the GL context still current. Names are zeroed after deletion, so a second call passes
// zeros, which GL ignores.
void ScenePass::Shutdown() {
    for (auto& b : meshes_) {
        GLuint buffers[] = {b.vertices, b.indices, b.instances};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &b.vao);
        b = {};
    }
    if (mergedVao_) {
        GLuint buffers[] = {mergedVertices_, mergedIndices_};
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &mergedVao_);
        mergedVao_ = 0;
    }
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(depthProgram_);
    shadowFbo_ = shadowTexture_ = litProgram_ = depthProgram_ = 0;
    // Forgetting the size makes SetShadowSize allocate again if Init runs later; otherwise its
    // early return would leave the new texture without an image.
    shadowSize_ = 0;
}

// Points the instance slots of the bound vertex array at a chosen starting instance, which lets
// one buffer serve two draws. The mesh's own array must be bound. With 80-byte instances, starting
// at instance 3 gives a base of 240, and the colour is read from 240 + 64 = 304.
void ScenePass::PointInstanceAttributes(int mesh, size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, meshes_[mesh].instances);
    const size_t base = firstInstance * sizeof(Instance);
    for (GLuint a = 0; a < 4; ++a)
        glVertexAttribPointer(kModel0 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + a * sizeof(Vec4)));
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
}

// Rebuilds the instance lists and the shadow bounds from nothing. Clearing the vectors keeps their
// capacity, so a steady scene stops allocating. Alpha decides the list: zero or less is dropped,
// below 0.999 is blended, and the rest is opaque.
void ScenePass::Gather(const World& world, const Camera& camera) {
    for (int m = 0; m < kMeshCount; ++m) {
        opaque_[m].clear();
        blended_[m].clear();
    }
    // While this is false the bounds still hold an older frame's values. The first caster
    // overwrites them and later ones widen them.
    anyBounds_ = false;
    const Vec3 eye = camera.gameObject().position();
    for (MeshRenderer* r : MeshRenderer::Enabled(world)) {
        if (!r->visible || r->staticMerged_) continue;
        const int m = static_cast<int>(r->mesh);
        // The mesh value indexes fixed arrays, so one outside 0 to kMeshCount - 1 is skipped.
        if (m < 0 || m >= kMeshCount) continue;
        const Color& c = r->material.color;
        Instance inst{r->gameObject().localToWorld(), Vec4(c.r, c.g, c.b, c.a)};
        if (c.a <= 0) continue;
        // Scene bounds for the shadow map, only around the camera's part of the world.
        const Vec3 p(inst.model[3]);
        if (r->castShadow && SqrMagnitude(p - eye) < 150.0f * 150.0f) {
            // The longest matrix column is the largest scale, so a scale of (2, 1, 1) gives a
            // reach of 2 and a box of 2 units each way, whatever the rotation. That encloses the
            // mesh as long as its own vertices lie within one unit of its origin.
            const float reach = std::sqrt(std::max({SqrMagnitude(Vec3(inst.model[0])), SqrMagnitude(Vec3(inst.model[1])),
                                                    SqrMagnitude(Vec3(inst.model[2]))}));
            const Vec3 lo = p - Vec3(reach), hi = p + Vec3(reach);
            boundsMin_ = anyBounds_ ? glm::min(boundsMin_, lo) : lo;
            boundsMax_ = anyBounds_ ? glm::max(boundsMax_, hi) : hi;
            anyBounds_ = true;
        }
        (c.a < 0.999f ? blended_[m] : opaque_[m]).push_back(inst);
    }
}

// Writes the opaque instances first and the blended ones straight after. DrawBatches relies on
// this order when it starts the blended draw at the opaque count.
void ScenePass::UploadInstances(int mesh) {
    MeshBuffers& b = meshes_[mesh];
    const size_t count = opaque_[mesh].size() + blended_[mesh].size();
    if (count == 0) return;
    const auto bytes = static_cast<GLsizeiptr>(count * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    if (bytes > b.instanceCapacity) {
        // Growing to at least double avoids reallocating a larger store each time a few objects
        // appear. From room for 10 instances (800 bytes), an eleventh needs 880, so the capacity
        // becomes 1600.
        b.instanceCapacity = std::max<GLsizeiptr>(bytes, b.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, b.instanceCapacity, nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan last frame's storage so the driver need not wait for it.
        glBufferData(GL_ARRAY_BUFFER, b.instanceCapacity, nullptr, GL_STREAM_DRAW);
    }
    const auto opaqueBytes = static_cast<GLsizeiptr>(opaque_[mesh].size() * sizeof(Instance));
    if (opaqueBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, opaqueBytes, opaque_[mesh].data());
    if (!blended_[mesh].empty())
        glBufferSubData(GL_ARRAY_BUFFER, opaqueBytes, static_cast<GLsizeiptr>(blended_[mesh].size() * sizeof(Instance)),
                        blended_[mesh].data());
}

// Needs this frame's bounds from Gather, and sets the light matrix and texel size that Draw passes
// to the shaders.
void ScenePass::FitShadow(const Camera& camera) {
    // Centre the sun's view where the camera looks (its ray meets the ground), sized to the
    // distance, and never larger than what casts shadows there.
    const SceneObject& o = camera.gameObject();
    const Vec3 eye = o.position(), fwd = o.forward();
    float along = 20;
    // Distance along the view ray to the plane y = 0: an eye at height 10 with a forward y of -0.5
    // gives 20, and so a radius of 22. A level or upward view may never meet the ground and would
    // divide by nearly zero, so it keeps the default 20.
    if (fwd.y < -0.05f) along = std::clamp(-eye.y / fwd.y, 4.0f, 60.0f);
    Vec3 centre = eye + fwd * along;
    float radius = std::clamp(along * 1.1f, 8.0f, 60.0f);
    if (anyBounds_) {
        const Vec3 mid = (boundsMin_ + boundsMax_) * 0.5f;
        const float sceneRadius = glm::length(boundsMax_ - boundsMin_) * 0.5f;
        // A smaller scene gets a tighter box and so finer shadows. With a radius of 22, casters
        // that fit in a radius of 12 move the box to their middle and shrink it to 12. The floor
        // of 1 keeps a tiny scene from collapsing the projection.
        if (sceneRadius < radius) {
            centre = mid;
            radius = std::max(sceneRadius, 1.0f);
        }
    }
    // Snap the centre to whole shadow texels so the edges do not crawl as the camera moves.
    const float texel = 2 * radius / static_cast<float>(shadowSize_);
    // lookAt fails when up is parallel to the view direction, so a nearly vertical sun uses z
    // instead. The present direction has a y of about -0.815, so y is used.
    Vec3 up = std::abs(kSunTravel.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(centre - kSunTravel * (radius * 2), centre, up);
    Vec4 c = view * Vec4(centre, 1);
    Vec2 snap = glm::floor(Vec2(c) / texel) * texel - Vec2(c);
    view = glm::translate(Mat4(1), Vec3(snap, 0)) * view;
    // The sun's eye sits two radii before the centre and the far plane four radii from the eye, so
    // depth reaches about two radii to either side. Casters somewhat outside the sphere, towards
    // the sun, are still recorded.
    const Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4);
    lightViewProj_ = proj * view;
    // The width of one texel in world units, which scales the normal offset in Draw. A radius of
    // 22 on a 2048 map gives 44 / 2048, about 0.021.
    shadowTexelWorld_ = texel;
}

// Draws with whatever program and framebuffer the caller has bound, adding to the draw-call count
// over both passes. The shadow pass leaves blended instances out, so see-through objects cast no
// shadow.
void ScenePass::DrawBatches(bool shadowPass, Counts& counts) {
    for (int m = 0; m < kMeshCount; ++m) {
        const auto opaqueCount = static_cast<GLsizei>(opaque_[m].size());
        const auto blendedCount = static_cast<GLsizei>(blended_[m].size());
        if (opaqueCount + blendedCount == 0) continue;
        MeshBuffers& b = meshes_[m];
        glBindVertexArray(b.vao);
        if (opaqueCount) {
            // Back to the start of the buffer each time, because an earlier lit pass may have left
            // the pointers at the blended part.
            PointInstanceAttributes(m, 0);
            glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, nullptr, opaqueCount);
            ++counts.drawCalls;
        }
        if (shadowPass || !blendedCount) continue;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces test depth but do not write it, so one does not hide another drawn
        // after it. Writing must be turned on again afterwards: the depth mask also applies to
        // glClear, and the next shadow map would not be cleared.
        glDepthMask(GL_FALSE);
        PointInstanceAttributes(m, static_cast<size_t>(opaqueCount));
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, nullptr, blendedCount);
        ++counts.drawCalls;
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    if (mergedIndexCount_) {
        glBindVertexArray(mergedVao_);
        // The merged mesh is in world space already: the model attributes read as identity.
        for (GLuint a = 0; a < 4; ++a) {
            // Column a has its 1 at position a, so a = 2 gives (0, 0, 1, 0). These constants are
            // read because slots 2 to 5 have no enabled array in the merged vertex array. They
            // belong to the context, not to the array, so they are set before the draw here.
            Vec4 column(0);
            column[static_cast<int>(a)] = 1;
            glVertexAttrib4fv(kModel0 + a, glm::value_ptr(column));
        }
        glDrawElements(GL_TRIANGLES, mergedIndexCount_, GL_UNSIGNED_INT, nullptr);
        ++counts.drawCalls;
    }
    glBindVertexArray(0);
}

// Clears nothing but the shadow map, so the target's colour and depth must be prepared by the
// caller. Gathering and uploading come first because the shadow fit and both passes use their
// results.
ScenePass::Counts ScenePass::Draw(const World& world, const Camera& camera, int width, int height) {
    Counts counts;
    const auto start = std::chrono::steady_clock::now();
    Gather(world, camera);
    for (int m = 0; m < kMeshCount; ++m) {
        UploadInstances(m);
        counts.instances += static_cast<int>(opaque_[m].size() + blended_[m].size());
    }
    counts.gatherSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FitShadow(camera);

    // Remembers the caller's framebuffer, which need not be the default one, so the lit pass can
    // return to it after the shadow pass.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    // Sun's depth: both faces, so single-sided planes and quads cast too.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the sun, more on steep slopes, so a surface does not
    // shadow itself. It works together with the small depth bias and the normal offset in the lit
    // shaders.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(depthLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    DrawBatches(true, counts);
    glDisable(GL_POLYGON_OFFSET_FILL);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    // The view mirrors z (objects look along +z, GL cameras along -z), so the outward faces
    // wind clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // A zero height would divide by zero, so the aspect falls back to 1.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const Mat4 viewProj = camera.Projection(aspect) * camera.DrawnView();
    const Vec3 toLight = -kSunTravel, eye = camera.gameObject().position(), fog = ToVec3(camera.background);
    glUseProgram(litProgram_);
    glUniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(lit_.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    glUniform3fv(lit_.toLight, 1, glm::value_ptr(toLight));
    glUniform3fv(lit_.sun, 1, glm::value_ptr(kSunColor));
    glUniform3fv(lit_.sky, 1, glm::value_ptr(kSkyAmbient));
    glUniform3fv(lit_.ground, 1, glm::value_ptr(kGroundAmbient));
    glUniform3fv(lit_.cameraPos, 1, glm::value_ptr(eye));
    glUniform3fv(lit_.fog, 1, glm::value_ptr(fog));
    const float far = camera.farClip;
    // Fog ends no farther than the far plane, so geometry has faded to the background colour
    // before it is clipped. A far clip of 100 gives 50 to 100; one of 1000 gives 60 to 220.
    glUniform2f(lit_.fogRange, std::min(60.0f, far * 0.5f), std::min(220.0f, far));
    glUniform1f(lit_.texel, 1.0f / static_cast<float>(shadowSize_));
    // One and a half shadow texels in world units, so the offset grows as the map gets coarser: a
    // texel of 0.021 gives about 0.032.
    glUniform1f(lit_.normalOffset, shadowTexelWorld_ * 1.5f);
    glUniform1i(lit_.shadow, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    DrawBatches(false, counts);
    // Puts culling, winding and depth testing back to GL's initial settings, so later drawing does
    // not inherit them.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    return counts;
}

// Bakes the enabled, visible, opaque renderers as they stand now. Later changes to a baked
// renderer's transform, colour or visibility do not show until this runs again or ClearMerged is
// called. The old merge is cleared first, which also frees its buffers.
void ScenePass::MergeStatic(const World& world) {
    ClearMerged(world);
    std::vector<float> vertices;  // position, normal, colour
    std::vector<uint32_t> indices;
    for (MeshRenderer* r : MeshRenderer::Enabled(world)) {
        if (!r->visible || r->material.color.a < 0.999f) continue;
        const MeshData& data = PrimitiveMeshData(r->mesh);
        const Mat4 model = r->gameObject().localToWorld();
        // The full inverse-transpose is affordable here, as it is worked out once per object and
        // not per frame. It needs a non-zero scale on every axis, or the matrix has no inverse.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        // Ten floats make a vertex, so this is the number already stored. After a mesh of 24
        // vertices the base is 24, and the next mesh's index 3 becomes 27. Indices are 32-bit
        // because the merged total can pass what 16 bits hold.
        const auto base = static_cast<uint32_t>(vertices.size() / 10);
        const Color& c = r->material.color;
        for (size_t i = 0; i < data.positions.size(); ++i) {
            Vec3 p = Vec3(model * Vec4(data.positions[i], 1));
            Vec3 n = glm::normalize(normalMatrix * data.normals[i]);
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
        }
        for (uint16_t i : data.indices) indices.push_back(base + i);
        r->staticMerged_ = true;
    }
    // With nothing to bake, the count ClearMerged set to zero stays, and DrawBatches skips the
    // merged draw.
    if (indices.empty()) return;
    glGenVertexArrays(1, &mergedVao_);
    glGenBuffers(1, &mergedVertices_);
    glGenBuffers(1, &mergedIndices_);
    glBindVertexArray(mergedVao_);
    glBindBuffer(GL_ARRAY_BUFFER, mergedVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 10 * sizeof(float);
    // Slots 2 to 5 are deliberately left disabled, so that the shader reads the identity columns
    // DrawBatches sets. Colour varies per vertex here, without a divisor.
    glEnableVertexAttribArray(kPos);
    glEnableVertexAttribArray(kNormal);
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    // A non-zero count is what makes DrawBatches draw the merged mesh, so it is set once the
    // buffers are filled.
    mergedIndexCount_ = static_cast<GLsizei>(indices.size());
}

// Resets the flags before the early return, so the enabled renderers go back to instanced drawing
// even when no merged mesh exists.
void ScenePass::ClearMerged(const World& world) {
    for (MeshRenderer* r : MeshRenderer::Enabled(world)) r->staticMerged_ = false;
    if (!mergedVao_) return;
    GLuint buffers[] = {mergedVertices_, mergedIndices_};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &mergedVao_);
    // Zeroed names make a repeated call stop at the check above, and the zero count stops the
    // merged draw.
    mergedVao_ = mergedVertices_ = mergedIndices_ = 0;
    mergedIndexCount_ = 0;
}

}  // namespace bs
