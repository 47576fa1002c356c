/*
 * Places two eyes from the headset's poses, renders them side by side and stretches them back when
 * they were drawn small. SetWorldTransform keeps the node's own matrix as the rig, and
 * SetAspectRatio builds both eye matrices from it. PrepareFrame calls SetAspectRatio again, picks
 * the eye size and writes the view block; after drawing, ResolveRenderLayer reads the sizes back
 * from the layer. Update has to run before PrepareFrame in each frame, because it saves the eye
 * projections that PrepareFrame overwrites.
 */
#include "fwd/cameras/HMDCameraNode.h"

#include "core/math/MatrixFunctions.h"
#include "core/renderer/BaseHMD.h"
#include "core/system/NotAvailableNotice.h"
#include "d3d11/BaseHMD.h"
#include "d3d11/GPUTimer.h"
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

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_hMDCameraNodeListed =
        Scenegraph::ListParameterTable("HMDCameraNode", kHMDCameraNodeParameters);

} // namespace

namespace {

using PostEffectPasses::SetFloat2;

const char* const kHMDEffectName = "HMDCameraShader.fx";
constexpr float kFrameAspect = 1.33f;
constexpr float kRecentreTime = 0.2f;

BaseShader* g_headsetEffect = nullptr;
BaseGeometry* g_headsetQuad = nullptr;

// The device keeps its resolution percentage without an accessor of its
// own; a derived class may name the member.
struct ResolutionPercentageOf : Core::BaseRenderDevice {
    // Naming the member through the derived class gives a pointer to a member of the base, so it
    // can be applied to a plain BaseRenderDevice without a cast.
    static int32_t Read(const Core::BaseRenderDevice& device)
    {
        return device.*(&ResolutionPercentageOf::m_reserved2);
    }
};

} // namespace

HMDCameraNode::HMDCameraNode()
{
    Scenegraph::NameParameters(*this, kHMDCameraNodeParameters);
    // Update copies m_eyeProjections to the previous set, and on a first frame that happens before
    // PrepareFrame has filled them, so they need a defined value.
    for (Core::Matrix44* m : {&m_eyeViews[0], &m_eyeViews[1], &m_eyeWorlds[0], &m_eyeWorlds[1],
                              &m_eyeProjections[0], &m_eyeProjections[1], &m_previousEyeProjections[0],
                              &m_previousEyeProjections[1], &m_rig, &m_inverseRig})
        m->SetIdentity();
    m_defaultShader = TakeClassEffect(g_headsetEffect, kHMDEffectName);
    // The quad needs a GPU device; without one m_quad stays null.
    if (D3D11::RenderDevice::GetGpuDevice())
        m_quad = TakeShared(g_headsetQuad, [] { return CreateQuadGeometry(false, false, false); });
}

HMDCameraNode::~HMDCameraNode()
{
    ReleaseShared(m_defaultShader, g_headsetEffect);
    ReleaseShared(m_quad, g_headsetQuad);
}

uint32_t HMDCameraNode::GetTypeId() const { return kTypeId; }

void HMDCameraNode::DrawInViewport(Scenegraph::RenderContext* context) { m_eyePairDrawing.Draw(*this, context); }

Core::BaseHMD* HMDCameraNode::GetHeadset() const
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetHMD() : nullptr;
}

double HMDCameraNode::GetMeanFrameRate() const
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetAverageFrameRate() : 0.0;
}

int32_t HMDCameraNode::GetResolutionPercentage() const
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? ResolutionPercentageOf::Read(*device) : 100;
}

float HMDCameraNode::StepDynamicScale(float scale, double frameRate, float timeStep, float minimum, float maximum)
{
    // A scale of 0.8 at 80 frames a second (12.5 ms) falls to 0.72, and at 120 (about 8.3 ms) it
    // rises to 0.84. Between 9 and 10 ms it holds, which keeps it from swinging every frame. A
    // rate of 0, as GetMeanFrameRate gives without a device, is raised to 0.00001 to avoid
    // dividing by zero and counts as slow.
    if (timeStep != 0.0f) {
        const double frameMs = 1000.0 / std::max(frameRate, 0.00001);
        if (frameMs > kSlowFrameMs)
            scale *= 0.9f;
        else if (frameMs < kFastFrameMs)
            scale *= 1.05f;
    }
    // Only one branch runs, so with a minimum of 0.8 and a maximum of 0.5 a scale of 0.6 becomes
    // 0.8 and is not lowered again.
    if (scale < minimum)
        scale = minimum;
    else if (scale > maximum)
        scale = maximum;
    return std::clamp(scale, kMinScale, 1.0f);
}

void HMDCameraNode::BaseEyeSize(uint32_t recommendedWidth, uint32_t recommendedHeight, int32_t percentage,
                                uint32_t& width, uint32_t& height)
{
    // The percentage divides, so a larger one gives smaller eyes: 1332 x 1586 at 150 gives 888 x
    // 1057, fractions dropped. The products are formed in 64 bits so that a large recommended size
    // cannot overflow.
    const uint64_t divisor = percentage > 0 ? uint64_t(percentage) : 100u;
    width = uint32_t(uint64_t(recommendedWidth) * 100u / divisor);
    height = uint32_t(uint64_t(recommendedHeight) * 100u / divisor);
}

Core::Matrix44 HMDCameraNode::RecentredEyePose(Core::BaseHMD& headset, int32_t eye) const
{
    Core::Matrix44 pose = headset.GetEyeMatrix(eye);
    float centre[3] = {0, 0, 0};
    headset.GetAverageHeadPosition(centre[0], centre[1], centre[2]);
    const int32_t flags[3] = {m_recentreX, m_recentreY, m_recentreZ};
    // Row 3 of the pose holds its translation. Only flagged axes lose the average head position;
    // the others keep the tracked value, and the rotation is untouched.
    for (int axis = 0; axis < 3; ++axis)
        if (flags[axis]) pose.m[3][axis] -= centre[axis];
    return pose;
}

void HMDCameraNode::SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent)
{
    CameraNode::SetWorldTransform(context, parent);
    // The rig has to be saved before m_worldMatrix is replaced by the left eye's matrix below.
    // SetAspectRatio builds on m_rig for the same reason: starting from m_worldMatrix would apply
    // the head pose twice.
    m_rig = m_worldMatrix;
    m_inverseRig = Core::MatrixInverse(nullptr, m_rig);
    if (Core::BaseHMD* headset = GetHeadset())
        m_eyeWorlds[0] = RecentredEyePose(*headset, 0) * m_rig;
    else
        m_eyeWorlds[0] = m_rig;
    m_worldMatrix = m_eyeWorlds[0];
}

void HMDCameraNode::SetAspectRatio(float aspectRatio)
{
    CameraNode::SetAspectRatio(aspectRatio);
    if (Core::BaseHMD* headset = GetHeadset()) {
        for (int32_t eye = 0; eye < 2; ++eye) {
            // Matrices act on row vectors, so the eye's pose applies first and the rig then
            // carries it into the world.
            m_eyeWorlds[eye] = RecentredEyePose(*headset, eye) * m_rig;
            m_eyeViews[eye] = Core::MatrixInverse(nullptr, m_eyeWorlds[eye]);
        }
        // The camera itself takes the left eye's view and projection, so code that knows only one
        // view sees what that eye sees.
        m_view = m_eyeViews[0];
        m_projection = headset->GetProjection(0, GetNearPlane(), GetFarPlane());
    } else {
        m_eyeWorlds[0] = m_eyeWorlds[1] = m_rig;
        // Without a headset the view from the base call stands for both eyes.
        m_eyeViews[0] = m_eyeViews[1] = m_view;
    }
    m_worldMatrix = m_eyeWorlds[0];
}

void HMDCameraNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                           Scenegraph::BaseRenderManager* manager)
{
    CameraNode::Update(parent, context, manager);
    // Must come before PrepareFrame writes this frame's projections, or both sets would be equal.
    m_previousEyeProjections[0] = m_eyeProjections[0];
    m_previousEyeProjections[1] = m_eyeProjections[1];
    Core::BaseHMD* headset = GetHeadset();
    if (!headset) Core::SayNotAvailableOnce(Core::NotAvailable::HeadsetCamera);
    if (headset && context && context->m_time < kRecentreTime) headset->ResetHeadPositionAverage();
}

void HMDCameraNode::PrepareFrame(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    // Reads the head pose again just before drawing and refreshes m_view and the eye matrices used
    // below.
    SetAspectRatio(kFrameAspect);

    Core::BaseHMD* headset = GetHeadset();
    uint32_t recommendedWidth = kDefaultEyeWidth, recommendedHeight = kDefaultEyeHeight;
    // The cast gives null both for no headset and for one that is not a D3D11::BaseHMD, so the
    // default size holds in either case.
    if (auto* output = dynamic_cast<D3D11::BaseHMD*>(headset)) {
        recommendedWidth = output->GetEyeWidth();
        recommendedHeight = output->GetEyeHeight();
    }
    uint32_t W = 0, H = 0;
    BaseEyeSize(recommendedWidth, recommendedHeight, GetResolutionPercentage(), W, H);

    float scale = std::clamp(m_resolutionScaling.GetValue(), kMinScale, 1.0f);
    // With dynamic resolution on, the "Resolution Scaling" value is ignored, and m_dynamicScale
    // carries over from frame to frame.
    if (m_useDynamicResolution) {
        m_dynamicScale = StepDynamicScale(m_dynamicScale, GetMeanFrameRate(), context->m_deltaTime,
                                          m_dynamicMinScale.GetValue(), m_dynamicMaxScale.GetValue());
        scale = m_dynamicScale;
    }
    // Only the viewports shrink; the target size passed on stays W x H, so a changing scale does
    // not change it. For 1332 x 1586 at 0.72 the viewport is 960 x 1142, rounded up.
    const float w = std::ceil(float(W) * scale), h = std::ceil(float(H) * scale);

    const Core::Matrix44 inverseView = Core::MatrixInverse(nullptr, m_view);
    EyeView eyes[2];
    for (int32_t i = 0; i < 2; ++i) {
        m_eyeProjections[i] = headset ? headset->GetProjection(i, GetNearPlane(), GetFarPlane()) : m_projection;
        // Chosen so that the camera's view times the offset gives the eye's view. With a headset
        // m_view is the left eye's view, so the left offset is the identity but for rounding.
        eyes[i].m_offset = inverseView * m_eyeViews[i];
        eyes[i].m_inverseOffset = Core::MatrixInverse(nullptr, eyes[i].m_offset);
        eyes[i].m_projection = m_eyeProjections[i];
        eyes[i].m_previousProjection = m_previousEyeProjections[i];
        eyes[i].m_position = Core::MatrixGetTranslation(m_eyeWorlds[i]);
    }
    SetEyePairViews(context->m_sourceViewState, eyes, w, h, GetNearPlane(), GetFarPlane(), W, H);
}

void HMDCameraNode::ResolveRenderLayer(Scenegraph::RenderContext* sceneContext,
                                       Scenegraph::BaseRenderManager* manager)
{
    BaseShader* effect = m_shaderOverride ? m_shaderOverride : m_defaultShader;
    RenderLayer* layer = sceneContext ? CameraCompositionPass::FindLayer(sceneContext, manager) : nullptr;
    if (!effect || !layer) return;
    // The views the layer was drawn with.
    const MultiViewState& views = layer->m_viewState;
    const float w = views.m_viewports[0].m_width, h = views.m_viewports[0].m_height;
    const float W = float(views.m_viewWidth), H = float(views.m_viewHeight);
    // A pending gamma conversion stays pending on this path, since the flag is cleared only after
    // a stretch.
    if (w >= W && h >= H) return; // full size: nothing to stretch
    // The stretch can do the gamma conversion in the same draw; the flag is then cleared below so
    // that it is not applied a second time.
    const bool convert = CameraCompositionPass::IsGammaPending(manager);
    const char* technique = convert ? "CopyTargetLinear" : "CopyTarget";
    if (!effect->GetTechnique(technique)) return;

    D3D11::GPUTimer* timer = D3D11::RenderDevice::GetInstance() ? D3D11::RenderDevice::GetInstance()->GetGPUTimer()
                                                                 : nullptr;
    if (timer) timer->BeginSection("UpsampleHMDTargets", nullptr);
    CameraCompositionPass pass;
    if (pass.Begin(sceneContext, manager)) {
        D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTTARGET");
        if (input) input->SetTexture(pass.GetSource()->GetTexture());
        // Texture coordinates span both cells, 2W across. With W = 1332 and w = 666 the horizontal
        // scale is 666 / 2664 = 0.25. The right eye was drawn directly beside the left at x = w,
        // so its offset is 0.25 too, while its output goes to x = W.
        SetFloat2(effect, "INUVSCALE", w / (2.0f * W), h / H);
        for (int32_t i = 0; i < 2; ++i) {
            SetFloat2(effect, "INUVOFFSET", float(i) * w / (2.0f * W), 0.0f);
            pass.Draw(effect, m_quad, technique, float(i) * W, 0.0f, W, H);
        }
        // The effect is shared, so the source texture is taken off it rather than left bound after
        // the pass.
        if (input) input->SetTexture(nullptr);
        pass.End();
        if (convert) CameraCompositionPass::ClearGammaPending(manager);
    }
    if (timer) timer->EndSection();
}

} // namespace Tessarine::Fwd
