#include "fwdfx/raytrace/FwdViewportPathTracerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kViewportTracerGroup = "Attributes";
constexpr const char* kMaxIterations = "Max Refinement Iterations";
constexpr FXBase::PropertyChoice kLightingModes[] = {
        {0, "Bidirectional Path Trace"}, {1, "Ambient Occlusion"}, {3, "Final Gathering"}, {4, "Path Trace to Skybox"}};
constexpr FXBase::PropertyChoice kRefinementModes[] = {
        {0, "Infinite - Continuously Refine"}, {1, "Fixed Iteration Count"}, {2, "Fixed Iterations Then Reset"}};
using TracerRow = FXBase::PropertyRow<Fwd::ViewportPathTracerNode, FwdViewportPathTracerNode>;

} // namespace

FwdViewportPathTracerNode::FwdViewportPathTracerNode() : FwdBaseModifier("Viewport Path Tracer")
{
    BindSceneNode(&m_node);
    SetName("Viewport Path Tracer");
    SetColour(0x808080);
    using N = Fwd::ViewportPathTracerNode;
    using T = FwdViewportPathTracerNode;
    constexpr const char* g = kViewportTracerGroup;
    static const TracerRow kRows[] = {
            TracerRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            TracerRow{g, "Path Tracer Shader", "0"}.Keeps(&T::m_pathTracerShader).Accepts(kShaderResourceTypes),
            TracerRow{g, "Lighting Mode", "0"}.Keeps(&T::m_lightingMode).NumberedChoices(kLightingModes),
            TracerRow{g, "Num Rays Per Pixel", "2"}.Keeps(&T::m_raysPerPixel),
            TracerRow{g, "Refinement Mode", "0"}.Keeps(&T::m_refinementMode).NumberedChoices(kRefinementModes),
            TracerRow{g, kMaxIterations, "100"}.Keeps(&T::m_maxIterations),
            TracerRow{g, "Min Visible Refinement Iterations", "0"}.Keeps(&T::m_minVisibleIterations),
            TracerRow::Of(g, Fwd::kViewportPathTracerNodeParameters, &N::m_directScale),
            TracerRow::Of(g, Fwd::kViewportPathTracerNodeParameters, &N::m_indirectScale),
            TracerRow::Of(g, Fwd::kViewportPathTracerNodeParameters, &N::m_previousFrameBlend),
            TracerRow::Of(g, Fwd::kViewportPathTracerNodeParameters, &N::m_emissiveScale),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdViewportPathTracerNode::~FwdViewportPathTracerNode()
{
    BindSceneNode(nullptr);
}

void FwdViewportPathTracerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ViewportPathTracerNode& node = FXBase::ApplyTargetOf<Fwd::ViewportPathTracerNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetPathTracerShader(ShaderResource::GetShaderOf(m_pathTracerShader));
    node.GetPathTracer().m_mode = m_lightingMode;
    node.GetPathTracer().m_ambientOcclusionRays = m_raysPerPixel;
    node.m_refinementMode = m_refinementMode;
    // Negative counts are taken as none.
    node.m_maxIterations = uint32_t(std::max(m_maxIterations, 0));
    node.m_minVisibleIterations = uint32_t(std::max(m_minVisibleIterations, 0));
}

bool FwdViewportPathTracerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == kMaxIterations) {
        request.m_enabled = m_refinementMode != 0;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

void FwdViewportPathTracerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
