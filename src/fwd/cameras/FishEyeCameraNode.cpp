/*
 * Renders a scene through six cube faces and turns them into one fisheye image. PrepareFrame
 * writes the face views before the scene is drawn; ResolveRenderLayer then copies the drawn tiles
 * into cubes, draws the fisheye from them into a borrowed target and hands the targets to the
 * layer. Both steps take the face size from GetResolution, so the resolution field must not change
 * between them or the tiles would be read from the wrong places.
 */
#include "fwd/cameras/FishEyeCameraNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/cameras/CameraCommon.h"
#include "fwd/postfxbase/CubeFaceResolve.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kFishEyeEffectName = "FishEyeCameraShader.fx";

BaseShader* g_fishEyeEffect = nullptr;

} // namespace

FishEyeCameraNode::FishEyeCameraNode() : m_effect(g_fishEyeEffect, kFishEyeEffectName) {}

FishEyeCameraNode::~FishEyeCameraNode() = default;

int32_t FishEyeCameraNode::GetResolution() const
{
    // A field of 32 gives 64 and one of 4096 gives 2048.
    return std::clamp(m_cubeFaceResolution, kMinimumResolution, kMaximumResolution);
}

float FishEyeCameraNode::GetAngleRadians() const { return float(double(m_angle.GetValue()) * kDegreesToRadians); }

void FishEyeCameraNode::PrepareFrame(Scenegraph::RenderContext* context)
{
    auto* c = static_cast<RenderContext*>(context);
    if (!c) return;
    // The record's interocular distance is left as it was.
    const float interocular = c->m_sourceViewState.m_cullingInflateAmount;
    CubeFaces::WriteViews(context, *this, GetResolution(), 1, interocular);
}

void FishEyeCameraNode::ResolveRenderLayer(Scenegraph::RenderContext* sceneContext,
                                           Scenegraph::BaseRenderManager* manager)
{
    BaseShader* effect = GetEffect();
    RenderLayer* layer = CubeFaces::ResolvedLayer(sceneContext, manager);
    auto* context = static_cast<RenderContext*>(sceneContext);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // These checks come before any input is bound, so this return has nothing to undo.
    if (!effect || !layer || !layer->GetCompositionBuffer() || !device) return;
    GpuMarker marker("ResolveFishEye");
    // Depth is optional: this one flag decides both whether it is bound as an input and whether a
    // target is borrowed for it.
    const bool withDepth = layer->GetDepthStencil(context) != nullptr;
    CubeFaces::BindLayerInputs(*effect, *layer, *context, withDepth);

    const uint32_t width = layer->GetWidth(context), height = layer->GetHeight(context);
    const int32_t res = GetResolution();
    CubeFaces::ResolveTargets targets;
    // The layer's inputs are already bound here, so a failed borrow has to unbind them before
    // leaving.
    if (!targets.Borrow(width, height, layer->GetCompositionBuffer()->GetFormat(), res, withDepth)) {
        CubeFaces::UnbindLayerInputs(*effect);
        return;
    }
    if (effect->GetTechnique("CubeToFishEye") && targets.CopyFaces(*effect, res, 0)) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("FISHEYEANGLE")) p->SetFloat(GetAngleRadians());
        targets.BindCubes(*effect, true);
        D3D11::RenderTarget* output = targets.m_output;
        device->PushRenderTargets(&output, 1, targets.m_outputDepth, false);
        // Value-initialised, so the corner and the minimum depth are 0; the maximum depth must be
        // set or the depth range would be empty.
        Platform::Gpu::Viewport viewport{};
        viewport.Width = float(width);
        viewport.Height = float(height);
        viewport.MaxDepth = 1.0f;
        device->GetRenderTargetStack().SetViewport(viewport);
        effect->DrawFullScreen("CubeToFishEye");
        device->PopRenderTargets();
        targets.BindCubes(*effect, false);
    }
    CubeFaces::UnbindLayerInputs(*effect);
    targets.HandToLayer(*layer);
}

} // namespace Tessarine::Fwd
