#pragma once
// "Time Stretch": its children play at another speed ("Speed", integrated
// over the node's time) or at an animated "Time", plus "Time Offset".
// The node type configures its run-time node and switches its stretching
// on every frame. Its rows go to its own node whatever node is given, so
// they are declared with no run-time node (DeclareFirst) and applied by the
// type.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/time/TimeStretchNode.h"

#include <iterator>

namespace Tessarine::FwdFX {

struct TimeStretchRows {
    FXBase::PropertyRowsOf<Scenegraph::TimeStretchNode, TimeStretchRows>* m_rows = nullptr;
};

// A document-side class for an update step of its own, values it keeps itself, an apply step of its own.
class FwdTimeStretchNode
    : public NodeTypeOf<FwdTimeStretchNode, FwdBaseModifier, Scenegraph::TimeStretchNode, TimeStretchRows> {
public:
    using N = Scenegraph::TimeStretchNode;
    using Row = FXBase::PropertyRow<N, TimeStretchRows>;
    static constexpr const char* kClassId = "E4983EA7-1E82-4924-AED8-117EEEBA3E7C";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kTimeModes[] = {{0, "Speed"}, {1, "Absolute Time"}};
    static constexpr Row kStretchRows[] = {
            Row{"Attributes", "Time Modification Mode", "0"}.Copies(&N::m_timeMode).NumberedChoices(kTimeModes),
            Row{"Attributes", "Affects LWS Only", "0"}.Copies(&N::m_affectsLWSOnly).NumberedChoices(kNoYesChoices),
            Row{"Attributes", "Time", "0"}.Drives(&N::m_timeEnvelope),
            Row{"Attributes", "Speed", "1"}.Drives(&N::m_speed),
            Row{"Attributes", "Time Offset", "0"}.Drives(&N::m_timeOffset),
            Row{"Attributes", "Time Stretch Enabled", "1"}.Drives(&N::m_stretchEnabled),
            Row{"Attributes", "Previous Time Offset", "0"}.Drives(&N::m_previousTimeOffset),
    };

    static void DeclareFirst(FwdBaseModifier& type, TimeStretchRows& values)
    {
        values.m_rows = &FXBase::KeepRowTable<N, TimeStretchRows>(type, kStretchRows, std::size(kStretchRows), nullptr,
                                                                  &values, 0u);
    }

    void Update(FXBase::UpdateContext& context) override;
    // Base values, then the five envelopes and the mode of this type's own
    // run-time node (whatever node is given).
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Scenegraph::TimeStretchNode& GetStretchNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
