/*
 * Turns a linked scene object into a distance volume and writes the shader text that samples it.
 * PrepareGridResources builds the volume through RebuildDistanceVolume, GenerateFragment writes
 * the text from the options FillGeneratorRecord stored, and SetGeneratorParameters binds the
 * volume and its transform to the names that text uses. The build therefore has to come before the
 * parameters are set; until one has succeeded the node reports itself disabled. The volumes are
 * borrowed from a cache and go back before a rebuild, on release and in the destructor.
 */
#include "fwd/meshing/MeshingObjectNode.h"

#include "core/system/StringUtils.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/fields/SDFMeshGenerator.h"
#include "fwd/meshing/MeshingRecordValues.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingObjectNodeListed =
        Scenegraph::ListParameterTable("MeshingObjectNode", kMeshingObjectNodeParameters);

} // namespace

using Core::FormatString;
using Record = MeshingNodeRecord;

// Constructor and destructor are defined here because the unique_ptr needs the complete
// SDFMeshGenerator, which the header only declares.
MeshingObjectNode::MeshingObjectNode() : m_sdfGenerator(std::make_unique<SDFMeshGenerator>())
{
    Scenegraph::NameParameters(*this, kMeshingObjectNodeParameters);
    m_boundsOverride.AddAcceptedType(3);
}

MeshingObjectNode::~MeshingObjectNode() { GiveBackVolumes(); }

int32_t MeshingObjectNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectNode);
    out.PushBack(&m_boundsOverride);
    // The count returned has to match the inputs pushed: the two above plus those Node adds.
    return Node::GetNodeInputs(out) + 2;
}

void MeshingObjectNode::GiveBackVolumes()
{
    ShadowMapResources::GiveBack(m_distanceVolume);
    ShadowMapResources::GiveBack(m_colourVolume);
    ShadowMapResources::GiveBack(m_uvVolume);
}

void MeshingObjectNode::ReleaseFrameResources()
{
    GiveBackVolumes();
    MeshingBaseNode::ReleaseFrameResources();
}

void MeshingObjectNode::PrepareGridResources(RenderContext* context, const Core::Matrix44&, int32_t, int32_t, int32_t,
                                             int32_t, int32_t)
{
    // A failed build leaves no volume, so it is tried again at the next call even when the node is
    // not animated.
    if (context && (m_animateSdf || !m_distanceVolume)) RebuildDistanceVolume(context);
}

void MeshingObjectNode::RebuildDistanceVolume(RenderContext* context)
{
    // The old volumes go back first, so that any early return below leaves the node without a
    // volume rather than with an outdated one.
    GiveBackVolumes();
    if (!context || m_objectNode.GetNumLinks() == 0) return;
    // Stays null without a usable link; otherwise it points at the local copy, which outlives the
    // generator call.
    const Core::Matrix44* bounds = nullptr;
    Core::Matrix44 boundsMatrix;
    if (m_boundsOverride.GetNumLinks() > 0)
        if (auto* linked = m_boundsOverride.GetNode(0); linked && linked->IsKindOf(Scenegraph::Node::kTypeId)) {
            boundsMatrix = static_cast<Scenegraph::Node*>(linked)->m_worldMatrix;
            bounds = &boundsMatrix;
        }
    ObjectInstanceData instance;
    if (!m_objectNode.GetFirstObjectInstance(instance, *context, true)) return;
    SDFMeshVolumes volumes;
    m_sdfGenerator->SetDocumentEffect(m_currentShader);
    if (!m_sdfGenerator->GenerateObjectDistanceField(volumes, instance, context, m_sdfWidth, m_sdfHeight, m_sdfDepth,
                                                     m_fillMode == kFilled, bounds, m_generateColours != 0,
                                                     m_generateUvs != 0))
        return;
    // The generator places the cube in world space through the instance's
    // transform; the node keeps it in the object's own space, which the
    // node's transform then places.
    m_volumeMatrix = volumes.m_sdfToWorld * Core::MatrixInverse(nullptr, instance.m_world);
    // From here the node holds the volumes and has to give them back through GiveBackVolumes.
    m_distanceVolume = volumes.m_distanceVolume;
    m_colourVolume = volumes.m_colourVolume;
    m_uvVolume = volumes.m_uvVolume;
}

void MeshingObjectNode::GetVolumeTransform(Core::Matrix44& out, float& scale, const Core::Matrix44& world) const
{
    const float* row = m_volumeMatrix.m[0];
    scale = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    // [0, 1] to [-1, 1], less the half texel by which the generator's voxel
    // x stands for the point 2x / W - 1 while its centre samples at (x + 0.5) / W.
    const float w = float(std::max(m_sdfWidth, 1)), h = float(std::max(m_sdfHeight, 1)),
                d = float(std::max(m_sdfDepth, 1));
    // Example with W = 64: voxel 32 has its centre at 32.5 / 64 = 0.5078, and 2 x 0.5078 - 1 - 1 /
    // 64 = 0, which is the point 2 x 32 / 64 - 1 the generator meant.
    Core::Matrix44 cubeToVolume;
    // clang-format off
    cubeToVolume.SetRows(2, 0, 0, 0,
                         0, 2, 0, 0,
                         0, 0, 2, 0,
                         -1 - 1 / w, -1 - 1 / h, -1 - 1 / d, 1);
    // clang-format on
    out = Core::MatrixInverse(nullptr, cubeToVolume * m_volumeMatrix * world);
}

void MeshingObjectNode::FillGeneratorRecord(Record& record) const
{
    record.option0 = m_fillMode;
    record.option1 = m_generateColours != 0;
    record.option2 = m_generateUvs != 0;
}

// A point outside the cube samples the nearest point of the cube and adds the way to it:
// localPos.x = 1.25 samples at 1 and adds 0.25. The offset is added before the scale is applied,
// the shell thickness subtracted after it, so the thickness is not scaled by the volume. The
// options are read from the record, so a changed option needs new shader text.
std::string MeshingObjectNode::GenerateFragment(ProceduralShaderGenerator&, const Record& record, bool)
{
    const bool shell = record.option0 == kShell;
    std::string text = ProceduralShaderGenerator::LeafOpening(record);
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n",
                         record.texts[Record::kTransform].c_str());
    text += "\t\tfloat3 boxPos = saturate(localPos);\n";
    text += FormatString(
            "\t\tfloat dist = %s.SampleLevel(LinearFilterSampler, float3(boxPos.x,boxPos.y,boxPos.z), 0);\n",
            record.texts[Record::kTexture].c_str());
    if (shell) text += "\t\tdist = abs(dist);\n";
    text += "\t\tdist += length(boxPos-localPos);\n";
    text += FormatString("\t\tdist += %s;\n", record.texts[Record::kSlot7].c_str());
    text += FormatString("\t\tdist *= %s.w;\n", record.texts[Record::kTransformScale].c_str());
    // With a thickness of 0.05 the result is negative where the distance lies within 0.05 of the
    // surface on either side, which makes the wall.
    if (shell) text += FormatString("\t\tdist = abs(dist) - %s;\n", record.texts[Record::kSlot8].c_str());
    if (record.option2) {
        text += FormatString("\t\tfloat2 sdfUv = %s.SampleLevel(LinearFilterSampler, boxPos, 0);\n",
                             record.texts[Record::kUvTexture].c_str());
        text += "\tclosestObjectUv = sdfUv;\n";
    }
    if (record.option1) {
        text += FormatString("\t\tfloat4 sdfCol = %s.SampleLevel(LinearFilterSampler, boxPos, 0);\n",
                             record.texts[Record::kColourTexture].c_str());
        text += ProceduralShaderGenerator::AppendCsgCombination(record, "sdfCol", true);
    } else {
        text += ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, true);
    }
    text += "\t}\n";
    return text;
}

void MeshingObjectNode::SetGeneratorParameters(const Record& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    // Without a volume the shape is switched off and the other values are left as they were, since
    // there is nothing to sample.
    SetUInt(record, Record::kEnabled, m_distanceVolume ? ProceduralShaderGenerator::EnabledAt(this, frame.time) : 0u);
    if (!m_distanceVolume) return;
    Core::Matrix44 transform;
    float scale = 1.0f;
    GetVolumeTransform(transform, scale, m_worldMatrix);
    const float scales[4] = {scale, scale, scale, scale};
    SetMatrix(record, Record::kTransform, transform);
    SetMatrix(record, Record::kSlot2, ProceduralShaderGenerator::Inverse(transform));
    SetFloat4(record, Record::kTransformScale, scales);
    SetVolume(record, Record::kTexture, m_distanceVolume);
    SetVolume(record, Record::kColourTexture, m_colourVolume);
    SetVolume(record, Record::kUvTexture, m_uvVolume);
    SetFloat(record, Record::kBlendWeight, m_csgBlendWeight.GetValue());
    // The author's value is scaled down: an offset of 1 adds 0.1 to the sampled distance.
    SetFloat(record, Record::kSlot7, m_distanceOffset.GetValue() * 0.1f);
    SetFloat4(record, Record::kColour, m_materialColour);
    SetFloat(record, Record::kSlot8, m_shellThickness.GetValue());
}

} // namespace Tessarine::Fwd
