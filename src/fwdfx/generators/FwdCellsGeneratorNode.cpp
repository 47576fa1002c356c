#include "fwdfx/generators/FwdCellsGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::CellsGeneratorNode;
constexpr FXBase::PropertyRow<N> kWrap[] = {
        FXBase::PropertyRow<N>{"Attributes", "Wrap", "0"}
                .Copies(&N::m_wrapMode)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
};

} // namespace

const char* const FwdCellsGeneratorNode::kClassId = "2A97696B-5207-4A57-83B3-58A0D5A45DFC";

FwdCellsGeneratorNode::FwdCellsGeneratorNode() : FwdBaseGeneratorNode("Cells")
{
    BindSceneNode(&m_node);
    SetName("Cells");
    m_node.SetName("Cells");
    FXBase::AddPropertyRows(*this, kCellPatternRows<N>, m_node);
    FXBase::AddPropertyRows(*this, kWrap, m_node);
}

FwdCellsGeneratorNode::~FwdCellsGeneratorNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
