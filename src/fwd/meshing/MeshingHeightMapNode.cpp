/*
 * Emits shader text that turns an image into a distance for the meshing generator, and supplies
 * the values that text reads. FillGeneratorRecord puts the wrap modes into the record,
 * GenerateFragment bakes them and the record's parameter names into the text, and
 * SetGeneratorParameters writes textures, matrices and numbers to the same slots. A slot read by
 * the fragment therefore needs a matching write, or the shader works with whatever value was there
 * before.
 */
#include "fwd/meshing/MeshingHeightMapNode.h"

#include "core/system/StringUtils.h"
#include "fwd/meshing/MeshingRecordValues.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingHeightMapNodeListed =
        Scenegraph::ListParameterTable("MeshingHeightMapNode", kMeshingHeightMapNodeParameters);

} // namespace

using Core::FormatString;
using HeightMapRecord = MeshingNodeRecord;

MeshingHeightMapNode::MeshingHeightMapNode() { Scenegraph::NameParameters(*this, kMeshingHeightMapNodeParameters); }
MeshingHeightMapNode::~MeshingHeightMapNode() = default;

int32_t MeshingHeightMapNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_image);
    return Node::GetNodeInputs(out) + 1;
}

// The wrap modes are read by the fragment, so they are structural: they
// travel in the record's option words and take part in the change test.
void MeshingHeightMapNode::FillGeneratorRecord(HeightMapRecord& record) const
{
    record.option0 = m_clampU == 1;
    record.option1 = m_clampV == 1;
}

std::string MeshingHeightMapNode::GenerateFragment(ProceduralShaderGenerator&, const HeightMapRecord& record, bool)
{
    std::string text = "\t{\n";
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n",
                         record.texts[HeightMapRecord::kTransform].c_str());
    // Local x and y from -1 to 1 cover the image once, with v running downwards: (0.5, 0.5)
    // becomes (0.75, 0.25).
    text += "\t\tfloat2 huv = float2(localPos.x,-localPos.y)* 0.5 + 0.5;\n";
    if (record.option0) text += "\t\thuv.x = saturate(huv.x);\n";
    if (record.option1) text += "\t\thuv.y = saturate(huv.y);\n";
    text += FormatString("\t\tfloat4 heightmapVal = SampleBicubic2D(%s, huv);\n",
                         record.texts[HeightMapRecord::kTexture].c_str());
    text += FormatString("\t\tfloat4 heightmapColVal = SampleBicubic2D(%s, huv);\n",
                         record.texts[HeightMapRecord::kColourTexture].c_str());
    text += "\t\theightmapColVal.w = 1.0f;\n";
    // At alpha 0.25 a colour channel of 0.2 becomes 0.2 + 0.8 x 0.25 = 0.4.
    text += FormatString("\t\theightmapColVal.xyz = lerp(heightmapColVal.xyz, 1.0f, %s.w);\n",
                         record.texts[HeightMapRecord::kColour].c_str());
    // kSlot14 is the power and kSlot7 the height scale. A texel (0.6, 0.3, 0.3) with alpha 0.5
    // gives about 0.4 x 0.5 = 0.2; power 2 and scale 5 turn that into 0.04 x 5 = 0.2.
    text += FormatString("\t\tfloat height = pow(dot(heightmapVal.xyz,0.3333f) * heightmapVal.w,%s) * %s;\n",
                         record.texts[HeightMapRecord::kSlot14].c_str(), record.texts[HeightMapRecord::kSlot7].c_str());
    text += "\t\tfloat dh = abs(localPos.z) - height;\n";
    // The offset is added to the distance: with height 0.5 and offset 0.1 the result is zero at
    // |localPos.z| = 0.4. A very large offset thus keeps the result positive for ordinary
    // positions and heights.
    text += FormatString("\t\tfloat dist = dh + %s;\n", record.texts[HeightMapRecord::kSlot8].c_str());
    text += ProceduralShaderGenerator::AppendCsgCombination(record, "heightmapColVal", true);
    text += "\t}\n";
    return text;
}

D3D11::Texture* MeshingHeightMapNode::HeightTexture(const RenderContext* context) const
{
    if (D3D11::Texture* linked = m_image.GetTextureAndTransform(context, nullptr)) return linked;
    return m_texture;
}

void MeshingHeightMapNode::SetGeneratorParameters(const HeightMapRecord& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    D3D11::Texture* height = HeightTexture(frame.context);
    D3D11::Texture* neutral = frame.generator ? frame.generator->GetNeutralTexture() : nullptr;
    if (!height) {
        // No image: neutral textures in place of whatever an earlier frame
        // bound (which may be freed by now), and the slab moved far away.
        SetTexture(record, HeightMapRecord::kTexture, neutral);
        SetTexture(record, HeightMapRecord::kColourTexture, neutral);
        SetFloat(record, HeightMapRecord::kSlot8, kAbsentOffset);
        return;
    }
    SetMatrix(record, HeightMapRecord::kTransform, ProceduralShaderGenerator::Inverse(m_worldMatrix));
    SetUniformScale(record, HeightMapRecord::kTransformScale, m_worldMatrix);
    SetTexture(record, HeightMapRecord::kTexture, height);
    SetTexture(record, HeightMapRecord::kColourTexture, m_colourTexture ? m_colourTexture : neutral);
    SetFloat(record, HeightMapRecord::kBlendWeight, m_heightMapBlendWeight.GetValue());
    SetFloat4(record, HeightMapRecord::kColour, m_materialColour);
    SetFloat(record, HeightMapRecord::kSlot7, m_heightScale.GetValue());
    SetFloat(record, HeightMapRecord::kSlot14, m_power.GetValue());
    // This has to be written whenever there is an image, because the branch without one leaves
    // kAbsentOffset in the slot.
    SetFloat(record, HeightMapRecord::kSlot8, m_distanceOffset.GetValue());
}

} // namespace Tessarine::Fwd
