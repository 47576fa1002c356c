#include "fwdfx/deformers/FwdGenerateFertilizerTimesDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& FertilizerAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", Request::WIDGET_DROPDOWN,
         {{0, "Single Point"}, {1, "Random Points"}, {2, "Weightmap"}, {3, "Seed From Image"}, {4, "Image Direct"}},
         {}},
        {"Invert Falloff", Request::WIDGET_CHECKBOX, {}, {}},
        {"Visualise Times", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdGenerateFertilizerTimesDeformerNode::FwdGenerateFertilizerTimesDeformerNode()
    : FwdBaseObjectDeformerNode("Generate Fertilizer Times", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Use Amount", "0.05", &m_useAmount);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Seed", "0", &m_seed);
    AddIntProperty(kAttributes, "Visualise Times", "0", &m_visualise);
}

FwdGenerateFertilizerTimesDeformerNode::~FwdGenerateFertilizerTimesDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdGenerateFertilizerTimesDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::FertilizerTimeGeneratorDeformerNode& node = FXBase::ApplyTargetOf<Fwd::FertilizerTimeGeneratorDeformerNode>(
        target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    BindEnvelope(kAttributes, "Use Amount", 0, &node.m_useAmount);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_visualise = m_visualise;
    node.m_seed = m_seed;
    node.m_mode = m_mode;
}

bool FwdGenerateFertilizerTimesDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property &&
        request.m_property->GetName() == "Blend Amount") {
        request.m_visible = false;
        return true;
    }
    return AnswerFromTable(request, FertilizerAnswers()) || FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
