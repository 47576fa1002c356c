#include "fwdfx/deformers/FwdFoldingDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Use Fertilizer Time", R::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
    };
    return table;
}

} // namespace

FwdFoldingDeformerNode::FwdFoldingDeformerNode() : FwdBaseModifier("Folding Deformer")
{
    BindSceneNode(&m_node);
    SetNodeShape(7);
    AddFloatProperty(kAttributes, "Folding Time", "0", &m_foldingTime);
    AddFloatProperty(kAttributes, "Polygon Fold Speed", "100", &m_foldSpeed);
    AddIntProperty(kAttributes, "Use Fertilizer Time", "1", &m_useFertilizerTime);
}

FwdFoldingDeformerNode::~FwdFoldingDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdFoldingDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::FoldingNode& node = FXBase::ApplyTargetOf<Fwd::FoldingNode>(target, m_node);
    BindEnvelope(kAttributes, "Folding Time", 0, &node.m_foldingTime);
    BindEnvelope(kAttributes, "Polygon Fold Speed", 0, &node.m_foldSpeed);
    node.m_useFertilizerTime = m_useFertilizerTime;
}

bool FwdFoldingDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
