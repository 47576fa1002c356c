/*
 * Offers six envelopes and blends five of them into one RGBA colour, the colour envelope being
 * wired to the four channel members.
 */
#include "scenegraph/shading/ColourNode.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

ColourNode::ColourNode()
    : m_red("Colour R", 1.0f)
    , m_green("Colour G", 1.0f)
    , m_blue("Colour B", 1.0f)
    , m_alpha("Colour A", 1.0f)
    , m_colour("Colour")
    , m_brightness("Brightness", 1.0f)
{
    m_colour.SetChannelEnvelopes(&m_red, &m_green, &m_blue, &m_alpha);
}

int32_t ColourNode::GetEnvelopes(EnvelopeList& out)
{
    // The cast gives the braced list a single pointer type, which the loop needs.
    for (Envelope* e : {&m_red, &m_green, &m_blue, &m_alpha, static_cast<Envelope*>(&m_colour), &m_brightness})
        out.PushBack(e);
    return 6;
}

// Needs room for four floats; nothing is clamped, so red 0.5 at brightness 3 gives 1.5.
float* ColourNode::GetColour(float* out)
{
    const float brightness = m_brightness.GetValue();
    out[0] = m_red.GetValue() * brightness;
    out[1] = m_green.GetValue() * brightness;
    out[2] = m_blue.GetValue() * brightness;
    out[3] = m_alpha.GetValue();
    return out;
}

} // namespace Tessarine::Scenegraph
