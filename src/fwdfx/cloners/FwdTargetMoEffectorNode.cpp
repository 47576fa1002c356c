#include "fwdfx/cloners/FwdTargetMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr PropertyChoice kApplyModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Replace"}};
constexpr PropertyChoice kTargetSources[] = {{0, "Node"}, {1, "Current Camera"}};

using TargetRow = FXBase::PropertyRow<Scenegraph::TargetMoEffectorNode, FwdTargetMoEffectorNode>;

} // namespace

FwdTargetMoEffectorNode::FwdTargetMoEffectorNode() : FwdBaseMoEffectorNode("Target Effector", false)
{
    BindSceneNode(&m_node);
    using N = Scenegraph::TargetMoEffectorNode;
    using T = FwdTargetMoEffectorNode;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const TargetRow kRows[] = {
            TargetRow{"Attributes", "Target Source", "0"}.Copies(&N::m_targetSource).NumberedChoices(kTargetSources),
            TargetRow{"Attributes", "Affect Heading", "1"}.Keeps(&T::m_affectHeading).Widget(kCheckBox),
            TargetRow{"Attributes", "Affect Pitch", "1"}.Keeps(&T::m_affectPitch).Widget(kCheckBox),
            TargetRow{"Attributes", "Invert Direction", "0"}.Copies(&N::m_invertDirection).Widget(kCheckBox),
            TargetRow{"Effector Transform", "Rotation Apply Mode", "1"}
                    .Copies(&N::m_applyModeRotation)
                    .NumberedChoices(kApplyModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdTargetMoEffectorNode::~FwdTargetMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdTargetMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::TargetMoEffectorNode>(target, m_node);
    // Active-channel bit 0 turns the pitch, bit 1 the heading.
    node.m_activeChannels = (m_affectHeading ? 2 : 0) + (m_affectPitch ? 1 : 0);
    node.m_applyModePosition = 0;
    node.m_applyModeScale = 0;
}

} // namespace Tessarine::FwdFX
