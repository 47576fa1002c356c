#include "fwdfx/raytrace/FwdViewportPathTracerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kViewportTracerGroup = "Attributes";

const std::vector<PropertyAnswer>& ViewportTracerAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Path Tracer Shader", 0, {}, {kShaderResourceType}},
        {"Lighting Mode",
         R::WIDGET_DROPDOWN,
         {{0, "Bidirectional Path Trace"}, {1, "Ambient Occlusion"}, {3, "Final Gathering"}, {4, "Path Trace to Skybox"}},
         {}},
        {"Refinement Mode",
         R::WIDGET_DROPDOWN,
         {{0, "Infinite - Continuously Refine"}, {1, "Fixed Iteration Count"}, {2, "Fixed Iterations Then Reset"}},
         {}},
    };
    return answers;
}

} // namespace

FwdViewportPathTracerNode::FwdViewportPathTracerNode() : FwdBaseModifier("Viewport Path Tracer")
{
    BindSceneNode(&m_node);
    SetName("Viewport Path Tracer");
    SetColour(0x808080);
    const char* g = kViewportTracerGroup;
    AddResourceProperty(g, "Shader", "0", &m_shader);
    AddResourceProperty(g, "Path Tracer Shader", "0", &m_pathTracerShader);
    AddIntProperty(g, "Lighting Mode", "0", &m_lightingMode);
    AddIntProperty(g, "Num Rays Per Pixel", "2", &m_raysPerPixel);
    AddIntProperty(g, "Refinement Mode", "0", &m_refinementMode);
    AddIntProperty(g, "Max Refinement Iterations", "100", &m_maxIterations);
    AddIntProperty(g, "Min Visible Refinement Iterations", "0", &m_minVisibleIterations);
    AddFloatProperty(g, "Direct Illumination Scale", "1", &m_directScale);
    AddFloatProperty(g, "Indirect Illumination Scale", "1", &m_indirectScale);
    AddFloatProperty(g, "Previous Frame Blend", "0", &m_previousFrameBlend);
    AddFloatProperty(g, "Emissive Surface Intensity Scale", "1", &m_emissiveScale);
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
    const struct {
        const char* m_property;
        Scenegraph::Envelope* m_envelope;
    } bindings[] = {
        {"Direct Illumination Scale", &node.m_directScale},
        {"Indirect Illumination Scale", &node.m_indirectScale},
        {"Previous Frame Blend", &node.m_previousFrameBlend},
        {"Emissive Surface Intensity Scale", &node.m_emissiveScale},
    };
    for (const auto& b : bindings) BindEnvelope(kViewportTracerGroup, b.m_property, 0, b.m_envelope);
}

bool FwdViewportPathTracerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == "Max Refinement Iterations") {
        request.m_enabled = m_refinementMode != 0;
        return true;
    }
    return AnswerFromTable(request, ViewportTracerAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdViewportPathTracerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
