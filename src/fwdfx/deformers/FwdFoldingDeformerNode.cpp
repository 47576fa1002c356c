/*
 * Registers the folding time, speed and time-source choice as properties of an embedded run-time
 * node. There is no apply step here; the rows registered in the constructor connect the properties
 * to the node.
 */
#include "fwdfx/deformers/FwdFoldingDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFoldingAttributes = "Attributes";

using DeformRow = FXBase::PropertyRow<Fwd::FoldingNode>;

} // namespace

FwdFoldingDeformerNode::FwdFoldingDeformerNode() : FwdBaseModifier("Folding Deformer")
{
    BindSceneNode(&m_node);
    SetNodeShape(7);
    using N = Fwd::FoldingNode;
    // Static, so all instances share one table of member pointers; m_node supplies the instance.
    static const DeformRow kRows[] = {
            DeformRow::Of(kFoldingAttributes, Fwd::kFoldingParameters, &N::m_foldingTime).Default("0"),
            DeformRow::Of(kFoldingAttributes, Fwd::kFoldingParameters, &N::m_foldSpeed).Default("100"),
            DeformRow{kFoldingAttributes, "Use Fertilizer Time", "1"}
                    .Copies(&N::m_useFertilizerTime)
                    .NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFoldingDeformerNode::~FwdFoldingDeformerNode()
{
    // Keeps the base from holding a pointer to a destroyed m_node.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
