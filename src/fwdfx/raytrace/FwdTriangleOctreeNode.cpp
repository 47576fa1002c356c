#include "fwdfx/raytrace/FwdTriangleOctreeNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kOctreeAttributes = "Attributes";
const char* const kOctreeVisualisation = "Visualisation";

const std::vector<PropertyAnswer>& OctreeAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Dynamic", R::WIDGET_CHECKBOX, {}, {}},
        {"Render Shadows", R::WIDGET_CHECKBOX, {}, {}},
        {"Has Light Cache", R::WIDGET_CHECKBOX, {}, {}},
        {"Ambient Colour", R::WIDGET_COLOUR, {}, {}},
        {"Show Metrics", R::WIDGET_CHECKBOX, {}, {}},
        {"Show Voxels (Debug View)", R::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdTriangleOctreeNode::FwdTriangleOctreeNode() : FwdBaseNode("Triangle Octree")
{
    BindSceneNode(&m_node);
    SetName("Triangle Octree");
    AddResourceProperty(kOctreeAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kOctreeAttributes, "Dynamic", "1", &m_dynamic);
    AddIntProperty(kOctreeAttributes, "Render Shadows", "0", &m_renderShadows);
    AddIntProperty(kOctreeAttributes, "Has Light Cache", "0", &m_hasLightCache);
    AddFloatProperty(kOctreeAttributes, "Specular Scale", "1", &m_specularScale);
    AddFloatProperty(kOctreeAttributes, "Ambient Colour", "0,0,0,0", m_ambientColour);
    AddIntProperty(kOctreeVisualisation, "Show Metrics", "0", &m_showMetrics);
    AddIntProperty(kOctreeVisualisation, "Show Voxels (Debug View)", "0", &m_showVoxels);
}

FwdTriangleOctreeNode::~FwdTriangleOctreeNode()
{
    BindSceneNode(nullptr);
}

void FwdTriangleOctreeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::TriangleOctreeNode& node = FXBase::ApplyTargetOf<Fwd::TriangleOctreeNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_dynamic = m_dynamic != 0;
    node.m_renderShadows = m_renderShadows != 0;
    node.m_hasLightCache = m_hasLightCache != 0;
    for (int i = 0; i < 4; ++i) node.m_ambientColour[i] = m_ambientColour[i];
    node.m_showMetrics = m_showMetrics != 0;
    node.m_showVoxels = m_showVoxels != 0;
    node.GetOctree().m_metricsEnabled = m_showMetrics != 0;
    BindEnvelope(kOctreeAttributes, "Specular Scale", 0, &node.m_specularScale);
}

bool FwdTriangleOctreeNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, OctreeAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
