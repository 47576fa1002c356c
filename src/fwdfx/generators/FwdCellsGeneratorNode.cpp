#include "fwdfx/generators/FwdCellsGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const std::vector<PropertyAnswer>& CellsAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Wrap", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

const char* const FwdCellsGeneratorNode::kClassId = "2A97696B-5207-4A57-83B3-58A0D5A45DFC";

FwdCellsGeneratorNode::FwdCellsGeneratorNode() : FwdBaseGeneratorNode("Cells")
{
    BindSceneNode(&m_node);
    SetName("Cells");
    m_node.SetName("Cells");
    AddFloatProperty("Attributes", "Num Points X", "10", &m_numPoints[0]);
    AddFloatProperty("Attributes", "Num Points Y", "10", &m_numPoints[1]);
    AddFloatProperty("Attributes", "Num Points Z", "10", &m_numPoints[2]);
    AddFloatProperty("Attributes", "Hardness", "1", &m_hardness);
    AddFloatProperty("Attributes", "Palette Animation Rate", "0", &m_paletteAnimationRate);
    AddIntProperty("Attributes", "Wrap", "0", &m_wrap);
}

FwdCellsGeneratorNode::~FwdCellsGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdCellsGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::CellsGeneratorNode& node = FXBase::ApplyTargetOf<Fwd::CellsGeneratorNode>(target, m_node);
    BindEnvelope("Attributes", "Num Points X", 0, &node.m_numPointsX);
    BindEnvelope("Attributes", "Num Points Y", 0, &node.m_numPointsY);
    BindEnvelope("Attributes", "Num Points Z", 0, &node.m_numPointsZ);
    BindEnvelope("Attributes", "Hardness", 0, &node.m_hardness);
    BindEnvelope("Attributes", "Palette Animation Rate", 0, &node.m_paletteAnimationRate);
    node.m_wrapMode = m_wrap;
}

bool FwdCellsGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, CellsAnswers()) || FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
