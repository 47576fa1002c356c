/*
 * Supplies the noise, texture map, editable-code and displacement nodes of the modelling tree with
 * what the generated distance-field shader needs from them. Work falls into two phases that share
 * one record. First the choices that shape the shader text (noise type, octave count, code) go
 * into the record, and a fragment of shader code is written that refers to values through the
 * record's slot texts. Later the setters send the current values to those same slots. What a slot
 * means is decided by each node, so a fragment and its setter must agree on it.
 */
#include "fwd/meshing/MeshingNoiseNodes.h"

#include "core/system/StringUtils.h"
#include "fwd/meshing/MeshingRecordValues.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

using Core::FormatString;
using NoiseRecord = MeshingNodeRecord;

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingFractalNodeListed =
        Scenegraph::ListParameterTable("MeshingFractalNode", kMeshingFractalNodeParameters);
[[maybe_unused]] const bool g_meshingCellsNodeListed =
        Scenegraph::ListParameterTable("MeshingCellsNode", kMeshingCellsNodeParameters);
[[maybe_unused]] const bool g_meshingFbmNodeListed =
        Scenegraph::ListParameterTable("MeshingFbmNode", kMeshingFbmNodeParameters);
[[maybe_unused]] const bool g_meshingTextureMapNodeListed =
        Scenegraph::ListParameterTable("MeshingTextureMapNode", kMeshingTextureMapNodeParameters);
[[maybe_unused]] const bool g_meshingEditableNodeListed =
        Scenegraph::ListParameterTable("MeshingEditableNode", kMeshingEditableNodeParameters);
[[maybe_unused]] const bool g_meshingDisplacementNodeListed =
        Scenegraph::ListParameterTable("MeshingDisplacementNode", kMeshingDisplacementNodeParameters);

// The inverse of the world matrix of the first node linked to a transform
// controller, identity when none is linked.
Core::Matrix44 ControllerInverse(const Scenegraph::NodeInput& input)
{
    // A link can yield null or something other than a scene node, so both are tested before the
    // cast; either case falls through to the identity below.
    if (input.GetNumLinks() > 0)
        if (auto* linked = input.GetNode(0); linked && linked->IsKindOf(Scenegraph::Node::kTypeId))
            return ProceduralShaderGenerator::Inverse(static_cast<Scenegraph::Node*>(linked)->m_worldMatrix);
    return Core::Matrix44();
}

// What the fractal and the cells node share: their transforms, offset,
// weight, colour and enabled flag.
void SetNoiseShapeValues(const NoiseRecord& record, const MeshingBaseNode& node, const Scenegraph::NodeInput& controller,
                         float distanceOffset, float time)
{
    using namespace MeshingRecordValues;
    // The inverse takes a position into the node's own space, which is how NoiseShapeOpening uses
    // it; the scales on the next line come from the matrix before inversion.
    SetMatrix(record, NoiseRecord::kTransform, ProceduralShaderGenerator::Inverse(node.m_worldMatrix));
    SetAxisScales(record, NoiseRecord::kTransformScale, node.m_worldMatrix);
    SetFloat(record, NoiseRecord::kSlot8, distanceOffset);
    SetMatrix(record, NoiseRecord::kSlot2, ControllerInverse(controller));
    SetFloat(record, NoiseRecord::kBlendWeight, node.m_csgBlendWeight.GetValue());
    SetFloat4(record, NoiseRecord::kColour, node.m_materialColour);
    // The enabled state is evaluated for the frame's time and sent as a value, so a node can
    // switch on and off over time while its fragment stays the same.
    SetUInt(record, NoiseRecord::kEnabled, ProceduralShaderGenerator::EnabledAt(&node, time));
}

// The opening and local position of the fractal and cells fragments.
std::string NoiseShapeOpening(const NoiseRecord& record)
{
    // Opens a scope that the calling fragment must close with its own brace; this keeps localPos,
    // d and dist of several nodes from clashing in one shader function. The scaling maps the
    // node's -1..1 box to 0..1: a local coordinate of -1 gives 0, 0 gives 0.5 and 1 gives 1.
    return "\t{\n"
           + FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s) * 0.5f + 0.5f;\n",
                          record.texts[NoiseRecord::kTransform].c_str());
}

} // namespace

// ---- fractal

MeshingFractalNode::MeshingFractalNode()
{
    Scenegraph::NameParameters(*this, kMeshingFractalNodeParameters);
    m_transformController.AddAcceptedType(3);
}
MeshingFractalNode::~MeshingFractalNode() = default;

void MeshingFractalNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                Scenegraph::BaseRenderManager* manager)
{
    MeshingBaseNode::Update(parent, context, manager);
    // Time is accumulated step by step instead of being computed as rate times total time, so a
    // change of rate alters the speed from now on without a jump in the noise. A rate of 2 with a
    // delta of 0.5 adds 0.1. Without a context the time stands still.
    if (context) m_animationTime += m_animationRate.GetValue() * context->m_deltaTime * 0.1f;
}

int32_t MeshingFractalNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The 1 added to the base's count stands for this one input; pushing another input means
    // raising it too.
    out.PushBack(&m_transformController);
    return Node::GetNodeInputs(out) + 1;
}

// Zero and negative counts become 1, so the noise has at least one octave, and large ones stop at
// kMaxOctaves.
int32_t MeshingFractalNode::ClampedOctaves() const { return std::clamp(m_octaves, 1, kMaxOctaves); }

void MeshingFractalNode::FillGeneratorRecord(NoiseRecord& record) const
{
    // Both options are built into the shader text, the type as a choice of function and the
    // octaves as a literal number. Changing either needs new text, unlike gain or lacunarity,
    // which are plain values.
    record.option1 = m_noiseType;
    record.option2 = ClampedOctaves();
}

// Writes one of three noise calls, then brings the result to a distance and hands over to the
// shared combination code. A noise type that is neither 3D nor 4D gets the texture version. The 4D
// version passes the animation time as fourth coordinate, so the pattern changes in place instead
// of sliding. The two computed versions halve localPos, the texture version takes it whole.
std::string MeshingFractalNode::GenerateFragment(ProceduralShaderGenerator&, const NoiseRecord& record, bool)
{
    const char* lacunarity = record.texts[NoiseRecord::kSlot14].c_str();
    const char* gain = record.texts[NoiseRecord::kSlot9].c_str();
    std::string text = NoiseShapeOpening(record);
    if (record.option1 == kNoise3D)
        text += FormatString("\t\tfloat d = FbmSnoise3(localPos * 0.5f, %d, %s, %s);\n", record.option2, lacunarity,
                             gain);
    else if (record.option1 == kNoise4D)
        text += FormatString("\t\tfloat d = FbmSnoise4(float4(localPos * 0.5f, %s), %d, %s, %s);\n",
                             record.texts[NoiseRecord::kSlot7].c_str(), record.option2, lacunarity, gain);
    else text += FormatString("\t\tfloat d = FbmTexture(localPos, %d, %s, %s);\n", record.option2, lacunarity, gain);
    // The offset is added before the doubling on the next line, so it counts twice in dist: noise
    // 1 with offset 0.1 gives 0.43, then 0.86.
    text += FormatString("\t\td = d * 0.33f + %s;\n", record.texts[NoiseRecord::kSlot8].c_str());
    text += "\t\tfloat dist = d * 2.0f;\n";
    text += ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, record.affectColour != 0);
    text += "\t}\n";
    return text;
}

void MeshingFractalNode::SetGeneratorParameters(const NoiseRecord& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    SetNoiseShapeValues(record, *this, m_transformController, m_distanceOffset.GetValue(), frame.time);
    // Sent for every noise type, though only the 4D text refers to this slot, so the setter needs
    // no case distinction.
    SetFloat(record, NoiseRecord::kSlot7, m_animationTime);
    SetFloat(record, NoiseRecord::kSlot9, m_gain.GetValue());
    SetFloat(record, NoiseRecord::kSlot14, m_lacunarity.GetValue());
}

// ---- cells

MeshingCellsNode::MeshingCellsNode()
{
    Scenegraph::NameParameters(*this, kMeshingCellsNodeParameters);
    m_transformController.AddAcceptedType(3);
}
MeshingCellsNode::~MeshingCellsNode() = default;

int32_t MeshingCellsNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_transformController);
    return Node::GetNodeInputs(out) + 1;
}

std::string MeshingCellsNode::GenerateFragment(ProceduralShaderGenerator&, const NoiseRecord& record, bool)
{
    const char* size = record.texts[NoiseRecord::kSlot14].c_str();
    std::string text = NoiseShapeOpening(record);
    // The size multiplies the position, so a larger value gives more and smaller cells: at 4 the
    // node's box spans four noise units along each axis.
    text += FormatString("\t\tfloat d = Worley3D(localPos * %s, %s, false);\n", size,
                         record.texts[NoiseRecord::kSlot9].c_str());
    // The offset is scaled by the size because d is measured in the enlarged noise space: size 4
    // and offset 0.1 subtract 0.4, which is 0.1 in localPos units. It is subtracted here but added
    // in the fractal, so the same sign works the opposite way in the two nodes.
    text += FormatString("\t\td = d - %s * %s;\n", record.texts[NoiseRecord::kSlot8].c_str(), size);
    text += FormatString("\t\tfloat dist = d * %s;\n", record.texts[NoiseRecord::kTransformScale].c_str());
    text += ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, record.affectColour != 0);
    text += "\t}\n";
    return text;
}

void MeshingCellsNode::SetGeneratorParameters(const NoiseRecord& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    SetNoiseShapeValues(record, *this, m_transformController, m_distanceOffset.GetValue(), frame.time);
    SetFloat(record, NoiseRecord::kSlot9, m_jitter.GetValue());
    SetFloat(record, NoiseRecord::kSlot14, m_cellSize.GetValue());
}

// ---- fbm

MeshingFbmNode::MeshingFbmNode() { Scenegraph::NameParameters(*this, kMeshingFbmNodeParameters); }
MeshingFbmNode::~MeshingFbmNode() = default;

// The octave count becomes a loop count of the generated code: a document's
// value is bounded like the fractal's, so that no value can stall the GPU.
void MeshingFbmNode::FillGeneratorRecord(NoiseRecord& record) const
{
    record.option1 = std::min(m_octaves, MeshingFractalNode::kMaxOctaves);
    record.option2 = m_displacementMode;
}

// The slots carry other things here than in the fractal and cells nodes: the transform is the
// world matrix itself, not its inverse, the transform scale holds the noise scale, and the blend
// weight holds a whole colour. Text that reads them must use these types.
void MeshingFbmNode::SetGeneratorParameters(const NoiseRecord& record, const MeshingParameterFrame&)
{
    using namespace MeshingRecordValues;
    SetMatrix(record, NoiseRecord::kTransform, m_worldMatrix);
    SetFloat(record, NoiseRecord::kTransformScale, m_noiseScale.GetValue());
    SetFloat(record, NoiseRecord::kSlot2, m_amplitude.GetValue());
    SetFloat(record, NoiseRecord::kSlot8, m_lacunarity.GetValue());
    SetFloat(record, NoiseRecord::kSlot14, m_gain.GetValue());
    SetFloat4(record, NoiseRecord::kBlendWeight, m_colour0);
    SetFloat4(record, NoiseRecord::kColour, m_colour1);
}

// ---- texture map

MeshingTextureMapNode::MeshingTextureMapNode()
{
    Scenegraph::NameParameters(*this, kMeshingTextureMapNodeParameters);
    m_uvTransform.AddAcceptedType(3);
}
MeshingTextureMapNode::~MeshingTextureMapNode() = default;

int32_t MeshingTextureMapNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_uvTransform);
    return Node::GetNodeInputs(out) + 1;
}

void MeshingTextureMapNode::GetUvTransform(Core::Matrix44& out) const
{
    // Set first so that the caller gets a usable matrix when nothing suitable is linked. The
    // linked node's matrix is returned as it is; inverting it is left to the caller.
    out.SetIdentity();
    if (m_uvTransform.GetNumLinks() > 0)
        if (auto* linked = m_uvTransform.GetNode(0); linked && linked->IsKindOf(Scenegraph::Node::kTypeId))
            out = static_cast<Scenegraph::Node*>(linked)->m_worldMatrix;
}

void MeshingTextureMapNode::SetGeneratorParameters(const NoiseRecord& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    if (!m_colourTexture) {
        // No texture: a neutral one in place of whatever an earlier frame
        // bound (which may be freed by now), with a weight that adds nothing.
        SetTexture(record, NoiseRecord::kColourTexture, frame.generator ? frame.generator->GetNeutralTexture() : nullptr);
        SetFloat(record, NoiseRecord::kBlendWeight, 0.0f);
        SetFloat(record, NoiseRecord::kSlot14, 1.0f);
        // The transforms, colour and falloff radius are not sent on this path and keep their
        // earlier values, which the zero weight makes irrelevant.
        return;
    }
    Core::Matrix44 uv;
    GetUvTransform(uv);
    SetMatrix(record, NoiseRecord::kTransform, ProceduralShaderGenerator::Inverse(m_worldMatrix));
    // With no linked node this is the inverse of the identity, so the texture coordinates stay
    // unchanged.
    SetMatrix(record, NoiseRecord::kSlot2, ProceduralShaderGenerator::Inverse(uv));
    SetTexture(record, NoiseRecord::kColourTexture, m_colourTexture);
    SetFloat4(record, NoiseRecord::kColour, m_materialColour);
    SetFloat(record, NoiseRecord::kBlendWeight, m_blendWeight.GetValue());
    SetFloat(record, NoiseRecord::kSlot7, m_falloffRadius.GetValue());
    SetFloat(record, NoiseRecord::kSlot14, m_falloffPower.GetValue());
}

// ---- editable

MeshingEditableNode::MeshingEditableNode() { Scenegraph::NameParameters(*this, kMeshingEditableNodeParameters); }
MeshingEditableNode::~MeshingEditableNode() = default;

// The code goes in as text, so editing it changes the shader itself, while the three parameters
// below are only values.
void MeshingEditableNode::FillGeneratorRecord(NoiseRecord& record) const { record.texts[NoiseRecord::kEditableCode] = m_code; }

void MeshingEditableNode::SetGeneratorParameters(const NoiseRecord& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    SetMatrix(record, NoiseRecord::kTransform, ProceduralShaderGenerator::Inverse(m_worldMatrix));
    // One factor for the whole matrix, where the fractal and cells nodes send scales by axis.
    SetUniformScale(record, NoiseRecord::kTransformScale, m_worldMatrix);
    SetFloat(record, NoiseRecord::kBlendWeight, m_csgBlendWeight.GetValue());
    SetFloat4(record, NoiseRecord::kColour, m_materialColour);
    // The parameters 0, 1 and 2 go to slots 8, 14 and 2 in that order. Slot 2 is a single float
    // here but a matrix in the fractal and cells nodes.
    SetFloat(record, NoiseRecord::kSlot8, m_param0.GetValue());
    SetFloat(record, NoiseRecord::kSlot14, m_param1.GetValue());
    SetFloat(record, NoiseRecord::kSlot2, m_param2.GetValue());
    SetUInt(record, NoiseRecord::kEnabled, ProceduralShaderGenerator::EnabledAt(this, frame.time));
}

// ---- displacement

MeshingDisplacementNode::MeshingDisplacementNode()
{
    Scenegraph::NameParameters(*this, kMeshingDisplacementNodeParameters);
}
MeshingDisplacementNode::~MeshingDisplacementNode() = default;

} // namespace Tessarine::Fwd
