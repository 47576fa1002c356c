#include "fwdfx/postfx/FwdVoronoi2DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Shader", 0, {}, {ShaderResource::kTypeId}},
        {"Render Shader", 0, {}, {ShaderResource::kTypeId}},
        {"Cull Triangles By Alpha", R::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
        {"Colour Source", R::WIDGET_DROPDOWN, {{0, "Source Points"}, {1, "Video Texture"}}, {}},
    };
    return table;
}

// The animatable values, in the order the node type registers them.
const char* const kEnvelopeNames[] = {"Edge Length Threshold", "Update Tessellation Time", "Subdivision Amount",
                                      "Alpha Threshold",       "Line Alpha",               "Constant Colour Blend",
                                      "Depth Displace Amount", "Optical Flow Amount"};

} // namespace

FwdVoronoi2DNode::FwdVoronoi2DNode() : FwdBaseNode("Voronoi 2D")
{
    SetName("Voronoi 2D");
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Render Shader", "0", &m_renderShader);
    float* values[] = {&m_edgeLengthThreshold, &m_updateTessellationTime, &m_subdivisionAmount, &m_alphaThreshold,
                       &m_lineAlpha,           &m_constantColourBlend,    &m_depthDisplaceAmount, &m_opticalFlowAmount};
    const char* defaults[] = {"1000", "0", "0", "-1", "0.05", "0", "0.1", "1"};
    for (size_t i = 0; i < std::size(kEnvelopeNames); ++i)
        AddFloatProperty(kAttributes, kEnvelopeNames[i], defaults[i], values[i]);
    AddIntProperty(kAttributes, "Particles To Skip", "0", &m_particlesToSkip);
    AddIntProperty(kAttributes, "Colour Source", "0", &m_colourSource);
    AddIntProperty(kAttributes, "Cull Triangles By Alpha", "0", &m_cullTrianglesByAlpha);
}

FwdVoronoi2DNode::~FwdVoronoi2DNode()
{
    BindSceneNode(nullptr);
}

void FwdVoronoi2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Voronoi2DNode& node = FXBase::ApplyTargetOf<Fwd::Voronoi2DNode>(target, m_node);
    Scenegraph::Envelope* envelopes[] = {&node.m_edgeLengthThreshold, &node.m_updateTessellationTime,
                                         &node.m_subdivisionAmount,   &node.m_alphaThreshold,
                                         &node.m_lineAlpha,           &node.m_constantColourBlend,
                                         &node.m_depthDisplaceAmount, &node.m_opticalFlowAmount};
    for (size_t i = 0; i < std::size(kEnvelopeNames); ++i)
        BindEnvelope(kAttributes, kEnvelopeNames[i], 0, envelopes[i]);
    node.SetGeneratorEffectOverride(ShaderResource::GetShaderOf(m_shader));
    node.SetRenderEffectOverride(ShaderResource::GetShaderOf(m_renderShader));
    node.m_particlesToSkip = std::max(m_particlesToSkip, 0);
    node.m_cullAlphaTriangles = m_cullTrianglesByAlpha;
    node.m_colourSource = m_colourSource;
}

bool FwdVoronoi2DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
