/*
 * Declares a node that holds five envelopes and the matrix computed from them, along with its
 * parameter table and its type declaration. The envelopes are the input and m_colourMatrix the
 * result, which is only as recent as the last Evaluate or ComputeMatrix. The table ties each
 * envelope to a name and a default text, and the type declaration builds its rows from that same
 * table.
 */
#pragma once
// A 4 x 4 colour matrix (row vectors: colour' = colour x M) from brightness,
// contrast, saturation and hue, each blended toward neutral by "Amount";
// image nodes that find the node apply it.

#include "core/math/Matrix44.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class ColourCorrectModifierNode : public WithParameters<ColourCorrectModifierNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 1531;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    ColourCorrectModifierNode();
    ~ColourCorrectModifierNode() override = default;

    uint32_t GetTypeId() const override;
    void Evaluate(BaseNode* parent, RenderContext* context) override;

    // Uses the envelopes' current values and does not evaluate them, so after a change in time go
    // through Evaluate instead.
    void ComputeMatrix();

    // Overwritten as a whole by ComputeMatrix; values written from elsewhere last only until then.
    Core::Matrix44 m_colourMatrix;
    // 0 gives the neutral matrix whatever the other four hold, and 1 applies them in full.
    Envelope m_amount;
    Envelope m_brightness;
    // 1 is neutral; 0 moves all colours to mid grey, 0.5.
    Envelope m_contrast;
    // 1 is neutral, 0 gives greyscale, and values above 1 push the channels further apart.
    Envelope m_saturation;
    Envelope m_hue; // radians
};

using ColourCorrectModifierNodeParameter = Parameter<ColourCorrectModifierNode>;
// With these defaults the scales are 1 and the hue angle 0, so an untouched node leaves colours as
// they are.
inline constexpr ColourCorrectModifierNodeParameter kColourCorrectModifierNodeParameters[] = {
        ColourCorrectModifierNodeParameter{&ColourCorrectModifierNode::m_amount, "Amount", "1"},
        ColourCorrectModifierNodeParameter{&ColourCorrectModifierNode::m_brightness, "Brightness", "1"},
        ColourCorrectModifierNodeParameter{&ColourCorrectModifierNode::m_contrast, "Contrast", "1"},
        ColourCorrectModifierNodeParameter{&ColourCorrectModifierNode::m_saturation, "Saturation", "1"},
        ColourCorrectModifierNodeParameter{&ColourCorrectModifierNode::m_hue, "Hue", "0"},
};
// The pointer only selects the overload by its type and is never read.
constexpr const auto& ParametersOf(const ColourCorrectModifierNode*) { return kColourCorrectModifierNodeParameters; }

// A value modifier's declaration (its family's facts: the push does not
// start with the base's; no "Current Value").
struct ColourCorrectModifierNodeType : NodeTypeDeclaration<ColourCorrectModifierNode> {
    using N = ColourCorrectModifierNode;
    static constexpr NodeTypeIdentity kIdentity{"9CD4016F-6B82-47A9-A602-C0C287BFD219",
                                                "Colour Correction Modifier",
                                                "Colour Correction Modifier",
                                                "Test",
                                                0x00BBFF,
                                                "FwdColourCorrectModifierNode"};
    static constexpr const char* kTypeName = "Colour Correct Modifier";
    static constexpr bool kCurrentValue = false;
    // The rows follow the table's order, and each names its member together with the table that
    // lists it.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kColourCorrectModifierNodeParameters, &N::m_amount),
            Row::Of("Attributes", kColourCorrectModifierNodeParameters, &N::m_brightness),
            Row::Of("Attributes", kColourCorrectModifierNodeParameters, &N::m_contrast),
            Row::Of("Attributes", kColourCorrectModifierNodeParameters, &N::m_saturation),
            Row::Of("Attributes", kColourCorrectModifierNodeParameters, &N::m_hue),
    };
};

} // namespace Tessarine::Scenegraph
