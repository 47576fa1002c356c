/*
 * Feeds the settings of the repeat, mirror and cloner nodes to shader generation: integer modes go
 * through the record's option fields, animated values are listed as envelopes, and ShaderSpacing
 * and CloneCount bring out-of-range values into a usable form.
 */
#include "fwd/meshing/MeshingDomainNodes.h"

#include "fwd/meshing/ProceduralShaderGenerator.h"

#include <cmath>

namespace Tessarine::Fwd {

int32_t MeshingRepeatNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = MeshingBaseNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_spacingX, &m_spacingY, &m_spacingZ, &m_countX, &m_countY, &m_countZ})
        out.PushBack(e);
    return count + 6;
}

void MeshingRepeatNode::FillGeneratorRecord(MeshingNodeRecord& record) const
{
    record.option0 = m_limitCount;
    record.option1 = m_positiveOnly;
    record.option2 = m_repeatMode;
}

// The test is on magnitude, so a spacing of -2 keeps its sign, while 0 becomes kUnrepeatedSpacing.
void MeshingRepeatNode::ShaderSpacing(float out[3]) const
{
    const float spacing[3] = {m_spacingX.GetValue(), m_spacingY.GetValue(), m_spacingZ.GetValue()};
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(spacing[i]) < ProceduralShaderGenerator::kMinRepeatSpacing
                         ? ProceduralShaderGenerator::kUnrepeatedSpacing
                         : spacing[i];
}

int32_t MeshingMirrorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = MeshingBaseNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_offsetX, &m_offsetY, &m_offsetZ}) out.PushBack(e);
    return count + 3;
}

void MeshingMirrorNode::FillGeneratorRecord(MeshingNodeRecord& record) const { record.option2 = m_mirrorMode; }

int32_t MeshingClonerNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = MeshingBaseNode::GetEnvelopes(out);
    out.PushBack(&m_numRepeats);
    return count + 1;
}

int32_t MeshingClonerNode::CloneCount() const
{
    const float n = m_numRepeats.GetValue();
    // NaN and negatives give 0; the integer part otherwise.
    if (!(n >= 1.0f)) return 0;
    // 2147483520 is the largest float below 2^31; a larger one does not fit int32_t and its
    // conversion would be undefined. A value of 5.9 gives 5.
    return n >= 2147483520.0f ? 2147483520 : int32_t(n);
}

} // namespace Tessarine::Fwd
