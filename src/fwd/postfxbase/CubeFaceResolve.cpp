/*
 * Sets up the six face views of a cube-face camera and later gathers the rendered tiles into
 * cubes. WriteViews fills the context's multi-view record before the scene is drawn. For the
 * resolve, Borrow takes the targets, BindLayerInputs exposes the layer's images, CopyFaces draws
 * each tile into a cube slice, BindCubes offers the cubes to the conversion, and HandToLayer swaps
 * the finished output into the layer. CopyFaces must use the same tile layout as WriteViews, four
 * to a row. Targets come from the device's render-target cache, and ResolveTargets returns those
 * it still holds when it is destroyed.
 */
#include "fwd/postfxbase/CubeFaceResolve.h"

#include "core/math/Matrix44.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/cameras/CubeFaceView.h"
#include "scenegraph/cameras/FishEyeCameraNode.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"

namespace Tessarine::Fwd::CubeFaces {

namespace Gpu = Platform::Gpu;

namespace {

// Null without a render device; Borrow then fails, and the other users of the cache do nothing.
D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void SetUInt(BaseShader& effect, const char* semantic, uint32_t value)
{
    // A variable the effect does not declare is skipped, so effects may leave out inputs they have
    // no use for.
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic(semantic)) p->SetUInt(value);
}

// Pushes the target alone with a viewport of its size, draws the technique
// over it and pops.
void DrawInto(BaseShader& effect, D3D11::RenderTarget* target, const char* technique, uint32_t size)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !target) return;
    device->PushRenderTargets(&target, 1, nullptr, false);
    // The braces zero the corner and the minimum depth, so only the size and the maximum depth
    // remain to be set.
    Gpu::Viewport viewport{};
    viewport.Width = viewport.Height = float(size);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    effect.DrawFullScreen(technique);
    device->PopRenderTargets();
}

bool HasTechnique(BaseShader& effect, const char* name) { return effect.GetTechnique(name) != nullptr; }

} // namespace

RenderLayer* ResolvedLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    auto* c = static_cast<RenderContext*>(context);
    auto* m = static_cast<RenderManager*>(manager);
    // The manager needs a first layer even when the context already names a current one; otherwise
    // the result is null.
    if (!c || !m || m->GetRenderLayerCount() <= 0 || !m->GetRenderLayer(0)) return nullptr;
    return c->m_currentRenderLayer ? c->m_currentRenderLayer : m->GetRenderLayer(0);
}

bool Renders360(const Scenegraph::RenderContext* context)
{
    const Scenegraph::BaseCameraNode* camera = context ? context->m_camera : nullptr;
    return camera && (camera->IsKindOf(Scenegraph::PanoramaCameraNode::kTypeId) ||
                      camera->IsKindOf(Scenegraph::FishEyeCameraNode::kTypeId));
}

void WriteViews(Scenegraph::RenderContext* context, Scenegraph::CameraNode& camera, int32_t res, int32_t eyes,
                float interocularDistance)
{
    auto* c = static_cast<RenderContext*>(context);
    if (!c) return;
    MultiViewState& views = c->m_sourceViewState;
    // One eye gives 6 views and two give 12; the record's arrays must have room for that many.
    const int32_t count = 6 * eyes;
    views.m_viewCount = count;
    views.m_cullingInflate = 1;
    views.m_cullingInflateAmount = interocularDistance;
    const Core::Vector3 eye = c->m_cameraPosition;
    for (int32_t e = 0; e < eyes; ++e)
        for (int32_t f = 0; f < 6; ++f) {
            // Eye 1, face 2 is view 8: column 8 % 4 = 0, row 8 / 4 = 2, so with res 512 its
            // viewport starts at (0, 1024).
            const int32_t n = 6 * e + f;
            views.m_viewTransforms[n] = Scenegraph::CubeFaceView(f);
            views.m_inverseViewTransforms[n].SetInverse(views.m_viewTransforms[n], false, nullptr);
            views.m_projections[n] = camera.m_projection;
            views.m_fourthTransforms[n] = camera.m_previousProjection;
            // The face view depends on the face number alone, so the previous view equals the
            // current one. Camera movement does not show in these matrices; the position is stored
            // separately below.
            views.m_previousViewTransforms[n] = views.m_viewTransforms[n];
            views.m_viewProjections[n] = views.m_viewTransforms[n] * camera.m_projection;
            views.m_viewports[n] = MultiViewState::Viewport{float((n % 4) * res), float((n / 4) * res), float(res),
                                                            float(res), 0.0f, 1.0f};
            views.m_eyePositions[n][0] = eye.x;
            views.m_eyePositions[n][1] = eye.y;
            views.m_eyePositions[n][2] = eye.z;
            views.m_eyePositions[n][3] = 1.0f;
            // Both eyes get identical matrices and the same position. This index and the tile are
            // what tell their views apart.
            views.m_eyeIndices[n] = e;
            views.m_nearPlanes[n] = camera.GetNearPlane();
            views.m_farPlanes[n] = camera.GetFarPlane();
        }
    views.m_viewWidth = views.m_viewHeight = uint32_t(res);
}

ResolveTargets::~ResolveTargets()
{
    // Members already handed to the layer are null by now and are skipped, so a target the layer
    // owns is not returned to the cache here.
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache) return;
    if (m_output) cache->UnlockRenderTarget(m_output);
    if (m_outputDepth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), m_outputDepth);
    if (m_colourCube) cache->UnlockTextureArray(m_colourCube);
    if (m_depthCube) cache->UnlockTextureArray(m_depthCube);
}

bool ResolveTargets::Borrow(uint32_t width, uint32_t height, Gpu::Format colourFormat, int32_t res, bool withDepth)
{
    D3D11::RenderTargetCache* cache = Cache();
    // One call per object: the members are overwritten without giving back what they held. Only a
    // missing output makes the result false; the depth stencil and the cubes may be null after
    // success, and the later steps test for them.
    if (!cache || width == 0 || height == 0 || res <= 0) return false;
    m_output = cache->GetRenderTarget(int32_t(width), int32_t(height), colourFormat, 1);
    if (!m_output) return false;
    // Whatever the conversion leaves undrawn is transparent, never what the
    // target held when it was last lent.
    m_output->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    if (withDepth) {
        m_outputDepth = cache->GetDepthStencil(int32_t(width), int32_t(height), Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        // Depth 1 is the far end of the viewport's 0 to 1 range, so pixels the conversion leaves
        // undrawn count as farthest.
        if (m_outputDepth) m_outputDepth->Clear(1.0f);
        m_depthCube = cache->GetTextureArray(res, res, 6, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, false, 1, false,
                                             0, Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET);
    }
    m_colourCube = cache->GetTextureArray(res, res, 6, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                          false, 1, false, 0, Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET);
    return true;
}

void BindLayerInputs(BaseShader& effect, RenderLayer& layer, RenderContext& context, bool withDepth)
{
    D3D11::RenderTarget* colour = layer.GetCompositionBuffer();
    D3D11::Texture* colourTexture = colour ? colour->GetTexture() : nullptr;
    const uint32_t colourSamples = colour ? colour->GetSampleCount() : 1u;
    // At most one of the two variables receives the texture, chosen by sample count, and the other
    // is set to null so that nothing from an earlier bind remains. A layer without a composition
    // buffer binds null to both and reports one sample.
    effect.SetTexture("INPUTTARGET", colourSamples > 1 ? nullptr : colourTexture);
    effect.SetMultisampleTexture("INPUTTARGETMS", colourSamples > 1 ? colourTexture : nullptr);
    SetUInt(effect, "INPUTSAMPLES", colourSamples);
    // Without depth the same path runs with null, which clears both depth variables and sets their
    // sample count to 1.
    D3D11::DepthStencil* depth = withDepth ? layer.GetDepthStencil(&context) : nullptr;
    D3D11::Texture* depthTexture = depth ? depth->GetTexture() : nullptr;
    const uint32_t depthSamples = depth ? depth->GetSampleCount() : 1u;
    effect.SetTexture("INPUTDEPTHTARGET", depthSamples > 1 ? nullptr : depthTexture);
    effect.SetMultisampleTexture("INPUTDEPTHTARGETMS", depthSamples > 1 ? depthTexture : nullptr);
    SetUInt(effect, "INPUTDEPTHSAMPLES", depthSamples);
}

void UnbindLayerInputs(BaseShader& effect)
{
    // Releases the layer's images from the shader inputs, since Direct3D 11 does not let a
    // resource be read and written at the same time. The sample counts keep their last values.
    effect.SetTexture("INPUTTARGET", nullptr);
    effect.SetMultisampleTexture("INPUTTARGETMS", nullptr);
    effect.SetTexture("INPUTDEPTHTARGET", nullptr);
    effect.SetMultisampleTexture("INPUTDEPTHTARGETMS", nullptr);
}

bool ResolveTargets::CopyFaces(BaseShader& effect, int32_t res, int32_t eye)
{
    if (!m_colourCube || !HasTechnique(effect, "CopyTargetToFace")) return false;
    // Depth is optional: without a depth cube or its technique the colour faces are still copied
    // and the result is true.
    const bool copyDepth = m_depthCube && HasTechnique(effect, "CopyDepthTargetToFace");
    for (int32_t f = 0; f < 6; ++f) {
        // The cubes have six slices, not six per eye, so each call overwrites the last eye's
        // faces; convert one eye before copying the next. Eye 1, face 3 is view 9, which with res
        // 256 is read from offset (256, 512) into slice 3.
        const int32_t n = 6 * eye + f;
        SetUInt(effect, "FACEOFFSETX", uint32_t((n % 4) * res));
        SetUInt(effect, "FACEOFFSETY", uint32_t((n / 4) * res));
        DrawInto(effect, m_colourCube->GetSliceRenderTarget(uint32_t(f)), "CopyTargetToFace", uint32_t(res));
        if (copyDepth)
            DrawInto(effect, m_depthCube->GetSliceRenderTarget(uint32_t(f)), "CopyDepthTargetToFace", uint32_t(res));
    }
    return true;
}

void ResolveTargets::BindCubes(BaseShader& effect, bool bind) const
{
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("SOURCECUBEMAP"))
        p->SetTextureArray(bind ? m_colourCube : nullptr);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("SOURCEDEPTHCUBEMAP"))
        p->SetTextureArray(bind ? m_depthCube : nullptr);
    // Tells the shader whether the depth cube is there, so it need not sample an unbound one;
    // unbinding sets it to 0 as well.
    SetUInt(effect, "HASSOURCEDEPTH", bind && m_depthCube ? 1u : 0u);
}

void ResolveTargets::HandToLayer(RenderLayer& layer)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !m_output) return;
    // The replaced buffer goes back to the cache before its pointer is overwritten. Clearing
    // m_output afterwards passes ownership to the layer, so the destructor does not return the
    // same target a second time.
    if (layer.m_compositionBuffer) cache->UnlockRenderTarget(layer.m_compositionBuffer);
    layer.m_compositionBuffer = m_output;
    m_output = nullptr;
    // When the layer holds no depth stencil of its own, the borrowed one stays here and goes back
    // with this object.
    if (m_outputDepth && layer.m_depthStencil) {
        cache->UnlockCacheEntry(cache->GetDepthStencilList(), layer.m_depthStencil);
        layer.m_depthStencil = m_outputDepth;
        m_outputDepth = nullptr;
    }
}

} // namespace Tessarine::Fwd::CubeFaces
