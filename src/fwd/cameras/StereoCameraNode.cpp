/*
 * PrepareFrame turns the camera into two eye views before the scene is drawn, and
 * ResolveRenderLayer later composes the drawn pair into the layer's output. The second step takes
 * its sizes from the view state stored with the layer, not from the camera. The composition effect
 * and quad are shared through file-level pointers, with one reference per camera.
 */
#include "fwd/cameras/StereoCameraNode.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/cameras/CameraCompositionPass.h"
#include "fwd/cameras/EyePairViews.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_stereoCameraNodeListed =
        Scenegraph::ListParameterTable("StereoCameraNode", kStereoCameraNodeParameters);

} // namespace

namespace {

using PostEffectPasses::SetFloat2;

const char* const kStereoEffectName = "StereoCameraShader.fx";
// This is 1 / 2.2, used as GAMMAPOWER while a gamma conversion is pending. Otherwise the power is
// 1, which changes nothing.
constexpr float kGammaPower = 0.45454544f;

BaseShader* g_stereoEffect = nullptr;
BaseGeometry* g_stereoQuad = nullptr;

// An effect without the semantic is skipped, so an override shader need not declare every input.
void SetFloat4(BaseShader* effect, const char* semantic, float r, float g, float b, float a)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) {
        const float v[4] = {r, g, b, a};
        p->SetFloat4(v);
    }
}

} // namespace

StereoCameraNode::StereoCameraNode()
{
    Scenegraph::NameParameters(*this, kStereoCameraNodeParameters);
    m_defaultShader = TakeClassEffect(g_stereoEffect, kStereoEffectName);
    if (D3D11::RenderDevice::GetGpuDevice())
        m_quad = TakeShared(g_stereoQuad, [] { return CreateQuadGeometry(false, false, false); });
}

StereoCameraNode::~StereoCameraNode()
{
    ReleaseShared(m_defaultShader, g_stereoEffect);
    ReleaseShared(m_quad, g_stereoQuad);
}

uint32_t StereoCameraNode::GetTypeId() const { return kTypeId; }

void StereoCameraNode::DrawInViewport(Scenegraph::RenderContext* context) { m_eyePairDrawing.Draw(*this, context); }

// Eye 0 is the left one. The distance runs from the camera to each eye: 0.1 gives +0.1 for the
// left and -0.1 for the right, which puts the eyes 0.2 apart.
Core::Vector3 StereoCameraNode::EyeShift(int32_t eye, float distance)
{
    return Core::Vector3(eye == 0 ? distance : -distance, 0.0f, 0.0f);
}

void StereoCameraNode::PrepareFrame(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    uint32_t width = context->m_frameWidth, height = context->m_frameHeight;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) {
        const Platform::Gpu::Viewport& viewport = device->GetViewport();
        // Width and height fall back to the device's viewport separately, each only when the frame
        // gives 0 for it.
        if (!width) width = uint32_t(viewport.Width);
        if (!height) height = uint32_t(viewport.Height);
    }
    const float d = m_interocularDistance.GetValue();
    EyeView eyes[2];
    for (int32_t i = 0; i < 2; ++i) {
        const Core::Vector3 p = EyeShift(i, d);
        eyes[i].m_offset.SetIdentity();
        eyes[i].m_offset.m[3][0] = p.x;
        eyes[i].m_offset.m[3][1] = p.y;
        eyes[i].m_offset.m[3][2] = p.z;
        // The offset is a pure translation, so its inverse is the same shift negated. The two must
        // be changed together; a rotation added to one would make this shortcut wrong.
        eyes[i].m_inverseOffset.SetIdentity();
        eyes[i].m_inverseOffset.m[3][0] = -p.x;
        eyes[i].m_inverseOffset.m[3][1] = -p.y;
        eyes[i].m_inverseOffset.m[3][2] = -p.z;
        // Both eyes take the camera's own projection and position. They differ only in their
        // offset matrices, so the views are parallel.
        eyes[i].m_projection = m_projection;
        eyes[i].m_previousProjection = m_previousProjection;
        eyes[i].m_position = context->m_cameraPosition;
    }
    SetEyePairViews(context->m_sourceViewState, eyes, float(width), float(height), GetNearPlane(), GetFarPlane(),
                    width, height);
}

void StereoCameraNode::ResolveRenderLayer(Scenegraph::RenderContext* sceneContext,
                                          Scenegraph::BaseRenderManager* manager)
{
    BaseShader* effect = m_shaderOverride ? m_shaderOverride : m_defaultShader;
    RenderLayer* layer = sceneContext ? CameraCompositionPass::FindLayer(sceneContext, manager) : nullptr;
    if (!effect || !layer) return;
    // The views the layer was drawn with.
    const MultiViewState& views = layer->m_viewState;
    // Here w and h are the size of the first eye's viewport, while W and H are the size of a whole
    // view cell. The check below also keeps zero out of the divisions by W and H.
    const float w = views.m_viewports[0].m_width, h = views.m_viewports[0].m_height;
    const float W = float(views.m_viewWidth), H = float(views.m_viewHeight);
    // A layer that was not drawn as a pair of eyes is left as it is.
    if (views.m_viewCount != 2 || !(W > 0.0f) || !(H > 0.0f)) return;

    CameraCompositionPass pass;
    // Once Begin has succeeded, the code must run through to End, so the checks that can return
    // stand before it.
    if (!pass.Begin(sceneContext, manager)) return;
    const bool convert = CameraCompositionPass::IsGammaPending(manager);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GAMMAPOWER")) p->SetFloat(convert ? kGammaPower : 1.0f);
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTTARGET");
    if (input) input->SetTexture(pass.GetSource()->GetTexture());
    const float outputWidth = float(pass.GetDestination()->GetWidth());
    const float outputHeight = float(pass.GetDestination()->GetHeight());

    switch (m_outputMode) {
    case SideBySide: {
        // The source is two cells wide, hence 2 * W. With w = W = 1920 the scale is 0.5, the eyes
        // start at u = 0 and 0.5, and they are drawn at x = 0 and 1920. With w = 1440 the scale
        // and the second offset are both 0.375.
        const float scaleX = w / (2.0f * W), scaleY = h / H;
        SetFloat2(effect, "INUVSCALE", scaleX, scaleY);
        for (int32_t i = 0; i < 2; ++i) {
            SetFloat2(effect, "INUVOFFSET", float(i) * scaleX, 0.0f);
            pass.Draw(effect, m_quad, "CopyTarget", float(i) * W, 0.0f, W, H);
        }
        break;
    }
    case ViewLeft:
    case ViewRight:
        // One half of the source is stretched over the whole output: u from 0 to 0.5 for the left
        // eye, from 0.5 to 1 for the right.
        SetFloat2(effect, "INUVSCALE", 0.5f, 1.0f);
        SetFloat2(effect, "INUVOFFSET", m_outputMode == ViewRight ? 0.5f : 0.0f, 0.0f);
        pass.Draw(effect, m_quad, "CopyTarget", 0.0f, 0.0f, outputWidth, outputHeight);
        break;
    case Anaglyph:
        // A single draw handles both eyes here, so the offset is 0.5 regardless of eye. The
        // colours split the channels: red for the left, green and blue for the right.
        SetFloat2(effect, "INUVSCALE", 0.5f, 1.0f);
        SetFloat2(effect, "INUVOFFSET", 0.5f, 0.0f);
        SetFloat4(effect, "LEFTCOLOUR", 1.0f, 0.0f, 0.0f, 1.0f);
        SetFloat4(effect, "RIGHTCOLOUR", 0.0f, 1.0f, 1.0f, 1.0f);
        pass.Draw(effect, m_quad, "OutputAnaglyphStereo", 0.0f, 0.0f, outputWidth, outputHeight);
        break;
    case Checkerboard:
        SetFloat2(effect, "INUVSCALE", 0.5f, 1.0f);
        SetFloat2(effect, "INUVOFFSET", 0.5f, 0.0f);
        pass.Draw(effect, m_quad, "OutputCheckerboard", 0.0f, 0.0f, outputWidth, outputHeight);
        break;
    default: break; // the layer's output becomes the cleared target
    }
    // The source goes back to the cache: it must not stay bound.
    if (input) input->SetTexture(nullptr);
    pass.End();
    // The flag is cleared only after the converted image has been drawn; left set, it would still
    // report a conversion as due.
    if (convert) CameraCompositionPass::ClearGammaPending(manager);
}

} // namespace Tessarine::Fwd
