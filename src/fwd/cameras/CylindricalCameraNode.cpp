/*
 * Renders the surroundings as a row of four square tiles and converts that row into one image.
 * PrepareFrame fills the context's multi-view block before the scene is drawn; ResolveRenderLayer
 * later runs the effect over the layer's composition buffer and swaps in the result. The two share
 * no per-frame state of their own, only the layer's image and the camera's settings. The effect
 * comes from a slot that all cameras of this type share unless an override is set.
 */
#include "fwd/cameras/CylindricalCameraNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/CubeFaceResolve.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kCylindricalEffectName = "CylinderCameraShader.fx";
constexpr float kHalfPi = 1.5707963267948966f;

BaseShader* g_cylinderEffect = nullptr;

void CylindricalSetUInt(BaseShader& effect, const char* semantic, uint32_t value)
{
    // A parameter the effect does not declare is skipped, so a replacement effect may leave out
    // the flip switches.
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic(semantic)) p->SetUInt(value);
}

} // namespace

CylindricalCameraNode::CylindricalCameraNode() : m_effect(g_cylinderEffect, kCylindricalEffectName) {}

CylindricalCameraNode::~CylindricalCameraNode() = default;

int32_t CylindricalCameraNode::GetResolution() const
{
    // The row is four tiles wide, so the limits give a width between 4 and 8192 pixels; a setting
    // of 0 becomes 1.
    return std::clamp(m_cubeFaceResolution, kMinimumResolution, kMaximumResolution);
}

void CylindricalCameraNode::PrepareFrame(Scenegraph::RenderContext* context)
{
    auto* c = static_cast<RenderContext*>(context);
    if (!c) return;
    MultiViewState& views = c->m_sourceViewState;
    const int32_t res = GetResolution();
    views.m_viewCount = kViewCount;
    views.m_cullingInflate = 1;
    const Core::Vector3 eye = c->m_cameraPosition;
    for (int32_t i = 0; i < kViewCount; ++i) {
        Core::Matrix44 rotation;
        // View i is turned by i quarter turns about the vertical axis. Only this rotation goes
        // into the view transforms; all four views share the context's camera position as their
        // eye.
        rotation.SetRotationY(float(i) * kHalfPi);
        views.m_inverseViewTransforms[i] = rotation;
        views.m_viewTransforms[i].SetInverse(rotation, false, nullptr);
        views.m_projections[i] = m_projection;
        views.m_fourthTransforms[i] = m_previousProjection;
        // The rotations are the same in every frame, so the current one also serves as the
        // previous one. Only the projection has a separate earlier value.
        views.m_previousViewTransforms[i] = views.m_viewTransforms[i];
        views.m_viewProjections[i] = views.m_viewTransforms[i] * m_projection;
        // Tiles lie side by side from the left: at a resolution of 1024 they start at x = 0, 1024,
        // 2048 and 3072.
        views.m_viewports[i] = MultiViewState::Viewport{float(i * res), 0.0f, float(res), float(res), 0.0f, 1.0f};
        views.m_eyePositions[i][0] = eye.x;
        views.m_eyePositions[i][1] = eye.y;
        views.m_eyePositions[i][2] = eye.z;
        views.m_eyePositions[i][3] = 1.0f;
        views.m_eyeIndices[i] = 0;
        // The pipeline rebuilds positions from depth with these.
        views.m_nearPlanes[i] = GetNearPlane();
        views.m_farPlanes[i] = GetFarPlane();
    }
    // This is the size of one tile, not of the whole row.
    views.m_viewWidth = views.m_viewHeight = uint32_t(res);
}

void CylindricalCameraNode::ResolveRenderLayer(Scenegraph::RenderContext* sceneContext,
                                               Scenegraph::BaseRenderManager* manager)
{
    BaseShader* effect = GetEffect();
    RenderLayer* layer = CubeFaces::ResolvedLayer(sceneContext, manager);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!effect || !layer || !layer->GetCompositionBuffer() || !device) return;
    D3D11::RenderTarget* input = layer->GetCompositionBuffer();
    // Any non-zero setting is passed to the effect as exactly 1.
    CylindricalSetUInt(*effect, "INVERTX", m_invertX ? 1u : 0u);
    CylindricalSetUInt(*effect, "INVERTY", m_invertY ? 1u : 0u);
    // The layer's multisampled output is resolved by now.
    effect->SetTexture("INPUTTARGET", input->GetTexture());

    // The output takes its size from the viewport current at this point, so it must be read before
    // the pass sets its own. Fractions of a pixel are cut off.
    const uint32_t width = uint32_t(device->GetViewport().Width), height = uint32_t(device->GetViewport().Height);
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    D3D11::RenderTarget* output =
        cache && width > 0 && height > 0 ? cache->GetRenderTarget(int32_t(width), int32_t(height), input->GetFormat(), 1)
                                         : nullptr;
    // When no target can be had, the layer simply keeps the unconverted row as its output.
    if (output) {
        // Left transparent, never stale, when there is nothing to draw.
        output->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        if (effect->GetTechnique("ConvertToCylindrical")) {
            device->PushRenderTargets(&output, 1, nullptr, false);
            Platform::Gpu::Viewport viewport{};
            viewport.Width = float(width);
            viewport.Height = float(height);
            viewport.MaxDepth = 1.0f;
            device->GetRenderTargetStack().SetViewport(viewport);
            effect->DrawFullScreen("ConvertToCylindrical");
            device->PopRenderTargets();
        }
        // The input goes back to the cache only after the draw that reads it. The new output stays
        // locked, because the layer now holds it.
        cache->UnlockRenderTarget(input);
        layer->m_compositionBuffer = output;
    }
    // The effect can be shared with other cameras and outlives this call, so it must not keep
    // pointing at a target the cache may lend out again.
    effect->SetTexture("INPUTTARGET", nullptr);
}

} // namespace Tessarine::Fwd
