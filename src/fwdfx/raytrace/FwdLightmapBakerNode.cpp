#include "fwdfx/raytrace/FwdLightmapBakerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kBakerGroup = "Attributes";

const std::vector<PropertyAnswer>& BakerAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Octree Shader", 0, {}, {kShaderResourceType}},
        {"Mode", R::WIDGET_DROPDOWN, {{0, "Viewport Pixels"}, {1, "Triangle Facets"}, {2, "Vertex Colours"}}, {}},
        {"Lighting Mode", R::WIDGET_DROPDOWN, {{0, "Bidirectional Path Trace"}, {1, "Ambient Occlusion Only"}}, {}},
    };
    return answers;
}

} // namespace

FwdLightmapBakerNode::FwdLightmapBakerNode() : FwdBaseModifier("Lightmap Baker")
{
    BindSceneNode(&m_node);
    SetName("Lightmap Baker");
    SetColour(0x808080);
    const char* g = kBakerGroup;
    AddResourceProperty(g, "Shader", "0", &m_shader);
    AddResourceProperty(g, "Octree Shader", "0", &m_octreeShader);
    AddFloatProperty(g, "Temporal Reprojection Weighting", "0.9", &m_temporalWeighting);
    AddFloatProperty(g, "Direct Lighting Blend Amount", "0", &m_directBlend);
    AddIntProperty(g, "Mode", "0", &m_mode);
    AddIntProperty(g, "Downsample Amount", "0", &m_downsample);
    AddIntProperty(g, "Lighting Mode", "0", &m_lightingMode);
    AddIntProperty(g, "Num Ambient Occlusion Rays Per Pixel", "8", &m_aoRays);
}

FwdLightmapBakerNode::~FwdLightmapBakerNode()
{
    BindSceneNode(nullptr);
}

void FwdLightmapBakerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::LightmapBaker& node = FXBase::ApplyTargetOf<Fwd::LightmapBaker>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetOctreeShader(ShaderResource::GetShaderOf(m_octreeShader));
    node.m_samplingMode = m_mode;
    node.m_downsampleShift = m_downsample;
    node.m_lightingMode = m_lightingMode;
    node.m_ambientOcclusionRays = m_aoRays;
    BindEnvelope(kBakerGroup, "Temporal Reprojection Weighting", 0, &node.m_temporalWeighting);
    BindEnvelope(kBakerGroup, "Direct Lighting Blend Amount", 0, &node.m_directBlend);
}

bool FwdLightmapBakerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, BakerAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdLightmapBakerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
