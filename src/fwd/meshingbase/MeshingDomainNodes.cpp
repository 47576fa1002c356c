/*
 * Turns the domain nodes' settings into what the shader generator works with. Structural switches
 * are written to the node's record as plain option words, while animated values are read from
 * their envelopes on demand and brought into a usable range first.
 */
#include "fwd/meshingbase/MeshingDomainNodes.h"

#include "fwd/meshingbase/ProceduralShaderGenerator.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingRepeatNodeListed =
        Scenegraph::ListParameterTable("MeshingRepeatNode", kMeshingRepeatNodeParameters);
[[maybe_unused]] const bool g_meshingMirrorNodeListed =
        Scenegraph::ListParameterTable("MeshingMirrorNode", kMeshingMirrorNodeParameters);
[[maybe_unused]] const bool g_meshingClonerNodeListed =
        Scenegraph::ListParameterTable("MeshingClonerNode", kMeshingClonerNodeParameters);

} // namespace

MeshingRepeatNode::MeshingRepeatNode() { Scenegraph::NameParameters(*this, kMeshingRepeatNodeParameters); }

void MeshingRepeatNode::FillGeneratorRecord(MeshingNodeRecord& record) const
{
    record.option0 = m_limitCount;
    record.option1 = m_positiveOnly;
    record.option2 = m_repeatMode;
}

void MeshingRepeatNode::ShaderSpacing(float out[3]) const
{
    const float spacing[3] = {m_spacingX.GetValue(), m_spacingY.GetValue(), m_spacingZ.GetValue()};
    // The test is on the magnitude, so negative spacings pass unchanged: 0.00005 becomes 1e6,
    // while -2 stays -2.
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(spacing[i]) < ProceduralShaderGenerator::kMinRepeatSpacing
                         ? ProceduralShaderGenerator::kUnrepeatedSpacing
                         : spacing[i];
}

MeshingMirrorNode::MeshingMirrorNode() { Scenegraph::NameParameters(*this, kMeshingMirrorNodeParameters); }

void MeshingMirrorNode::FillGeneratorRecord(MeshingNodeRecord& record) const { record.option2 = m_mirrorMode; }

MeshingClonerNode::MeshingClonerNode() { Scenegraph::NameParameters(*this, kMeshingClonerNodeParameters); }

int32_t MeshingClonerNode::CloneCount() const
{
    const float n = m_numRepeats.GetValue();
    // NaN and negatives give 0; the integer part otherwise.
    if (!(n >= 1.0f)) return 0;
    // 2147483520 is the largest float below 2^31; converting anything larger to int32_t would be
    // undefined. So 0.9 gives 0, 5.7 gives 5 and 1e10 gives 2147483520.
    return n >= 2147483520.0f ? 2147483520 : int32_t(n);
}

} // namespace Tessarine::Fwd
