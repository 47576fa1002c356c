/*
 * Turns a scene rendered through cube faces into one panoramic image. PrepareFrame writes the cube
 * views before the scene is drawn; ResolveRenderLayer then sets the effect's parameters, picks a
 * technique by projection mode, and for each eye copies the faces into cubes and draws the
 * conversion into that eye's part of a borrowed output, which is finally handed to the layer. Both
 * steps must use the same face resolution and eye count, so both go through GetResolution and
 * GetEyeCount.
 */
#include "fwd/cameras/PanoramaCameraNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/CubeFaceResolve.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kPanoramaEffectName = "EquirectangularShader.fx";
constexpr double kPanoramaDegreesToRadians = 0.017453292519943295;
// The zoom scale of the warped fisheye stays finite: zoom is kept this far
// above -1.
constexpr float kZoomFloor = -0.99f;
constexpr int32_t kEditorObject = 47;

BaseShader* g_equirectangularEffect = nullptr;

// A semantic the effect does not declare is skipped, so an override effect need not have them all.
void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic(semantic)) p->SetFloat(value);
}

void SetUInt(BaseShader& effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic(semantic)) p->SetUInt(value);
}

} // namespace

// Indexed by m_projectionMode, so the order matters: mode 5 is CubeTo180Warped, and 6 and 7 are
// the modes that draw a mesh.
const char* const PanoramaCameraNode::kTechniques[kModeCount] = {
    "CubeToPanorama", "CubeTo180",       "CubeToCube61", "CubeToCube32",
    "CubeToCube23",   "CubeTo180Warped", "CubeToMesh",   "CubeToMeshUV"};

PanoramaCameraNode::PanoramaCameraNode()
    : m_cameraObject("Camera Object", 1), m_meshGeometry(new BaseGeometry()),
      m_effect(g_equirectangularEffect, kPanoramaEffectName)
{
}

PanoramaCameraNode::~PanoramaCameraNode()
{
    if (m_meshGeometry) m_meshGeometry->Release();
    if (m_editorRenderer) m_editorRenderer->Release();
}

int32_t PanoramaCameraNode::GetResolution() const
{
    return std::clamp(m_cubeFaceResolution, kMinimumResolution, kMaximumResolution);
}

float PanoramaCameraNode::GetWarpAngle() const
{
    const Scenegraph::Envelope& mask = m_vr180MaskAngle;
    // Half the mask angle in radians over a quarter turn, which comes to degrees / 180: a mask of
    // 180 gives 1, one of 90 gives 0.5.
    return float(double(mask.GetValue()) * 0.5 * kPanoramaDegreesToRadians / 1.5707963267948966);
}

// A zoom of 0 gives 1 and a zoom of 1 gives 0.5; at -1 or lower the floor holds the scale at about
// 1 / 0.01 = 100. NaN counts as 0.
float PanoramaCameraNode::GetZoomScale() const
{
    const float zoom = m_vr180Zoom.GetValue();
    // NaN and values at or below -1 would give an infinite or negative scale.
    return 1.0f / (std::max(std::isnan(zoom) ? 0.0f : zoom, kZoomFloor) + 1.0f);
}

int32_t PanoramaCameraNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_cameraObject);
    // The 1 stands for the input pushed above; the count has to match what was added to the list.
    return 1 + Scenegraph::PanoramaCameraNode::GetNodeInputs(out);
}

void PanoramaCameraNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context) return;
    if (!m_editorRenderer) m_editorRenderer = new EditorObjectRenderer();
    if (!m_editorRenderer || context->m_camera == this) return;
    m_editorRenderer->DrawPart(context, m_worldMatrix, kEditorObject, false, 1);
}

void PanoramaCameraNode::PrepareFrame(Scenegraph::RenderContext* context)
{
    CubeFaces::WriteViews(context, *this, GetResolution(), GetEyeCount(), m_interocularDistance.GetValue());
}

void PanoramaCameraNode::ResolveRenderLayer(Scenegraph::RenderContext* sceneContext,
                                            Scenegraph::BaseRenderManager* manager)
{
    BaseShader* effect = GetEffect();
    RenderLayer* layer = CubeFaces::ResolvedLayer(sceneContext, manager);
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!effect || !layer || !layer->GetCompositionBuffer() || !layer->GetDepthStencil(context)) return;
    GpuMarker marker("Resolve360");
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;

    SetFloat(*effect, "VR180WARPANGLE", GetWarpAngle());
    SetFloat(*effect, "VR180WARPAMOUNT", m_vr180WarpAmount.GetValue());
    SetFloat(*effect, "VR180ZOOM", GetZoomScale());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MESHUVSCALE")) {
        const float scale[2] = {m_meshUScale.GetValue(), m_meshVScale.GetValue()};
        p->SetFloat2(scale);
    }
    SetUInt(*effect, "INVERTX", m_invertX ? 1u : 0u);
    SetUInt(*effect, "INVERTY", m_invertY ? 1u : 0u);
    CubeFaces::BindLayerInputs(*effect, *layer, *context, true);

    const uint32_t width = layer->GetWidth(context), height = layer->GetHeight(context);
    const int32_t res = GetResolution(), eyes = GetEyeCount();
    // The range test keeps a mode outside 0 to 7 from reading past the table; such a mode has no
    // technique and draws nothing.
    const char* technique =
        m_projectionMode >= 0 && m_projectionMode < kModeCount ? kTechniques[m_projectionMode] : nullptr;
    uint32_t triangles = 0;
    if (m_projectionMode == 6 || m_projectionMode == 7) {
        ObjectInstanceData object;
        if (m_cameraObject.GetFirstObjectInstance(object, *context, false) && object.m_triangleCount > 0) {
            effect->SetStructuredBuffer("OBJPOSITIONBUFFER", object.m_vertexBuffer);
            effect->SetStructuredBuffer("OBJINDEXNBUFFER", object.m_triangleIndexBuffer);
            effect->SetStructuredBuffer("OBJNORMALBUFFER", object.m_normalBuffer);
            effect->SetStructuredBuffer("OBJUVBUFFER", object.m_uvBuffer);
            triangles = object.m_triangleCount;
        } else {
            // Without an object that has triangles there is nothing to map the faces onto, so the
            // plain fisheye stands in. The triangle count stays 0, which selects the full-screen
            // draw below.
            technique = "CubeTo180";
        }
    }
    D3D11::ShaderTechnique* selected = technique ? effect->GetTechnique(technique) : nullptr;

    CubeFaces::ResolveTargets targets;
    // When the targets cannot be borrowed, the inputs bound above are removed and nothing is
    // handed to the layer.
    if (!targets.Borrow(width, height, layer->GetCompositionBuffer()->GetFormat(), res, true)) {
        CubeFaces::UnbindLayerInputs(*effect);
        return;
    }
    if (selected) {
        for (int32_t eye = 0; eye < eyes; ++eye) {
            if (!targets.CopyFaces(*effect, res, eye)) break;
            targets.BindCubes(*effect, true);
            D3D11::RenderTarget* output = targets.m_output;
            device->PushRenderTargets(&output, 1, targets.m_outputDepth, false);
            Platform::Gpu::Viewport viewport{};
            // For stereo at 4096 x 2048, layout 1 gives each eye 2048 x 2048 with eye 1 at x =
            // 2048; other values give 4096 x 1024 with eye 1 at y = 1024. A single eye fills the
            // image either way.
            if (m_stereoLayout == 1) {
                viewport.TopLeftX = float(width / uint32_t(eyes) * uint32_t(eye));
                viewport.Width = float(width / uint32_t(eyes));
                viewport.Height = float(height);
            } else {
                viewport.TopLeftY = float(height / uint32_t(eyes) * uint32_t(eye));
                viewport.Width = float(width);
                viewport.Height = float(height / uint32_t(eyes));
            }
            viewport.MaxDepth = 1.0f;
            device->GetRenderTargetStack().SetViewport(viewport);
            if (triangles > 0) {
                m_meshGeometry->m_primitiveCount = triangles;
                // Three vertices for each triangle, none shared: 12 triangles draw 36 vertices.
                m_meshGeometry->m_vertexCount = 3 * triangles;
                if (effect->SetTechnique(selected)) m_meshGeometry->Render(context, effect);
            } else {
                effect->DrawFullScreen(technique);
            }
            device->PopRenderTargets();
            // The cubes are unbound before the next eye's faces are copied into them, as Direct3D
            // 11 does not let a resource be shader input and output at once.
            targets.BindCubes(*effect, false);
        }
    }
    CubeFaces::UnbindLayerInputs(*effect);
    targets.HandToLayer(*layer);
}

} // namespace Tessarine::Fwd
