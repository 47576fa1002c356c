/*
 * Sets up the gradient generator's node type and carries its property values into a run-time
 * gradient node. The constructor adds a table of property rows and keeps the result in m_rows,
 * which ApplyProperties later uses to fill the target. The node's own m_node is bound as its scene
 * node from construction to destruction, and serves as the apply target when the caller passes
 * none.
 */
#include "fwdfx/generators/FwdGradientGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdGradientGeneratorNode::kClassId = "B111470D-5C2F-40C1-8BD6-8A9139FF804D";

namespace {

constexpr FXBase::PropertyChoice kModes[] = {{0, "Linear"}, {1, "Radial"}, {2, "Linear Clamped"}, {3, "Angular"}};
using GradientRow = FXBase::PropertyRow<Fwd::GradientGeneratorNode, FwdGradientGeneratorNode>;

} // namespace

FwdGradientGeneratorNode::FwdGradientGeneratorNode() : FwdBaseGeneratorNode("Gradient")
{
    using N = Fwd::GradientGeneratorNode;
    // Built once, on the first construction, and shared by later instances. Each row names a
    // group, a property and its default text, then the member it fills: Copies for plain values,
    // Drives for envelopes.
    static const GradientRow kRows[] = {
            GradientRow{"Attributes", "Mode", "0"}.Copies(&N::m_gradientMode).NumberedChoices(kModes),
            GradientRow{"Attributes", "Inverted", "0"}
                    .Copies(&N::m_invert)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            GradientRow{"Attributes", "Inner Range", "0"}.Drives(&N::m_innerRange),
            GradientRow{"Attributes", "Outer Range", "1"}.Drives(&N::m_outerRange),
            GradientRow{"Attributes", "Falloff Power", "1"}.Drives(&N::m_falloffPower),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    BindSceneNode(&m_node);
    SetName("Gradient");
    m_node.SetName("Gradient");
}

FwdGradientGeneratorNode::~FwdGradientGeneratorNode()
{
    // m_node is destroyed only after this body, so the binding is cleared first to keep the base
    // destructors from meeting a pointer to a dead node.
    BindSceneNode(nullptr);
}

void FwdGradientGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    auto* generator = dynamic_cast<Fwd::GradientGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    // The cast gives null for a target of another kind; the base properties have been applied by
    // then and only the gradient rows are skipped.
    if (generator) m_rows->ApplyTo(*this, *generator);
}

} // namespace Tessarine::FwdFX
