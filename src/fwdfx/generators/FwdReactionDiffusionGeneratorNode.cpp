/*
 * Sets up the reaction-diffusion node type with the row table it shares with the cells generator,
 * kCellPatternRows, instantiated for its own run-time class. The constructor binds m_node and then
 * adds the rows against it.
 */
#include "fwdfx/generators/FwdReactionDiffusionGeneratorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdReactionDiffusionGeneratorNode::kClassId = "D1B510D5-B87D-4509-806C-747DBFFACA2C";

namespace {
using ReactionDiffusionN = Fwd::ReactionDiffusionGeneratorNode;
} // namespace

FwdReactionDiffusionGeneratorNode::FwdReactionDiffusionGeneratorNode()
    : FwdBaseGeneratorNode("Reaction Diffusion Generator")
{
    BindSceneNode(&m_node);
    SetName("Reaction Diffusion Generator");
    m_node.SetName("Reaction Diffusion Generator");
    FXBase::AddPropertyRows(*this, kCellPatternRows<ReactionDiffusionN>, m_node);
}

FwdReactionDiffusionGeneratorNode::~FwdReactionDiffusionGeneratorNode()
{
    // Releases the binding while m_node still exists, as it is destroyed right after this body.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
