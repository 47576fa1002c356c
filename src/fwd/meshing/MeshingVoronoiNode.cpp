/*
 * Generates HLSL text for a signed distance to Voronoi cell walls and supplies the buffers,
 * volumes and matrices that the text reads. FillGeneratorRecord notes in option1 whether a
 * particle source is linked, and GenerateFragment turns that into one of two forms. Both find the
 * nearest point first and then measure the planes halfway to other points. Without particles,
 * PrepareGridResources must have filled m_pointVolume on the GPU before HasGeneratorData reports
 * anything to generate. SetGeneratorParameters then fills the record's named slots for whichever
 * source is present.
 */
#include "fwd/meshing/MeshingVoronoiNode.h"

#include "core/system/StringUtils.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshing/MeshingRecordValues.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

using Core::FormatString;
using VoronoiRecord = MeshingNodeRecord;

namespace {

// Shared by the nodes of this class: the constructor hands this slot to m_classEffect, while the
// volume below is taken through TakeShared and returned through ReleaseShared.
BaseShader* g_voronoiEffect = nullptr;
D3D11::VolumeTexture* g_voronoiRandomVolume = nullptr;

// 256^3 words, word i the hash of i, as RGBA8 texels (null on failure).
D3D11::VolumeTexture* MakeRandomVolume()
{
    constexpr uint32_t n = MeshingVoronoiNode::kPointGrid;
    std::vector<uint32_t> words(size_t(n) * n * n);
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = NoiseTextures::Hash(i);
    auto* volume = new D3D11::VolumeTexture();
    // Each texel is one 32-bit word, so a row is 256 * 4 = 1024 bytes. The words are needed only
    // as the initial data of this call.
    if (!volume->Create(n, n, n, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 0, words.data(), n * 4,
                        Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false)) {
        volume->Release();
        return nullptr;
    }
    return volume;
}

// The lines that move one wall of the nearest cell into dist: pointName
// and positionName are the nearest point's and the evaluation position's.
std::string WallLines(const char* pointName, const char* positionName)
{
    // planeDistance is negative on the nearest point's side of the halfway plane. With the nearest
    // point at x = 0, the other at x = 2 and the position at 0.25, the centre is 1 and
    // planeDistance is -0.75, so a solid cell gets +0.75 and the other kind -0.75. Taking min or
    // max over the walls keeps the closest one.
    std::string text = FormatString("\t\t\t\t\t\tfloat3 dir = normalize(particlePos.xyz - %s.xyz);\n", pointName);
    text += FormatString("\t\t\t\t\t\tfloat3 centrePos = (particlePos.xyz + %s.xyz) * 0.5f;\n", pointName);
    text += FormatString("\t\t\t\t\t\tfloat planeDistance = dot(%s.xyz - centrePos, dir);\n", positionName);
    text += "\t\t\t\t\t\tif(solid)\n\t\t\t\t\t\t\tdist=min(dist, -planeDistance);\n\t\t\t\t\t\telse\n"
            "\t\t\t\t\t\t\tdist=max(dist, planeDistance);\n";
    return text;
}

// Emitted before any WallLines text, which only narrows dist. A cell that meets no wall keeps this
// value of 1000 with its sign.
const char* const kSolidStart =
        "\t\t\t\t\t\tif(solid)\n\t\t\t\t\t\t\tdist=1e3;\n\t\t\t\t\t\telse\n\t\t\t\t\t\t\tdist=-1e3;\n";
// Leaves three braces open, which the text after it has to close.
const char* const kNeighbourLoops = "\t\tfor(int z = -1; z <= +1; ++z) {\n\t\t\tfor(int y = -1; y <= +1; ++y) {\n"
                                    "\t\t\t\tfor(int x = -1; x <= +1; ++x) {\n";

// Expects the shader to have pos in scope and leaves the result in dist. The braces opened here
// are closed here too, so GenerateFragment can append the combination directly.
std::string ParticleForm(const VoronoiRecord& record)
{
    const char* buffer = record.texts[VoronoiRecord::kTexture].c_str();
    const std::string loop =
            FormatString("\t\tfor(uint i = 0; i < %s; ++i) {\n", record.texts[VoronoiRecord::kSlot13].c_str());
    // Only live particles (life in w above 0) make cells.
    const std::string particle = FormatString("\t\t\tfloat4 particlePos = %s[i];\n", buffer)
                                 + "\t\t\tif(particlePos.w <= 0.0f) continue;\n";
    // With no live particle within 1000 units the index stays -1, the wall pass is skipped and
    // dist stays 1e3. The strict comparison below keeps the lower index when two distances are
    // equal.
    std::string text = "\t\t\tfloat dist=1e3,closestParticleDistance=1e3;\n\t\t\tint closestParticleIndex=-1;\n";
    text += loop + particle;
    text += "\t\t\t\tfloat particleDistance = distance(pos.xyz,particlePos.xyz);\n"
            "\t\t\t\tif(particleDistance<closestParticleDistance) {\n"
            "\t\t\t\t\tclosestParticleDistance=particleDistance;\n"
            "\t\t\t\t\tclosestParticleIndex=i;\n"
            "\t\t\t\t}\n"
            "\t\t\t}\n"
            "\t\tif(closestParticleIndex>=0) {\n";
    text += FormatString("\t\t\tfloat4 closestParticle=%s[closestParticleIndex];\n", buffer);
    // A selected cell (an index below the count: a shatter pass) is the only
    // one kept; otherwise about half of the cells are solid at random.
    const char* selected = record.texts[VoronoiRecord::kSlot12].c_str();
    // With index 3 selected out of 10, 3 < 10 holds and only cell 3 gets solid = false, which
    // WallLines turns into a negative distance. The random choice depends on the particle's index
    // alone, so it does not vary with the position being evaluated.
    text += FormatString("\t\t\t\t\t\tbool solid = %s < %s ? closestParticleIndex != int(%s)"
                         " : IRand(closestParticleIndex * 1000) < 0x40000000;\n",
                         selected, record.texts[VoronoiRecord::kSlot13].c_str(), selected);
    text += kSolidStart;
    // The nearest particle is left out because its direction to itself would normalise a zero
    // vector.
    text += loop + "\t\t\t\t\t\t\t\t\tif(i!=closestParticleIndex) {\n" + particle;
    text += WallLines("closestParticle", "pos");
    text += "\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n";
    return text;
}

// Works in the node's local space with cells 1/8 wide. A local x of 0.3 gives 0.3 / 0.125 = 2.4,
// hence cell 2, which spans 0.25 to 0.375; a stored x of 0.5 puts its point at 0.3125.
std::string PointGridForm(const VoronoiRecord& record)
{
    // Used in both loops, each of which declares its own offsetCellPos first. The 256 in the
    // sample coordinate is kPointGrid written out, so the two have to change together.
    const std::string cellLines =
            "\t\t\tfloat3 cellOffset = offsetCellPos * cellSize;\n"
            + FormatString(
                    "\t\t\tfloat4 cellData = %s.SampleLevel(PointFilterWrapSampler, offsetCellPos / 256.0f, 0);\n",
                    record.texts[VoronoiRecord::kTexture].c_str())
            + "\t\t\tfloat3 particlePos = cellOffset + cellData.xyz * cellSize;\n";
    std::string text = FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n",
                                    record.texts[VoronoiRecord::kTransform].c_str());
    text += "\t\t\tfloat dist=1e3,closestParticleDistance=1e3;\n"
            "\t\t\tfloat3 cellSize = float3(1.0f, 1.0f, 1.0f) / 8.0f, cellPos = floor(localPos / cellSize);\n"
            "\t\t\tfloat3 closestParticleIndex = float3(0.0f, 0.0f, 0.0f);\n"
            "\t\t\tfloat3 closestParticlePos = float3(0.0f, 0.0f, 0.0f);\n"
            "\t\t\tbool solid = false;\n";
    // The nearest point of the 27 cells around the position.
    text += kNeighbourLoops;
    text += "\t\t\t\t\tfloat3 offsetCellPos=cellPos+float3(x,y,z);\n" + cellLines;
    text += "\t\t\t\tfloat particleDistance = distance(localPos.xyz, particlePos.xyz);\n"
            "\t\t\t\tif(particleDistance<closestParticleDistance) {\n"
            "\t\t\t\t\tclosestParticleDistance=particleDistance;\n"
            "\t\t\t\t\tclosestParticleIndex=offsetCellPos;\n"
            "\t\t\t\t\tclosestParticlePos=particlePos;\n"
            "\t\t\t\t\tsolid = cellData.w > 0.5f;\n"
            "\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n";
    text += kSolidStart;
    // The walls between the nearest cell and its neighbours of the other kind.
    text += kNeighbourLoops;
    // This pass is centred on the cell that owns the nearest point, which may differ from the cell
    // holding the position.
    text += "\t\t\t\t\tfloat3 offsetCellPos=closestParticleIndex+float3(x,y,z);\n"
            "\t\t\t\t\t\t\t\t\tif(x!=0 || y!=0 || z!=0) {\n"
            + cellLines;
    // Neighbours of the same kind add no wall, so touching cells of one kind merge into a single
    // body.
    text += "\t\t\t\t\t\t\t\t\tbool otherSolid = cellData.w > 0.5f;\n\t\t\t\t\t\tif(solid == otherSolid) continue;\n";
    text += WallLines("closestParticlePos", "localPos");
    text += "\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t\t}\n";
    return text;
}

} // namespace

MeshingVoronoiNode::MeshingVoronoiNode() : m_classEffect(g_voronoiEffect, kEffectName)
{
    m_particleNodeInput.AddAcceptedType(kParticleSystemTypeId);
}

MeshingVoronoiNode::~MeshingVoronoiNode()
{
    // The point volume is borrowed from the render target cache and goes back there, whereas the
    // random volume is a reference on a shared object.
    ShadowMapResources::GiveBack(m_pointVolume);
    ReleaseShared(m_randomVolume, g_voronoiRandomVolume);
}

int32_t MeshingVoronoiNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // Pushed before the base class adds its own, so the particle input comes first in the list;
    // the returned count includes it.
    out.PushBack(&m_particleNodeInput);
    return Node::GetNodeInputs(out) + 1;
}

Scenegraph::BaseNode* MeshingVoronoiNode::GetParticleNode() const
{
    // Only the first link counts. A linked node that is not a ParticleSystemSource is treated as
    // no link, which selects the point grid form.
    if (m_particleNodeInput.GetNumLinks() == 0) return nullptr;
    Scenegraph::BaseNode* linked = m_particleNodeInput.GetNode(0);
    return dynamic_cast<const ParticleSystemSource*>(linked) ? linked : nullptr;
}

BaseShader* MeshingVoronoiNode::EffectInUse() { return m_classEffect.Get(m_shader); }

void MeshingVoronoiNode::PrepareGridResources(RenderContext* context, const Core::Matrix44&, int32_t, int32_t, int32_t,
                                              int32_t, int32_t)
{
    // An existing volume ends the call, so the dispatch is not repeated each frame. The checks up
    // to the technique lookup come before the volume is borrowed, so a failure there leaves
    // m_pointVolume null and a later call tries again.
    if (!context || m_pointVolume) return;
    BaseShader* effect = EffectInUse();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!effect || !cache) return;
    if (!m_randomVolume) m_randomVolume = TakeShared(g_voronoiRandomVolume, MakeRandomVolume);
    if (!m_randomVolume) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique(kTechnique);
    if (!technique) return;
    m_pointVolume = cache->GetVolumeTexture(kPointGrid, kPointGrid, kPointGrid, Platform::Gpu::FORMAT_R8G8B8A8_UNORM,
                                            Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1, true);
    if (!m_pointVolume) return;
    if (auto* p = effect->GetVariableBySemantic("RANDOMTEXTURE")) p->SetVolumeTexture(m_randomVolume);
    if (auto* p = effect->GetVariableBySemantic("RWOUTPUTBUFFER"))
        p->SetUnorderedAccessView(m_pointVolume->GetUnorderedAccessView());
    if (!effect->SetTechnique(technique)) return;
    GpuMarker marker(kTechnique);
    // 256 / 4 = 64 groups along each axis, one for each block of 4 texels.
    effect->DispatchAllPasses(*context, kPointGrid / 4, kPointGrid / 4, kPointGrid / 4);
    // Drops the effect's hold on the volume as an output, since Direct3D 11 does not let a
    // resource be written and sampled at the same time and the generated code samples it.
    if (auto* p = effect->GetVariableBySemantic("RWOUTPUTBUFFER")) p->SetUnorderedAccessView(nullptr);
}

bool MeshingVoronoiNode::HasGeneratorData() const { return GetParticleNode() || m_pointVolume; }

void MeshingVoronoiNode::FillGeneratorRecord(VoronoiRecord& record) const { record.option1 = GetParticleNode() ? 1 : 0; }

// The closing brace at the end pairs with the scope that LeafOpening starts, so the combination
// text still sees dist.
std::string MeshingVoronoiNode::GenerateFragment(ProceduralShaderGenerator&, const VoronoiRecord& record, bool)
{
    std::string text = ProceduralShaderGenerator::LeafOpening(record);
    text += record.option1 ? ParticleForm(record) : PointGridForm(record);
    text += ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, true);
    text += "\t\t}\n";
    return text;
}

// kTexture names a structured buffer in the particle form and a volume in the grid form, so the
// branch taken here has to match the option1 the code was generated from.
void MeshingVoronoiNode::SetGeneratorParameters(const VoronoiRecord& record, const MeshingParameterFrame& frame)
{
    using namespace MeshingRecordValues;
    if (Scenegraph::BaseNode* particles = GetParticleNode()) {
        ParticleGPUBufferSet* set = ParticleSystemSource::BuffersOf(particles);
        D3D11::StructuredBuffer* positions = set ? set->m_positionLife : nullptr;
        // The loop reads the buffer at every index below the count.
        const uint32_t count = positions ? std::min(set->m_particleCount, positions->GetElementCount()) : 0u;
        SetBuffer(record, VoronoiRecord::kTexture, positions);
        SetUInt(record, VoronoiRecord::kSlot13, count);
        // kNoSelectedCell is the largest uint32_t, so the shader's test against the count fails
        // and the random choice applies. A negative m_particleIndex converts to a similarly large
        // value: -1 becomes 0xFFFFFFFF.
        SetUInt(record, VoronoiRecord::kSlot12, m_keepSelectedCell ? uint32_t(m_particleIndex) : kNoSelectedCell);
    } else if (m_pointVolume) {
        // The inverse takes the evaluation position into the node's own space, so the cells move,
        // turn and scale with the node.
        SetMatrix(record, VoronoiRecord::kTransform, ProceduralShaderGenerator::Inverse(m_worldMatrix));
        SetVolume(record, VoronoiRecord::kTexture, m_pointVolume);
    }
    // The nearest-surface colour the combination paints with.
    SetFloat4(record, VoronoiRecord::kColour, m_materialColour);
    SetUInt(record, VoronoiRecord::kEnabled, ProceduralShaderGenerator::EnabledAt(this, frame.time));
}

} // namespace Tessarine::Fwd
