#pragma once
// A colour source: colour envelopes it is linked into take its colour, red,
// green and blue scaled by "Brightness".

#include "scenegraph/modifiers/BaseColourModifierNode.h"
#include "scenegraph/ColourEnvelope.h"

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

} // namespace Tessarine::Scenegraph
