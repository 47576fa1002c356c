#include "fwdfx/deformers/FwdColourDeformerNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kColourAttributes = "Attributes";

const std::vector<PropertyAnswer>& ColourRampAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Source Channel",
         Request::WIDGET_DROPDOWN,
         {{0, "Texture Coordinate U"}, {1, "Texture Coordinate V"}, {2, "Position X"}, {3, "Position Y"},
          {4, "Position Z"}, {5, "Distance"}, {6, "Fractal Noise"}, {7, "Vertex Index"}, {8, "Weightmap Channel"}},
         {}},
        {"Modulate Function", Request::WIDGET_DROPDOWN, {{0, "Clamp"}, {1, "Repeat"}, {2, "Sine"}}, {}},
    };
    return answers;
}

} // namespace

FwdColourRampDeformerNode::FwdColourRampDeformerNode() : FwdBaseObjectDeformerNode("Colour Ramp Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Colour Ramp Deformer");
    AddIntProperty(kColourAttributes, "Source Channel", "0", &m_sourceChannel);
    AddFloatProperty(kColourAttributes, "Source Scale", "1", &m_sourceScale);
    AddFloatProperty(kColourAttributes, "Source Offset", "0", &m_sourceOffset);
    AddIntProperty(kColourAttributes, "Modulate Function", "0", &m_modulateFunction);
    AddFloatProperty(kColourAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kColourAttributes, "Lacunarity", "2", &m_lacunarity);
    AddFloatProperty(kColourAttributes, "Gain", "0.5", &m_gain);
    AddFloatProperty(kColourAttributes, "Animation Rate", "1", &m_animationRate);
}

FwdColourRampDeformerNode::~FwdColourRampDeformerNode() { BindSceneNode(nullptr); }

void FwdColourRampDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::ColourRampDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::ColourRampDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    BindEnvelope(kColourAttributes, "Noise Scale", 0, &node.m_noiseSize);
    BindEnvelope(kColourAttributes, "Lacunarity", 0, &node.m_lacunarity);
    BindEnvelope(kColourAttributes, "Gain", 0, &node.m_gain);
    BindEnvelope(kColourAttributes, "Animation Rate", 0, &node.m_animationRate);
    BindEnvelope(kColourAttributes, "Source Scale", 0, &node.m_sourceScale);
    BindEnvelope(kColourAttributes, "Source Offset", 0, &node.m_sourceOffset);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_sourceChannel = m_sourceChannel;
    node.m_modulateFunction = m_modulateFunction;
}

bool FwdColourRampDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ColourRampAnswers()) || FwdBaseObjectDeformerNode::DescribeProperty(request);
}

FwdColourMapDeformerNode::FwdColourMapDeformerNode() : FwdBaseObjectDeformerNode("Colour Map Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Colour Map Deformer");
}

FwdColourMapDeformerNode::~FwdColourMapDeformerNode() { BindSceneNode(nullptr); }

void FwdColourMapDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::ColourMapDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::ColourMapDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
