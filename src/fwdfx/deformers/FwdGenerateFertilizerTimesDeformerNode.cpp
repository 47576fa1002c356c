#include "fwdfx/deformers/FwdGenerateFertilizerTimesDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
constexpr const char* kGenerateFertilizerTimesAttributes = "Attributes";

constexpr PropertyChoice kModes[] = {
        {0, "Single Point"}, {1, "Random Points"}, {2, "Weightmap"}, {3, "Seed From Image"}, {4, "Image Direct"}};

using FertilizerRow = FXBase::PropertyRow<Fwd::FertilizerTimeGeneratorDeformerNode>;

} // namespace

FwdGenerateFertilizerTimesDeformerNode::FwdGenerateFertilizerTimesDeformerNode()
    : FwdBaseObjectDeformerNode("Generate Fertilizer Times", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::FertilizerTimeGeneratorDeformerNode;
    static const FertilizerRow kRows[] = {
            FertilizerRow::Of(kGenerateFertilizerTimesAttributes, Fwd::kFertilizerTimeGeneratorDeformerParameters,
                              &N::m_useAmount),
            FertilizerRow{kGenerateFertilizerTimesAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            FertilizerRow{kGenerateFertilizerTimesAttributes, "Seed", "0"}.Copies(&N::m_seed),
            FertilizerRow{kGenerateFertilizerTimesAttributes, "Visualise Times", "0"}
                    .Copies(&N::m_visualise)
                    .Widget(Request::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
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
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdGenerateFertilizerTimesDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property &&
        request.m_property->GetName() == "Blend Amount") {
        request.m_visible = false;
        return true;
    }
    return FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
