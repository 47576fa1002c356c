/*
 * Routes the settings of a line material group, by name, to the run-time line material's
 * envelopes, option words and colour components. Option and value names that match nothing are
 * ignored.
 */
#include "fwdfx/shading/LineMaterialTarget.h"

#include "resource/LineMaterial.h"

#include <cstring>

namespace Tessarine::FwdFX {

Core::Envelope* LineMaterialTarget::FindEnvelope(const char* name)
{
    return m_lines.FindEnvelope(name);
}

void LineMaterialTarget::SetOption(const char* name, int32_t value)
{
    if (int32_t* word = m_lines.FindOption(name)) *word = value;
}

void LineMaterialTarget::SetValue(const char* name, float value)
{
    static const char* const kColour[4] = {"Colour R", "Colour G", "Colour B", "Colour A"};
    // The index in the name table is the component: "Colour B" writes m_colour[2].
    for (int c = 0; c < 4; ++c)
        if (name && std::strcmp(name, kColour[c]) == 0) m_lines.m_colour[c] = value;
}

} // namespace Tessarine::FwdFX
