/*
 * Sets up the document side of the cells generator: the constructor binds the embedded run-time
 * node and registers two property tables against it, the shared cell pattern rows first and then
 * "Wrap". The destructor only undoes the binding.
 */
#include "fwdfx/generators/FwdCellsGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using CellsN = Fwd::CellsGeneratorNode;
constexpr FXBase::PropertyRow<CellsN> kWrap[] = {
        FXBase::PropertyRow<CellsN>{"Attributes", "Wrap", "0"}
                .Copies(&CellsN::m_wrapMode)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
};

} // namespace

const char* const FwdCellsGeneratorNode::kClassId = "2A97696B-5207-4A57-83B3-58A0D5A45DFC";

FwdCellsGeneratorNode::FwdCellsGeneratorNode() : FwdBaseGeneratorNode("Cells")
{
    BindSceneNode(&m_node);
    SetName("Cells");
    m_node.SetName("Cells");
    FXBase::AddPropertyRows(*this, kCellPatternRows<CellsN>, m_node);
    FXBase::AddPropertyRows(*this, kWrap, m_node);
}

FwdCellsGeneratorNode::~FwdCellsGeneratorNode()
{
    // Detaches m_node before it is destroyed, since the base part outlives it.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
