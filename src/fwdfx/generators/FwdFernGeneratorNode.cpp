/*
 * Registers the fern's shape values as document properties tied to members of the embedded
 * run-time node, which stays bound from constructor to destructor.
 */
#include "fwdfx/generators/FwdFernGeneratorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdFernGeneratorNode::kClassId = "B173F344-DADF-4742-9E4C-D31DA59E6561";

namespace {
using FernN = Fwd::FernGeneratorNode;
// Each row gives the group, the name, the default as text and the run-time member it sets.
constexpr FXBase::PropertyRow<FernN> kRows[] = {
        {"Attributes", "Length", "1", &FernN::m_length},
        {"Attributes", "Length Randomness", "0.5", &FernN::m_lengthRandomness},
        {"Attributes", "Line Width", "0.5", &FernN::m_lineWidth},
        {"Attributes", "Child Length Scale", "0.4", &FernN::m_childLengthScale},
        {"Attributes", "Bend", "0.5", &FernN::m_bend},
};
} // namespace

FwdFernGeneratorNode::FwdFernGeneratorNode() : FwdBaseGeneratorNode("Fern")
{
    BindSceneNode(&m_node);
    SetName("Fern");
    m_node.SetName("Fern");
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFernGeneratorNode::~FwdFernGeneratorNode()
{
    // Unbinds m_node while it still exists.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
