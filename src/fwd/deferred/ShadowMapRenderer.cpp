/*
 * Draws shadow maps of spot, point and area lights, then derives min/max, variance and volume maps
 * from them with further draws. A Render method puts the light's matrices into the context,
 * gathers a pass and draws it into targets borrowed from the cache if it has elements. The
 * Generate methods read those results and so must come after them. They share one effect and reach
 * its inputs by semantic, which is why inputs are unbound before their textures are drawn into.
 * Targets handed out stay borrowed until the caller gives them back.
 */
#include "fwd/deferred/ShadowMapRenderer.h"

#include "core/math/Geometry.h"
#include "core/math/Random.h"
#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/deferred/OrderIndependentTransparency.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

constexpr const char* kShadowMapSource = "DeferredRenderer";
constexpr float kPi = 3.14159265358979f;

void SetViewport(uint32_t width, uint32_t height)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    // Zero initialisation supplies the origin and the minimum depth of 0, so the size and the far
    // end are all that is set.
    Gpu::Viewport viewport{};
    viewport.Width = float(width);
    viewport.Height = float(height);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
}

// Targets live on the device's stack, so a Push needs exactly one Pop. Both do nothing without a
// device, which keeps the pair balanced.
void Push(D3D11::RenderTarget* const* targets, uint32_t count, D3D11::DepthStencil* depth)
{
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
        device->PushRenderTargets(targets, count, depth, false);
}

void Pop()
{
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) device->PopRenderTargets();
}

// The view, projection and their products of the context, put back when
// the scope ends.
class SavedCamera {
public:
    explicit SavedCamera(RenderContext* context)
        : m_context(context), m_view(context->m_view), m_projection(context->m_projection)
    {
    }
    ~SavedCamera()
    {
        m_context->m_view = m_view;
        m_context->m_projection = m_projection;
        // The products derive from the two matrices; restoring those alone would leave the light's
        // combined matrices in the context.
        m_context->UpdateViewMatrices();
    }
    // A copy would put the camera back a second time when its own scope ended, over whatever had
    // been set in between.
    SavedCamera(const SavedCamera&) = delete;
    SavedCamera& operator=(const SavedCamera&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_view;
    Core::Matrix44 m_projection;
};

// A semantic the effect lacks is skipped, so one sequence of binds serves effects that declare
// just some of the inputs. A null view clears the slot.
void BindView(BaseShader* effect, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetShaderResourceView(view);
}

void BindFloats(BaseShader* effect, const char* semantic, const float* values, int count)
{
    D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic);
    if (!p) return;
    // Any count other than 2 is treated as 4, so the array must then hold four values.
    if (count == 2) p->SetFloat2(values);
    else p->SetFloat4(values);
}

// Binds the depth map as "SHADOWMAPBUFFER" (single sample) or
// "SHADOWMAPMSAABUFFER" (several), with the back-projection constants.
void BindDepthMap(BaseShader* effect, D3D11::DepthStencil* depth, float farPlane)
{
    D3D11::Texture* texture = depth->GetTexture();
    const bool multisampled = depth->GetSampleCount() > 1;
    // Both slots are written on each call, the unused one with null, so a map with the other
    // sample count does not stay bound from an earlier light.
    BindView(effect, "SHADOWMAPBUFFER", multisampled ? nullptr : texture->GetShaderResourceView());
    BindView(effect, "SHADOWMAPMSAABUFFER",
             multisampled ? (texture->GetMultisampleView() ? texture->GetMultisampleView()
                                                           : texture->GetShaderResourceView())
                          : nullptr);
    float backProject[4];
    ShadowMaps::LightBackProjectProperties(farPlane, backProject);
    BindFloats(effect, "LIGHTBACKPROJECTPROPERTIES", backProject, 4);
}

// The shader view of one mip level, made on first use.
Gpu::ShaderResourceView* LevelView(D3D11::Texture* texture, uint32_t level)
{
    if (!texture) return nullptr;
    // Views are added in level order: with one present, a request for level 3 makes 1, 2 and 3. A
    // failed creation has to leave the loop, since the count would no longer grow.
    while (texture->GetLevelShaderViewCount() <= level)
        if (!texture->CreateLevelShaderView(texture->GetLevelShaderViewCount(), texture->GetViewFormat())) break;
    return texture->GetLevelShaderView(level);
}

// The shader view of one level of a volume, made on first use.
Gpu::ShaderResourceView* LevelView(D3D11::VolumeTexture* volume, uint32_t level)
{
    if (!volume) return nullptr;
    while (volume->GetLevelShaderViewCount() <= level)
        if (!volume->CreateLevelShaderView(volume->GetLevelShaderViewCount(), volume->GetDesc().Format)) break;
    return volume->GetLevelShaderView(level);
}

// Copies one mip level between two textures of the same size and format.
void CopyLevel(D3D11::Texture* destination, D3D11::Texture* source, uint32_t level)
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || !destination || !source) return;
    const uint32_t subresource = level; // one array slice: subresource = mip level
    gpu->CopySubresourceRegion(destination->GetTexture(), subresource, 0, 0, 0, source->GetTexture(), subresource,
                               nullptr);
}

// This gathers as well as asks. Callers run it once the light's matrices are in the context and
// draw the same pass type right after, so keep the two together and do not gather another pass in
// between.
bool HasElements(RenderManager* manager, RenderContext* context, int32_t passType)
{
    return manager && manager->GatherPassElements(context, passType) > 0;
}

} // namespace

// ---------------------------------------------------------------- matrices

Core::Matrix44 ShadowMaps::GetCubeFaceRotation(int32_t face)
{
    // Faces 0 and 1 turn a quarter either way about Y, faces 2 and 3 about X, face 4 is not turned
    // and face 5 turns half way round. The order is also the slice order of the point shadow
    // array.
    static const float kAngles[6][3] = {
        {0, kPi / 2, 0}, {0, -kPi / 2, 0}, {-kPi / 2, 0, 0}, {kPi / 2, 0, 0}, {0, 0, 0}, {0, kPi, 0},
    };
    Core::Matrix44 r;
    r.SetIdentity();
    // An index outside 0 to 5 yields the identity, which is the same as face 4.
    if (face < 0 || face > 5) return r;
    r.SetRotationXYZ(kAngles[face][0], kAngles[face][1], kAngles[face][2]);
    return r;
}

Core::Matrix44 ShadowMaps::PointShadowProjection(float range)
{
    Core::Matrix44 p;
    // A quarter turn of view at aspect 1 makes the six faces meet edge to edge, without gaps or
    // overlap.
    p.SetPerspectiveFovLH(kPi / 2, 1.0f, kPointShadowNear, PointShadowFar(range));
    return p;
}

void ShadowMaps::PointShadowFaceMatrices(const Core::Vector3& position, const Core::Matrix44& projection,
                                         Core::Matrix44 faces[6])
{
    for (int32_t i = 0; i < 6; ++i) {
        Core::Matrix44 r = GetCubeFaceRotation(i);
        // Rotation plus position in the last row is the face's placement in the world. Its inverse
        // is the view matrix, and vectors are rows here, so the view stands left of the
        // projection.
        r.m[3][0] = position.x;
        r.m[3][1] = position.y;
        r.m[3][2] = position.z;
        faces[i] = Core::MatrixInverse(nullptr, r) * projection;
    }
}

Core::Matrix44 ShadowMaps::JitterShadowProjection(const Core::Matrix44& projection, int32_t subFrame, int32_t size)
{
    // Clip space is 2 units wide, so this is one texel of the map: 1024 texels give about 0.00195.
    // A size of zero turns the jitter off.
    const float texel = size > 0 ? 2.0f / float(size) : 0.0f;
    // The seed depends on the sub-frame alone, so repeating a sub-frame gives the same offset.
    uint32_t seed = uint32_t(subFrame) * 16u;
    const float dx = Core::RandomRange(seed, -texel, texel);
    const float dy = Core::RandomRange(seed, -texel, texel);
    Core::Matrix44 shift;
    shift.SetTranslation(dx, dy, 0.0f);
    // Multiplied in after the projection, the offset is scaled by w and cancels in the divide, so
    // the image shifts equally at any depth.
    return projection * shift;
}

float ShadowMaps::CameraReachFactor(const Core::Vector3& camera, const Core::Vector3& lightPosition,
                                   const Core::Vector3& lightDirection, float coneAngle, float range)
{
    const float d = Core::DistanceToConeSurface(camera, lightPosition, lightDirection, coneAngle);
    // Written as a negated comparison so that a NaN range is caught together with zero and
    // negative ones.
    if (!(range > 0.0f)) return 0.0f;
    // Falls from 1 at the cone's surface to 0 at one range away: range 10 and distance 2.5 give
    // 0.75. Larger distances are clamped to 0, and a result that is not finite counts as 0.
    const float f = (range - d) / range;
    return std::isfinite(f) ? std::max(f, 0.0f) : 0.0f;
}

Core::Matrix44 ShadowMaps::ShadowTextureScaleBias(int32_t size, float reach, float shadowBias)
{
    // Half a texel in texture units, 0.5 / 512 or about 0.00098 for a map of 512.
    const float half = size > 0 ? 0.5f / float(size) : 0.0f;
    // The bias grows fivefold as the camera moves out of reach: a shadowBias of 100 gives -0.001
    // at reach 1 and -0.005 at reach 0. The minus sign pulls the compared depth towards the light.
    const float z = -(((1.0f - reach) * 4.0f + 1.0f) * (shadowBias * 0.00001f));
    Core::Matrix44 t;
    // Maps clip coordinates from -1..1 to texture coordinates 0..1 and flips y, because texture
    // rows run downwards. The offsets sit in the last row, so they are scaled by w and survive the
    // perspective divide unchanged.
    t.SetRows(0.5f, 0, 0, 0,
              0, -0.5f, 0, 0,
              0, 0, 1, 0,
              0.5f + half, 0.5f - half, z, 1);
    return t;
}

void ShadowMaps::LightBackProjectProperties(float farPlane, float out[4])
{
    const float denominator = farPlane - 0.01f;
    // The near plane is fixed at 0.01. With a far plane of 100 the scale is about 1.0001, and a
    // stored depth d turns back into a distance as out[1] / (d - out[0]): 0 gives 0.01 and 1 gives
    // 100. A far plane equal to the near one would divide by zero, hence the fallback.
    const float scale = denominator != 0.0f ? farPlane / denominator : 1.0f;
    out[0] = scale;
    out[1] = -0.01f * scale;
    out[2] = 0.01f;
    out[3] = farPlane;
}

// ---------------------------------------------------------------- maps

void ShadowMapRenderer::Maps::Release()
{
    // Pointers copied out of this struct refer to the same borrowed targets, so releasing it ends
    // their use as well.
    GiveBack(m_depth);
    GiveBack(m_normal);
    GiveBack(m_opacity);
    GiveBack(m_pointShadow);
    GiveBack(m_minMaxDepth);
    GiveBack(m_variance);
    GiveBack(m_variancePoint);
    GiveBack(m_secondTarget);
    GiveBack(m_deepCounters);
    GiveBack(m_deepVolume);
}

bool ShadowMapRenderer::HasTechnique(const char* name) const
{
    // A missing effect counts as a missing technique, which lets callers test for both at once.
    return m_effect && m_effect->GetTechnique(name) != nullptr;
}

// Overwrites the context's camera, so the caller must hold a SavedCamera first. The result takes
// world positions to shadow map coordinates.
Core::Matrix44 ShadowMapRenderer::SetUpLightMatrices(RenderContext* context, const Scenegraph::LightRecord& light,
                                                     int32_t size, float shadowBias)
{
    Core::Matrix44 projection = light.projection;
    // The jittered projection goes into the context and into the returned matrix alike; jittering
    // just one would shift lookups against the drawn map.
    if (context->m_motionBlurEnabled)
        projection = ShadowMaps::JitterShadowProjection(projection, context->m_accumulatedSubFrames, size);
    context->m_view = light.view;
    context->m_projection = projection;
    context->UpdateViewMatrices();
    const float reach = ShadowMaps::CameraReachFactor(context->m_cameraPosition, light.position, light.direction,
                                                      light.cone, light.range);
    return light.view * projection * ShadowMaps::ShadowTextureScaleBias(size, reach, shadowBias);
}

void ShadowMapRenderer::RenderSpotShadowMap(RenderContext* context, const Scenegraph::LightRecord& light, int32_t size,
                                            bool multisample, float shadowBias, Maps& maps)
{
    RenderManager* manager = context->GetRenderManager();
    D3D11::RenderTargetCache* cache = Cache();
    // An early return leaves the maps as they came in; callers test the depth map to see whether
    // anything was made.
    if (!cache || !manager || size <= 0) return;
    SavedCamera saved(context);
    maps.m_shadowMatrix = SetUpLightMatrices(context, light, size, shadowBias);
    const uint32_t samples = multisample ? 4u : 1u;

    if (HasElements(manager, context, ShadowMaps::kDepthPass)) {
        maps.m_depth = cache->GetDepthStencil(size, size, Gpu::FORMAT_D32_FLOAT, samples);
        if (maps.m_depth) maps.m_depth->Clear(1.0f);
        // The normal target exists for single-sample maps only. It has one sample, and targets
        // bound together must share the depth buffer's sample count.
        if (!multisample) {
            maps.m_normal = cache->GetRenderTarget(size, size, Gpu::FORMAT_R16G16_FLOAT, 1);
            if (maps.m_normal) maps.m_normal->Clear(0, 0, 0, 0);
        }
        if (maps.m_depth) {
            Push(maps.m_normal ? &maps.m_normal : nullptr, maps.m_normal ? 1u : 0u, maps.m_depth);
            SetViewport(uint32_t(size), uint32_t(size));
            manager->RenderBufferedDrawcalls(context, ShadowMaps::kDepthPass);
            Pop();
        }
    }
    // Independent of the depth pass: a light may have partly transparent casters and no opaque
    // ones.
    if (HasElements(manager, context, ShadowMaps::kOpacityPass)) {
        // With no opaque casters a cleared depth map is still made. The opacity pass needs one to
        // draw against, and RenderLightShadows takes a null depth map to mean an unshadowed light.
        if (!maps.m_depth) {
            maps.m_depth = cache->GetDepthStencil(size, size, Gpu::FORMAT_D32_FLOAT, samples);
            if (maps.m_depth) maps.m_depth->Clear(1.0f);
        }
        maps.m_opacity = cache->GetRenderTarget(size, size, Gpu::FORMAT_R8G8B8A8_UNORM, samples);
        if (maps.m_opacity && maps.m_depth) {
            maps.m_opacity->Clear(0, 0, 0, 0);
            // The depth map is bound again without clearing, so the depths of the opaque casters
            // are in place while the transparent ones are drawn.
            Push(&maps.m_opacity, 1, maps.m_depth);
            SetViewport(uint32_t(size), uint32_t(size));
            manager->RenderBufferedDrawcalls(context, ShadowMaps::kOpacityPass);
            Pop();
        }
    }
}

// Returns null when nothing could be made or the pass has no elements. A returned array belongs to
// the caller, who has to give it back to the cache.
D3D11::TextureArray* ShadowMapRenderer::RenderPointShadowMap(RenderContext* context,
                                                            const Scenegraph::LightRecord& light, int32_t size)
{
    RenderManager* manager = context->GetRenderManager();
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !manager || size <= 0) return nullptr;
    SavedCamera saved(context);
    Core::Matrix44 projection = ShadowMaps::PointShadowProjection(light.range);
    // The jitter is applied once, before the faces are built, so all six share one offset.
    if (context->m_motionBlurEnabled)
        projection = ShadowMaps::JitterShadowProjection(projection, context->m_accumulatedSubFrames, size);
    Core::Matrix44 faces[6];
    ShadowMaps::PointShadowFaceMatrices(light.position, projection, faces);
    // The context holds a pointer to this local array, so it must be cleared before the function
    // ends.
    context->m_pointShadowTransforms = faces;
    context->m_pointShadowPositionAttenuation[0] = light.position.x;
    context->m_pointShadowPositionAttenuation[1] = light.position.y;
    context->m_pointShadowPositionAttenuation[2] = light.position.z;
    // The reciprocal of the range, with a small term against division by zero: range 10 gives
    // about 0.1, and zero or a negative range gives 1000.
    context->m_pointShadowPositionAttenuation[3] = 1.0f / (std::max(light.range, 0.0f) + 0.001f);

    D3D11::TextureArray* cube = nullptr;
    if (HasElements(manager, context, ShadowMaps::kPointShadowPass)) {
        // Six plain slices, not a cube: the shadow tiles read them as a 2D
        // array (a cube view cannot be read as one) and pick the face by
        // the matrices that drew it.
        cube = cache->GetDepthTextureArray(size, size, 6, Gpu::FORMAT_D32_FLOAT, Gpu::FORMAT_R32_FLOAT,
                                           Gpu::FORMAT_R32_TYPELESS, false, 1);
        if (cube && cube->GetDepthStencil()) {
            cube->GetDepthStencil()->Clear(1.0f);
            // The array is bound once and drawn in a single pass; the faces are told apart by the
            // six matrices in the context.
            Push(nullptr, 0, cube->GetDepthStencil());
            SetViewport(uint32_t(size), uint32_t(size));
            manager->RenderBufferedDrawcalls(context, ShadowMaps::kPointShadowPass);
            Pop();
        }
    }
    context->m_pointShadowTransforms = nullptr;
    return cube;
}

void ShadowMapRenderer::RenderAreaShadowMap(RenderContext* context, const Scenegraph::LightRecord& light, int32_t size,
                                            float shadowBias, Maps& maps, bool deepOpacity)
{
    RenderManager* manager = context->GetRenderManager();
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !manager || size <= 0) return;
    SavedCamera saved(context);
    maps.m_shadowMatrix = SetUpLightMatrices(context, light, size, shadowBias);
    // When no caster belongs to the deep opacity pass, the light falls through to the plain depth
    // map below.
    if (deepOpacity && HasElements(manager, context, ShadowMaps::kDeepOpacityPass)) {
        maps.m_secondTarget = cache->GetRenderTarget(size, size, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        // Twice the map size each way, so four counters per shadow texel: a map of 512 gets 1024 x
        // 1024. GenerateDeepShadowVolume halves this again to find its own size.
        maps.m_deepCounters = cache->GetTexture(uint32_t(size) * 2, uint32_t(size) * 2, Gpu::FORMAT_R32_UINT,
                                                Gpu::FORMAT_R32_UINT, 1, true, Gpu::FORMAT_R32_UINT);
        if (!maps.m_secondTarget || !maps.m_deepCounters) return;
        maps.m_secondTarget->Clear(1, 1, 1, 1);
        // The texture comes from a shared cache and may hold an earlier light's data, so it must
        // start from zero.
        maps.m_deepCounters->ClearUnorderedAccessView(0);
        context->m_deepOpaqueShadowMap = maps.m_deepCounters;
        Push(&maps.m_secondTarget, 1, nullptr);
        SetViewport(uint32_t(size), uint32_t(size));
        manager->RenderBufferedDrawcalls(context, ShadowMaps::kDeepOpacityPass);
        Pop();
        // Offered to the pass's shaders just while it is drawn, so later passes do not find this
        // light's counters.
        context->m_deepOpaqueShadowMap = nullptr;
        // The counters were bound for writing; the volume step reads them next, and a resource
        // still bound for writing would read as unbound.
        OrderIndependentTransparency::UnbindPixelUnorderedViews();
        maps.m_deepVolume = GenerateDeepShadowVolume(context, maps.m_deepCounters, maps.m_secondTarget);
        // The deep path ends without a depth map; users of the result go by the second target,
        // counters and volume.
        return;
    }
    if (!HasElements(manager, context, ShadowMaps::kDepthPass)) return;
    maps.m_depth = cache->GetDepthStencil(size, size, Gpu::FORMAT_D32_FLOAT, 1);
    if (!maps.m_depth) return;
    maps.m_depth->Clear(1.0f);
    Push(nullptr, 0, maps.m_depth);
    SetViewport(uint32_t(size), uint32_t(size));
    manager->RenderBufferedDrawcalls(context, ShadowMaps::kDepthPass);
    Pop();
}

void ShadowMapRenderer::DrawSlices(RenderContext* context, const char* technique, uint32_t slices)
{
    // An unknown technique fails here, and nothing is drawn.
    if (!m_effect->SetTechnique(m_effect->GetTechnique(technique))) return;
    if (m_sliceGeometry) {
        m_sliceGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        m_sliceGeometry->m_startVertex = 0;
        // One triangle per slice: 32 slices make 96 vertices.
        m_sliceGeometry->m_vertexCount = slices * 3;
        m_sliceGeometry->m_primitiveCount = slices;
        m_sliceGeometry->Render(context, m_effect);
        return;
    }
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu) return;
    const uint32_t passes = m_effect->Begin();
    for (uint32_t p = 0; p < passes; ++p) {
        if (!m_effect->BeginPass(p)) break;
        // Without slice geometry there is no vertex data, so the vertex shader has to work from
        // the vertex number alone.
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        gpu->Draw(slices * 3, 0);
        m_effect->EndPass();
    }
    m_effect->End();
}

D3D11::VolumeTexture* ShadowMapRenderer::GenerateDeepShadowVolume(RenderContext* context, D3D11::Texture* counters,
                                                                  D3D11::RenderTarget* opacity)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !counters || !opacity || !m_effect || !HasTechnique("GenerateDeepShadowVolumeLevel0"))
        return nullptr;
    GpuMarker marker("GenerateDeepShadowVolume");
    D3D11::ShaderParam* layers = m_effect->GetVariableBySemantic("DEEPOPAQUESHADOWMAP");
    D3D11::ShaderParam* depths = m_effect->GetVariableBySemantic("SHADOWVIEWDEPTHMAP");
    if (layers) layers->SetTexture(counters);
    if (depths) depths->SetTexture(opacity->GetTexture());
    // The counters are twice the shadow map's size, so halving them gives the map's size back; a
    // map of 512 yields a volume 512 wide.
    const uint32_t w = std::max(counters->GetWidth() / 2, 1u), h = std::max(counters->GetHeight() / 2, 1u);
    const uint32_t levels = ShadowMaps::kDeepShadowMipLevels, slices = ShadowMaps::kDeepShadowSlices;
    D3D11::VolumeTexture* volume =
        cache->GetVolumeTexture(w, h, slices, Gpu::FORMAT_R8_UNORM, Gpu::FORMAT_R8_UNORM, levels, false);
    D3D11::RenderTarget* level0 = volume ? volume->GetLevelRenderTarget(0) : nullptr;
    if (!level0) {
        // The volume may have been borrowed although its level 0 cannot be drawn into, so it goes
        // back before the function reports failure.
        GiveBack(volume);
        return nullptr;
    }
    Push(&level0, 1, nullptr);
    SetViewport(w, h);
    DrawSlices(context, "GenerateDeepShadowVolumeLevel0", slices);
    Pop();
    // Both inputs go back to the cache later and may be drawn into again, so they do not stay
    // bound for reading.
    if (layers) layers->SetTexture(nullptr);
    if (depths) depths->SetTexture(nullptr);

    D3D11::ShaderParam* source = m_effect->GetVariableBySemantic("DEEPSHADOWVOLUMETEXTURE");
    // Without the parameter or the technique for smaller levels, the volume is returned with level
    // 0 alone drawn.
    if (!source || !HasTechnique("GenerateDeepShadowVolumeLevel")) return volume;
    // Each level is drawn beside the volume, into the level of a volume of
    // half the size that matches it, and copied in: a texture is never read
    // and drawn into at once.
    D3D11::VolumeTexture* scratch = cache->GetVolumeTexture(std::max(w / 2, 1u), std::max(h / 2, 1u), slices / 2,
                                                            Gpu::FORMAT_R8_UNORM, Gpu::FORMAT_R8_UNORM, levels - 1,
                                                            false);
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    for (uint32_t i = 1; i < levels && scratch && gpu; ++i) {
        // Level i of the volume matches level i - 1 of the scratch: for a width of 512, volume
        // level 1 and scratch level 0 are both 256 wide.
        D3D11::RenderTarget* into = scratch->GetLevelRenderTarget(i - 1);
        if (!into) break;
        source->SetShaderResourceView(LevelView(volume, i - 1));
        Push(&into, 1, nullptr);
        SetViewport(std::max(w >> i, 1u), std::max(h >> i, 1u));
        DrawSlices(context, "GenerateDeepShadowVolumeLevel", slices >> i);
        Pop();
        // The level must be free of readers before the copy below writes into the same volume.
        source->SetShaderResourceView(nullptr);
        // A volume has one subresource per mip level, depth slices included, so a single copy
        // moves the whole level.
        gpu->CopySubresourceRegion(volume->GetTexture(), i, 0, 0, 0, scratch->GetTexture(), i - 1, nullptr);
    }
    GiveBack(scratch);
    return volume;
}

// ---------------------------------------------------------------- post-processing

D3D11::RenderTarget* ShadowMapRenderer::GenerateMinMaxShadowMap(RenderContext* context, D3D11::DepthStencil* depth,
                                                                float farPlane)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !depth || !m_effect) return nullptr;
    GpuMarker marker("GenerateMinMaxShadowMap");
    (void)context;
    const bool multisampled = depth->GetSampleCount() > 1;
    BindDepthMap(m_effect, depth, farPlane);
    const char* first = multisampled ? "GenerateMinMaxShadowMapPass0MSAA" : "GenerateMinMaxShadowMapPass0";
    if (!HasTechnique(first)) return nullptr;
    const int32_t w = int32_t(depth->GetWidth()), h = int32_t(depth->GetHeight());
    // The multisampled first pass keeps the size and merges the samples, while the single-sample
    // one halves at once.
    const int32_t firstShift = multisampled ? 0 : 1;
    D3D11::RenderTarget* level =
        cache->GetRenderTarget(std::max(w >> firstShift, 1), std::max(h >> firstShift, 1), Gpu::FORMAT_R32G32_FLOAT, 1);
    if (!level) return nullptr;
    Push(&level, 1, nullptr);
    m_effect->DrawFullScreen(first);
    Pop();
    if (!HasTechnique("GenerateMinMaxShadowMap")) {
        GiveBack(level);
        return nullptr;
    }
    D3D11::ShaderParam* previous = m_effect->GetVariableBySemantic("SHADOWMINMAXDEPTHBUFFER");
    // Both variants end at shift 4. A plain map of 1024 goes through 512, 256, 128 and 64; a
    // multisampled one of 512 through 512, 256, 128, 64 and 32.
    for (int32_t shift = multisampled ? 1 : 2; shift <= 4; ++shift) {
        if (previous) previous->SetTexture(level->GetTexture());
        D3D11::RenderTarget* next =
            cache->GetRenderTarget(std::max(w >> shift, 1), std::max(h >> shift, 1), Gpu::FORMAT_R32G32_FLOAT, 1);
        // If no further target can be borrowed, the last finished level is returned, which is
        // larger than a sixteenth.
        if (!next) break;
        Push(&next, 1, nullptr);
        m_effect->DrawFullScreen("GenerateMinMaxShadowMap");
        Pop();
        // The larger level goes back only after the smaller one has been drawn from it.
        GiveBack(level);
        level = next;
    }
    // Leaves the final level bound; otherwise the parameter would still name the level just given
    // back.
    if (previous) previous->SetTexture(level->GetTexture());
    return level;
}

// Turns a depth map into a filtered map with mip levels. The caller owns the result and the new
// secondTarget, whose previous contents are given back.
D3D11::Texture* ShadowMapRenderer::GenerateVarianceShadowMap(D3D11::RenderTarget*& secondTarget,
                                                             RenderContext* context, D3D11::DepthStencil* depth,
                                                             float farPlane)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !depth || !m_effect) return nullptr;
    (void)context;
    const bool multisampled = depth->GetSampleCount() > 1;
    const char* generate = multisampled ? "GenerateVarianceShadowMapMSAA" : "GenerateVarianceShadowMap";
    // Checked before anything is borrowed, so this return leaves the caller's secondTarget
    // untouched.
    if (!HasTechnique(generate)) return nullptr;
    const uint32_t w = depth->GetWidth(), h = depth->GetHeight();
    const uint32_t levels = ShadowMaps::kVarianceMipLevels;
    D3D11::Texture* variance = cache->GetTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                                 levels, false, Gpu::FORMAT_UNKNOWN);
    if (!variance) return nullptr;
    GiveBack(secondTarget);
    secondTarget = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R32G32_FLOAT, 1);
    D3D11::RenderTarget* level0 = variance->GetLevelRenderTarget(0);
    TESS_ASSERT(level0, kShadowMapSource);

    BindDepthMap(m_effect, depth, farPlane);
    BindFloats(m_effect, "EVSMEXPONENTS", ShadowMaps::kEvsmExponents, 2);
    D3D11::RenderTarget* targets[2] = {level0, secondTarget};
    uint32_t count = 0;
    D3D11::RenderTarget* bound[2] = {};
    // The second target may be null when the cache has none; level 0 is then bound alone.
    for (D3D11::RenderTarget* t : targets)
        if (t) bound[count++] = t;
    if (count > 0) {
        Push(bound, count, nullptr);
        SetViewport(w, h);
        m_effect->DrawFullScreen(generate);
        Pop();
    }

    D3D11::ShaderParam* source = m_effect->GetVariableBySemantic("VARIANCESHADOWMAPBUFFER");
    // The blur needs both directions, since one alone would leave the result in the temporary or
    // smear it along one axis.
    const bool blur = HasTechnique("BlurVarianceShadowMapX") && HasTechnique("BlurVarianceShadowMapY");
    D3D11::Texture* temporary =
        blur ? cache->GetTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32B32A32_FLOAT, levels, false,
                                 Gpu::FORMAT_UNKNOWN)
             : nullptr;
    // One level through the temporary and back: X into the temporary, Y back.
    auto blurLevel = [&](uint32_t level) {
        D3D11::RenderTarget* into = temporary ? temporary->GetLevelRenderTarget(level) : nullptr;
        D3D11::RenderTarget* back = variance->GetLevelRenderTarget(level);
        if (!into || !back || !source) return;
        // Sizes stop at 1: a width of 4 at level 3 would otherwise shift to 0.
        const uint32_t lw = std::max(w >> level, 1u), lh = std::max(h >> level, 1u);
        source->SetShaderResourceView(LevelView(variance, level));
        Push(&into, 1, nullptr);
        SetViewport(lw, lh);
        m_effect->DrawFullScreen("BlurVarianceShadowMapX");
        Pop();
        // Also takes the map itself off the input, which the Y pass is about to draw into.
        source->SetShaderResourceView(LevelView(temporary, level));
        Push(&back, 1, nullptr);
        SetViewport(lw, lh);
        m_effect->DrawFullScreen("BlurVarianceShadowMapY");
        Pop();
        source->SetShaderResourceView(nullptr);
    };
    // Level 0 is blurred before the chain is built, so the smaller levels are made from filtered
    // values.
    if (temporary) blurLevel(0);
    if (HasTechnique("DownsampleVarianceShadowMap") && source) {
        GpuMarker marker("DownsampleVarianceShadowMapLevels");
        // A level is made beside the map (a texture is not read and drawn
        // into at once, whatever the levels) and copied into it.
        D3D11::Texture* scratch = temporary ? temporary
                                            : cache->GetTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                                                Gpu::FORMAT_R32G32B32A32_FLOAT, levels, false,
                                                                Gpu::FORMAT_UNKNOWN);
        for (uint32_t j = 1; j < levels && scratch; ++j) {
            D3D11::RenderTarget* into = scratch->GetLevelRenderTarget(j);
            if (!into) break;
            // Reads the level just above, already blurred, so the order of levels matters and the
            // filter widens from one to the next.
            source->SetShaderResourceView(LevelView(variance, j - 1));
            Push(&into, 1, nullptr);
            SetViewport(std::max(w >> j, 1u), std::max(h >> j, 1u));
            m_effect->DrawFullScreen("DownsampleVarianceShadowMap");
            Pop();
            source->SetShaderResourceView(nullptr);
            CopyLevel(variance, scratch, j);
            // The blur reuses level j of the temporary, so it must wait until CopyLevel has moved
            // the downsampled result into the map.
            if (temporary) blurLevel(j);
        }
        // When the scratch is the temporary, it is given back once, below.
        if (scratch != temporary) GiveBack(scratch);
    }
    GiveBack(temporary);
    // Replaces the single-level views with the whole texture, so later draws see the full mip
    // chain.
    if (source) source->SetTexture(variance);
    return variance;
}

// Copies the filtered map into one slice of the manager's spot shadow array. Returns false without
// drawing when the map, array, technique or slice is not available, including a negative slice.
bool ShadowMapRenderer::CopyVarianceShadowMap(D3D11::Texture* variance, RenderManager* manager, int32_t slice)
{
    D3D11::TextureArray* array = manager ? manager->m_spotShadowArray : nullptr;
    if (!variance || !array || slice < 0 || !m_effect || !HasTechnique("CopyVarianceShadowMap")) return false;
    D3D11::RenderTarget* target = array->GetSliceRenderTarget(uint32_t(slice));
    if (!target) return false;
    D3D11::ShaderParam* source = m_effect->GetVariableBySemantic("VARIANCESHADOWMAPBUFFER");
    // Just level 0 is read, as the slice receives a single full-detail image.
    if (source) source->SetShaderResourceView(LevelView(variance, 0));
    BindFloats(m_effect, "EVSMEXPONENTS", ShadowMaps::kEvsmExponents, 2);
    // The array has its own slice size, which may differ from the map's, so the shader is told the
    // size it draws at.
    const float size[2] = {float(array->GetDesc().Width), float(array->GetDesc().Height)};
    BindFloats(m_effect, "VARIANCECOPYTARGETSIZE", size, 2);
    Push(&target, 1, nullptr);
    SetViewport(array->GetDesc().Width, array->GetDesc().Height);
    m_effect->DrawFullScreen("CopyVarianceShadowMap");
    Pop();
    if (source) source->SetTexture(variance);
    return true;
}

// The cube is only read here and stays with the caller, who gives it back on success or keeps
// using it when this returns null.
D3D11::TextureArray* ShadowMapRenderer::GenerateVariancePointShadowMap(RenderContext*, D3D11::TextureArray* cube,
                                                                    float range)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !cube || !m_effect || !HasTechnique("GenerateVariancePointShadowMap")) return nullptr;
    const uint32_t w = cube->GetDesc().Width, h = cube->GetDesc().Height;
    // Counts levels until the larger side would shift to zero, up to the shared limit: a size of 4
    // gives 4, 2 and 1, so three levels.
    uint32_t levels = 1;
    while (levels < ShadowMaps::kVarianceMipLevels && std::max(w, h) >> levels) ++levels;
    // The filtered map and its temporary come from one description, so sizes, formats and
    // subresource numbers match, as the copy further down requires.
    auto borrow = [&] {
        return cache->GetTextureArray(int32_t(w), int32_t(h), 6, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                      Gpu::FORMAT_R32G32B32A32_FLOAT, false, levels, false, 0,
                                      Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET);
    };
    D3D11::TextureArray* variance = borrow();
    if (!variance) return nullptr;
    GpuMarker marker("GenerateVariancePointShadowMap");
    D3D11::ShaderParam* slice = m_effect->GetVariableBySemantic("VARIANCEPOINTSLICE");
    D3D11::ShaderParam* depths = m_effect->GetVariableBySemantic("POINTSHADOWMAPARRAY");
    D3D11::ShaderParam* source = m_effect->GetVariableBySemantic("VARIANCEPOINTSHADOWMAPBUFFER");
    D3D11::ShaderParam* mapSize = m_effect->GetVariableBySemantic("VARIANCEPOINTMAPSIZE");
    // The same distances PointShadowProjection drew the cube with; others would turn the stored
    // depths into wrong distances.
    const float nearFar[2] = {ShadowMaps::kPointShadowNear, ShadowMaps::PointShadowFar(range)};
    BindFloats(m_effect, "POINTSHADOWNEARFAR", nearFar, 2);
    BindFloats(m_effect, "EVSMEXPONENTS", ShadowMaps::kEvsmExponents, 2);
    auto levelSize = [&](uint32_t level) { return std::max(w >> level, 1u); };
    auto draw = [&](D3D11::TextureArray* into, uint32_t level, uint32_t face, const char* technique) {
        D3D11::RenderTarget* target =
            levels > 1 ? into->GetLevelSliceRenderTarget(level, face) : into->GetSliceRenderTarget(face);
        if (!target) {
            // Logged for level 0 alone, as nothing can be built without it; a smaller level that
            // has no target is skipped quietly.
            if (level == 0) TESS_LOG(2, kShadowMapSource, "rtLevel0") << "Error: a variance slice cannot be drawn into";
            return;
        }
        // Tells the shader which slice to read, while the target view fixes which one is written.
        if (slice) slice->SetUInt(face);
        Push(&target, 1, nullptr);
        SetViewport(levelSize(level), std::max(h >> level, 1u));
        m_effect->DrawFullScreen(technique);
        Pop();
    };
    // The view of one level of an array, its slices as a 2D array.
    auto read = [&](D3D11::TextureArray* array, uint32_t level) {
        if (!source) return;
        // A view of one level lets the shader read it while numbering slices as usual; with a
        // single level the plain array view is enough.
        if (levels > 1) source->SetShaderResourceView(array ? array->GetLevelArrayShaderView(level) : nullptr);
        else source->SetTextureArray(array);
    };
    if (mapSize) mapSize->SetUInt(w);
    if (depths) depths->SetTextureArray(cube);
    for (uint32_t face = 0; face < 6; ++face) draw(variance, 0, face, "GenerateVariancePointShadowMap");
    // The cube may go back to the cache right after this function, so it does not stay bound.
    if (depths) depths->SetTextureArray(nullptr);

    // Blurred slice by slice: X into the temporary array, Y back.
    const bool blur = source && HasTechnique("BlurVariancePointShadowMapX") && HasTechnique("BlurVariancePointShadowMapY");
    // Needed for the blur and also for building smaller levels without one, as those are drawn
    // here first.
    D3D11::TextureArray* temporary = blur || levels > 1 ? borrow() : nullptr;
    auto blurLevel = [&](uint32_t level) {
        if (!blur || !temporary) return;
        for (uint32_t face = 0; face < 6; ++face) {
            // The source is set again for each face, because the two draws swap the roles of the
            // arrays.
            read(variance, level);
            draw(temporary, level, face, "BlurVariancePointShadowMapX");
            read(temporary, level);
            draw(variance, level, face, "BlurVariancePointShadowMapY");
        }
        // Clears the input so that the next step can write to either array.
        read(nullptr, level);
    };
    blurLevel(0);
    if (temporary && levels > 1 && source && HasTechnique("DownsampleVariancePointShadowMap")) {
        GpuMarker levelsMarker("DownsampleVariancePointShadowMapLevels");
        Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        for (uint32_t j = 1; j < levels; ++j) {
            // Made beside the array from the level above and copied in (an
            // array is never read and drawn into at once), then blurred at
            // its own size.
            if (mapSize) mapSize->SetUInt(levelSize(j - 1));
            read(variance, j - 1);
            for (uint32_t face = 0; face < 6; ++face) draw(temporary, j, face, "DownsampleVariancePointShadowMap");
            read(nullptr, j - 1);
            if (gpu)
                for (uint32_t face = 0; face < 6; ++face) {
                    // Subresources run through the mip levels of one slice before the next slice:
                    // with 5 levels, face 2 at level 1 is 2 * 5 + 1 = 11.
                    const uint32_t subresource = face * levels + j;
                    gpu->CopySubresourceRegion(variance->GetTexture(), subresource, 0, 0, 0, temporary->GetTexture(),
                                               subresource, nullptr);
                }
            // The shader needs the size of the level it reads. For a map of 256 and j = 1, that is
            // 256 while downsampling and 128 for the blur.
            if (mapSize) mapSize->SetUInt(levelSize(j));
            blurLevel(j);
        }
    }
    GiveBack(temporary);
    // The parameter ends up on the finished array, not on a single level or the temporary just
    // given back.
    if (source) source->SetTextureArray(variance);
    return variance;
}

} // namespace Tessarine::Fwd
