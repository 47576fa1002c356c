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
    static const DeformRow kRows[] = {
            DeformRow{kFoldingAttributes, "Folding Time", "0"}.Drives(&N::m_foldingTime),
            DeformRow{kFoldingAttributes, "Polygon Fold Speed", "100"}.Drives(&N::m_foldSpeed),
            DeformRow{kFoldingAttributes, "Use Fertilizer Time", "1"}
                    .Copies(&N::m_useFertilizerTime)
                    .NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFoldingDeformerNode::~FwdFoldingDeformerNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
