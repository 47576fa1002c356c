#pragma once
// "CSV Graph Source": the document half of the graph source that plays a
// list of numbers ("JSON String") as a curve over "Duration" seconds,
// within "Value Range Min" .. "Value Range Max". A reset-state event sends
// the curve back to its start.

#include "fwd/geometry/JSONGraphSourceNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

class FwdJSONGraphSourceNode : public FwdBaseModifier {
public:
    FwdJSONGraphSourceNode();
    ~FwdJSONGraphSourceNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "CSV Graph Source"; }

    Fwd::JSONGraphSourceNode& GetSourceNode() { return m_node; }

private:
    FXBase::PropertyRowsOf<Fwd::JSONGraphSourceNode>* m_sampleText = nullptr; // the table of the sample text
    Fwd::JSONGraphSourceNode m_node;
};

} // namespace Tessarine::FwdFX
