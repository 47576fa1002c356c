/*
 * Turns a linked field's volume into a shape of the generated distance shader. GenerateFragment
 * writes the sampling code around the names held in the record, and SetGeneratorParameters later
 * fills those same names with values, so both must use the same record slots. GetFieldTexture
 * resolves the link anew on each call.
 */
#include "fwd/meshing/MeshingFieldNode.h"

#include "core/system/StringUtils.h"
#include "fwd/fields/FieldLevelSetNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/meshing/MeshingRecordValues.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"

namespace Tessarine::Fwd {

using Core::FormatString;
using Record = MeshingNodeRecord;

// Both kinds of field answer GetFieldTexture, so both may be linked.
MeshingFieldNode::MeshingFieldNode()
{
    m_fieldSource.AddAcceptedType(FieldLevelSetNode::kTypeId);
    m_fieldSource.AddAcceptedType(FieldNode::kTypeId);
}

MeshingFieldNode::~MeshingFieldNode() = default;

int32_t MeshingFieldNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_fieldSource);
    return Node::GetNodeInputs(out) + 1;
}

D3D11::VolumeTexture* MeshingFieldNode::GetFieldTexture() const
{
    if (m_fieldSource.GetNumLinks() == 0) return nullptr;
    Scenegraph::BaseNode* linked = m_fieldSource.GetNode(0);
    // A disabled source counts as no source, which SetGeneratorParameters turns into a disabled
    // shape.
    if (!linked || !linked->m_enabled) return nullptr;
    if (linked->IsKindOf(FieldNode::kTypeId)) return static_cast<FieldNode*>(linked)->m_outputVolume;
    if (linked->IsKindOf(FieldLevelSetNode::kTypeId)) return static_cast<FieldLevelSetNode*>(linked)->m_distanceVolume;
    return nullptr;
}

std::string MeshingFieldNode::GenerateFragment(ProceduralShaderGenerator&, const Record& record, bool)
{
    std::string text = ProceduralShaderGenerator::LeafOpening(record);
    // The matrix is the inverse world matrix, so pos lands in the node's own frame, where -1, 0
    // and 1 become texture coordinates 0, 0.5 and 1.
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s) * 0.5f + 0.5f;\n",
                         record.texts[Record::kTransform].c_str());
    text += FormatString("\t\tfloat dist = %s.SampleLevel(LinearFilterSampler, localPos, 0);\n",
                         record.texts[Record::kTexture].c_str());
    text += ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, true);
    text += "\t}\n";
    return text;
}

void MeshingFieldNode::SetGeneratorParameters(const Record& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    D3D11::VolumeTexture* field = GetFieldTexture();
    SetMatrix(record, Record::kTransform, ProceduralShaderGenerator::Inverse(m_worldMatrix));
    SetAxisScales(record, Record::kTransformScale, m_worldMatrix);
    SetVolume(record, Record::kTexture, field);
    SetFloat(record, Record::kBlendWeight, m_csgBlendWeight.GetValue());
    SetFloat4(record, Record::kColour, m_materialColour);
    // GenerateFragment does not look at the link, so a missing volume is handled here: the flag is
    // 0 whatever the time.
    SetUInt(record, Record::kEnabled, field ? ProceduralShaderGenerator::EnabledAt(this, frame.time) : 0u);
}

} // namespace Tessarine::Fwd
