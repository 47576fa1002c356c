#pragma once
// "Gradient Patch": the colour gradient of Fwd::GradientBezierNode placed
// like an object. "Num Control Points X" and "Y" (each used within 4 to 8)
// size the grid; the group "Colours" holds one property "Colour c : r" per
// control point of the grid, created and removed as the counts change (a
// colour outside the grid loses its value; one inside keeps it).

#include "fwd/postfx/GradientBezierNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdGradientBezierNode : public FwdBaseNode {
public:
    static constexpr int32_t kGraphCategory = 6;
    static constexpr int32_t kGrid = Fwd::GradientBezierNode::kMaxGrid;

    FwdGradientBezierNode();
    ~FwdGradientBezierNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Gradient Patch"; }

    Fwd::GradientBezierNode& GetPatch() { return m_node; }
    // The counts as the grid uses them (4 to 8).
    int32_t GetColumns() const;
    int32_t GetRows() const;

private:
    // Shows the colour properties of a grid of the counts and no others.
    void ShowColours(int32_t columns, int32_t rows);

    FXBase::Resource* m_shaderResource = nullptr;
    int32_t m_columns = 4;
    int32_t m_rows = 4;
    // Colour of column c and row r at c + r x 8, whatever the grid's size,
    // so that a colour stays with its property when the grid changes.
    float m_colours[kGrid * kGrid][4];
    Fwd::GradientBezierNode m_node;
};

} // namespace Tessarine::FwdFX
