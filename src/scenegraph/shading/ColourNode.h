#pragma once
// A colour source: colour envelopes it is linked into take its colour, red,
// green and blue scaled by "Brightness".

#include "scenegraph/modifiers/BaseColourModifierNode.h"
#include "scenegraph/ColourEnvelope.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class ColourNode : public BaseColourModifierNode {
public:
    ColourNode();
    ~ColourNode() override = default;

    // Lists its ColourEnvelope among the plain envelopes, which a table
    // of Envelope members cannot hold.
    int32_t GetEnvelopes(EnvelopeList& out) override;
    float* GetColour(float* out) override;

    Envelope m_red;
    Envelope m_green;
    Envelope m_blue;
    Envelope m_alpha;
    ColourEnvelope m_colour;
    Envelope m_brightness;
};

// Its rows drive the four channels of the colour and the brightness of the
// given colour node, else of its own.
struct ColourNodeType : NodeTypeDeclaration<ColourNode> {
    using N = ColourNode;
    static constexpr NodeTypeIdentity kIdentity{"95989942-468F-464A-AFAE-7B2E27B536E8", "Colour", "Colour", "WIP",
                                                0xE6DC8A, "FwdColourNode"};
    static constexpr PropertyChannels<N> kChannels{{&N::m_red, &N::m_green, &N::m_blue, &N::m_alpha}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour", "1,1,1,1"}.Drives(kChannels).Widget(PropertyWidgets::WIDGET_COLOUR),
            Row{"Attributes", "Brightness", "1.0"}.Drives(&N::m_brightness),
    };
};

} // namespace Tessarine::Scenegraph
