/*
 * Sets up the grid generator's node type from a row table and applies those rows to a run-time
 * grid node. The rows are added once per node in the constructor, and m_rows must be set there
 * because ApplyProperties reads it without a check. The node's own m_node stays bound as the scene
 * node until the destructor releases it.
 */
#include "fwdfx/generators/FwdGridGeneratorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdGridGeneratorNode::kClassId = "6B272C8D-4325-4B82-907C-306DCDDA20DA";

namespace {

// The numbers are the stored values and start at 1, so the row's default "3" selects "3D" and 0 is
// not offered.
constexpr FXBase::PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
using GridRow = FXBase::PropertyRow<Fwd::GridGeneratorNode, FwdGridGeneratorNode>;

} // namespace

FwdGridGeneratorNode::FwdGridGeneratorNode() : FwdBaseGeneratorNode("Grid")
{
    using N = Fwd::GridGeneratorNode;
    static const GridRow kRows[] = {
            GridRow{"Attributes", "Dimension", "3"}.Copies(&N::m_gridDimension).NumberedChoices(kDimensions),
            GridRow{"Attributes", "Line Width", "0.1"}.Drives(&N::m_lineWidth),
            GridRow{"Attributes", "Contrast", "1"}.Drives(&N::m_contrast),
            GridRow{"Attributes", "Hardness", "1"}.Drives(&N::m_hardness),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    BindSceneNode(&m_node);
    SetName("Grid");
    m_node.SetName("Grid");
}

FwdGridGeneratorNode::~FwdGridGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdGridGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    // A null target means the node's own scene node; a target that is not a grid generator leaves
    // the pointer null and gets the base properties alone.
    auto* generator = dynamic_cast<Fwd::GridGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (generator) m_rows->ApplyTo(*this, *generator);
}

} // namespace Tessarine::FwdFX
