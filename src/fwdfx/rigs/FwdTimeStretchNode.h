#pragma once
// "Time Stretch": its children play at another speed ("Speed", integrated
// over the node's time) or at an animated "Time", plus "Time Offset".
// The node type configures its run-time node and switches its stretching
// on every frame.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/time/TimeStretchNode.h"

namespace Tessarine::FwdFX {

// Written by hand: its rows go to its own node whatever node is given, not to a given node of its class.
class FwdTimeStretchNode : public FwdBaseModifier {
public:
    FwdTimeStretchNode();
    ~FwdTimeStretchNode() override;

    void Update(FXBase::UpdateContext& context) override;
    // Base values, then the five envelopes and the mode of this type's own
    // run-time node (whatever node is given).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Time Stretch"; }

    Scenegraph::TimeStretchNode& GetStretchNode() { return m_node; }

private:
    Scenegraph::TimeStretchNode m_node;
    FXBase::PropertyRowsOf<Scenegraph::TimeStretchNode, FwdTimeStretchNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
