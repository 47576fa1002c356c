#pragma once
// "CSV Graph Source": the document half of the graph source that plays a
// list of numbers ("JSON String") as a curve over "Duration" seconds,
// within "Value Range Min" .. "Value Range Max". A reset-state event sends
// the curve back to its start. Declared by its catalogue row and rows
// (GeometryTypeOf); the sample text, a table the apply step reads, is its
// own.

#include "fwd/geometry/JSONGraphSourceNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

// A document-side class for an apply step of its own, events it handles.
class FwdJSONGraphSourceNode
    : public GeometryTypeOf<FwdJSONGraphSourceNode, Fwd::JSONGraphSourceNode, FXBase::NoOwner, FwdBaseModifier> {
public:
    using N = Fwd::JSONGraphSourceNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "E30A32B3-AB8A-4A3B-8CE7-965720BE5A2E";
    static constexpr int32_t kColour = 0xE6DC8A;
    static constexpr Row kRows[] = {
            Row::Of(GeometryNames::kAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_smoothingAmount)
                    .Default("10"),
            Row::Of(GeometryNames::kAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_duration).Default("10"),
            Row::Of(GeometryNames::kAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_valueRangeMin),
            Row::Of(GeometryNames::kAttributes, Fwd::kJSONGraphSourceNodeParameters, &N::m_valueRangeMax)
                    .Default("100"),
    };
    // A table of its own, so the apply step finds its text at row 0.
    static constexpr Row kSample[] = {Row{GeometryNames::kAttributes, "JSON String", ""}.Kind(FXBase::kRowText)};

    FwdJSONGraphSourceNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    Fwd::JSONGraphSourceNode& GetSourceNode() { return m_node; }

private:
    FXBase::PropertyRowsOf<Fwd::JSONGraphSourceNode>* m_sampleText = nullptr; // the table of the sample text
};

} // namespace Tessarine::FwdFX
