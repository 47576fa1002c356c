#include "fwdfx/generators/FwdCellsGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::CellsGeneratorNode;
constexpr FXBase::PropertyRow<N> kRows[] = {
    {"Attributes", "Num Points X", "10", &N::m_numPointsX},
    {"Attributes", "Num Points Y", "10", &N::m_numPointsY},
    {"Attributes", "Num Points Z", "10", &N::m_numPointsZ},
    {"Attributes", "Hardness", "1", &N::m_hardness},
    {"Attributes", "Palette Animation Rate", "0", &N::m_paletteAnimationRate},
    FXBase::PropertyRow<N>{"Attributes", "Wrap", "0"}.Copies(&N::m_wrapMode).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
};

} // namespace

const char* const FwdCellsGeneratorNode::kClassId = "2A97696B-5207-4A57-83B3-58A0D5A45DFC";

FwdCellsGeneratorNode::FwdCellsGeneratorNode() : FwdBaseGeneratorNode("Cells")
{
    BindSceneNode(&m_node);
    SetName("Cells");
    m_node.SetName("Cells");
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdCellsGeneratorNode::~FwdCellsGeneratorNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
