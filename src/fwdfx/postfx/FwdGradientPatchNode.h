#pragma once
// "Gradient Patch": the colour gradient of Fwd::GradientBezierNode placed
// like an object. "Num Control Points X" and "Y" (each used within 4 to 8)
// size the grid; the group "Colours" holds one property "Colour c : r" per
// control point of the grid, created and removed as the counts change (a
// colour outside the grid loses its value; one inside keeps it). The
// fixed properties are rows (ShadedTypeOf); the colours are the type's own.

#include "fwd/postfx/GradientBezierNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::FwdFX {

// The grid's counts and its colours, kept for the whole grid.
struct GradientPatchValues : PostFxShaderValue {
    static constexpr int32_t kGrid = Fwd::GradientBezierNode::kMaxGrid;
    GradientPatchValues()
    {
        for (auto& colour : m_colours) std::fill(colour, colour + 4, 1.0f);
    }
    int32_t m_columns = 4;
    int32_t m_rows = 4;
    // Colour of column c and row r at c + r x 8, whatever the grid's size,
    // so that a colour stays with its property when the grid changes.
    float m_colours[kGrid * kGrid][4];
};

// A document-side class for answers of its own (DescribeProperty), values it keeps itself.
class FwdGradientBezierNode
    : public ShadedTypeOf<FwdGradientBezierNode, FwdBaseNode, Fwd::GradientBezierNode, GradientPatchValues> {
public:
    using N = Fwd::GradientBezierNode;
    using V = GradientPatchValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "4D0CD863-83EF-45FF-B558-A6D3D446A3B8";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kGraphCategory = 6;
    static constexpr int32_t kGraphShape = kGraphCategory;
    static constexpr int32_t kGrid = V::kGrid;
    static constexpr PropertyChoice kApplyModes[] = {{0, "Background"}, {1, "3D Quad"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row{"Attributes", "Num Control Points X", "4"}.Keeps(&V::m_columns),
            Row{"Attributes", "Num Control Points Y", "4"}.Keeps(&V::m_rows),
            Row::Of("Attributes", Fwd::kGradientBezierNodeParameters, &N::m_alpha),
    };

    // The colours of the default grid.
    FwdGradientBezierNode();

    // The colours of the run-time grid's points.
    void ApplyOwn(Fwd::GradientBezierNode& node) const;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    Fwd::GradientBezierNode& GetPatch() { return m_node; }
    // The counts as the grid uses them (4 to 8).
    int32_t GetColumns() const;
    int32_t GetRows() const;

private:
    // Shows the colour properties of a grid of the counts and no others.
    void ShowColours(int32_t columns, int32_t rows);
};

} // namespace Tessarine::FwdFX
