#pragma once
// "Target Effector": turns clones to face a target: the node linked to the
// run-time effector's "Target Node", the current camera, or the effector.
// Its "Rotation Apply Mode" reads add, blend or replace. Declared by its
// catalogue row, rows and an empty shape (EffectorTypeOf): it has no
// effector transform of its own.

#include "fwd/cloners/TargetMoEffectorNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// Which of the two angles the effector turns.
struct TargetEffectorAngles {
    int32_t m_affectHeading = 1;
    int32_t m_affectPitch = 1;
};

// A document-side class for an apply step of its own.
class FwdTargetMoEffectorNode
    : public EffectorTypeOf<FwdTargetMoEffectorNode, Fwd::TargetMoEffectorNode, TargetEffectorAngles> {
public:
    using N = Fwd::TargetMoEffectorNode;
    using V = TargetEffectorAngles;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "08EEE437-5C69-4DC4-8C72-730D30479883";
    using ApplyClass = Scenegraph::TargetMoEffectorNode;
    static constexpr EffectorShape kShape{.m_applyTo = false, .m_applyModes = false, .m_transformAlias = false};
    static constexpr PropertyChoice kApplyModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Replace"}};
    static constexpr PropertyChoice kTargetSources[] = {{0, "Node"}, {1, "Current Camera"}};
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Target Source", "0"}.Copies(&N::m_targetSource).NumberedChoices(kTargetSources),
            Row{"Attributes", "Affect Heading", "1"}.Keeps(&V::m_affectHeading).Widget(kCheckBox),
            Row{"Attributes", "Affect Pitch", "1"}.Keeps(&V::m_affectPitch).Widget(kCheckBox),
            Row{"Attributes", "Invert Direction", "0"}.Copies(&N::m_invertDirection).Widget(kCheckBox),
            Row{"Effector Transform", "Rotation Apply Mode", "1"}
                    .Copies(&N::m_applyModeRotation)
                    .NumberedChoices(kApplyModes),
    };

    // The shared values, then the turned angles as the active channels and
    // only the rotation applied.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
