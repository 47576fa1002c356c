/*
 * Feeds GPU particle systems into a meshing tree in two ways. The blob node sorts particles
 * through ever finer grids into one distance volume, which its fragment samples. The shape node
 * bins particles into cells, and its fragment loops over the particles of the cell it is in and
 * evaluates a primitive for them. In both, PrepareGridResources has to run before
 * SetGeneratorParameters, which binds what it built, and ReleaseGridResources gives the results
 * back. The shape nodes share one pair of lists, counted by users, whereas a blob node owns its
 * volume alone.
 */
#include "fwd/meshing/MeshingParticleNodes.h"

#include "core/system/StringUtils.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingParticleNode2Listed =
        Scenegraph::ListParameterTable("MeshingParticleNode2", kMeshingParticleNode2Parameters);
[[maybe_unused]] const bool g_meshingParticleSphereNodeListed =
        Scenegraph::ListParameterTable("MeshingParticleSphereNode", kMeshingParticleSphereNodeParameters);

} // namespace

using Core::FormatString;
using MeshingParticleNodesRecord = MeshingNodeRecord;
namespace Gpu = Platform::Gpu;

namespace {

// One pointer for each node class, passed by reference to the m_shader of its nodes, so they refer
// to the same variable.
BaseShader* g_particleBlobEffect = nullptr;
BaseShader* g_particleShapeEffect = nullptr;

void MeshingParticleSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    // An effect that does not declare the semantic is skipped without an error.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

} // namespace

// ---- shared

MeshingParticleBaseNode::MeshingParticleBaseNode(BaseShader*& classEffect, const char* effectName, int32_t maxLinks)
    : m_particleNode("Particle Node", maxLinks), m_shader(classEffect, effectName)
{
    m_particleNode.AddAcceptedType(kParticleSystemTypeId);
}

MeshingParticleBaseNode::~MeshingParticleBaseNode() = default;

// Only the first link is read. A linked node counts as a particle system only once its buffer set
// reports particle buffers, so callers can take a null result as nothing to draw yet.
Scenegraph::BaseNode* MeshingParticleBaseNode::GetParticleSystem() const
{
    Scenegraph::BaseNode* node = m_particleNode.GetNumLinks() ? m_particleNode.GetNode(0) : nullptr;
    ParticleGPUBufferSet* buffers = ParticleSystemSource::BuffersOf(node);
    return buffers && buffers->HasParticleBuffers() ? node : nullptr;
}

// Stricter than GetParticleSystem: it also asks for the position buffer and at least one particle.
// The prepare methods rely on this when they borrow buffers with the particle count as their size.
ParticleGPUBufferSet* MeshingParticleBaseNode::ReadyBuffers() const
{
    Scenegraph::BaseNode* system = GetParticleSystem();
    ParticleGPUBufferSet* buffers = ParticleSystemSource::BuffersOf(system);
    return buffers && buffers->m_positionLife && buffers->m_particleCount ? buffers : nullptr;
}

void MeshingParticleBaseNode::BindParticleBuffers(BaseShader* effect, ParticleGPUBufferSet& buffers)
{
    MeshingPass::BindBuffer(effect, "POSITIONLIFEBUFFER", buffers.m_positionLife);
    MeshingPass::BindBuffer(effect, "VELOCITYTIMEBUFFER", buffers.m_velocityTime);
    MeshingPass::BindBuffer(effect, "COLOURBUFFER", buffers.m_colour);
    MeshingPass::BindBuffer(effect, "PROPERTYBUFFER", buffers.m_property);
    MeshingPass::BindBuffer(effect, "SHADEDCOLOURBUFFER", buffers.m_shadedColour);
    MeshingPass::BindBuffer(effect, "PARTICLEMOTIONBUFFER", buffers.m_motion);
    // The material buffer is looked up by its variable name, unlike the buffers above, which go by
    // semantic.
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(buffers.m_materialBuffer.Get());
}

// ---- particle blobs

MeshingParticleNode2::MeshingParticleNode2() : WithParameters(g_particleBlobEffect, kEffectName, 1)
{
    Scenegraph::NameParameters(*this, kMeshingParticleNode2Parameters);
}

// Only the finished volume outlives a pass; the working buffers and volumes have already gone back
// through finish in GenerateParticleDistances.
MeshingParticleNode2::~MeshingParticleNode2() { MeshingPass::GiveBack(m_distanceVolume); }

int32_t MeshingParticleNode2::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_particleNode);
    out.PushBack(&m_boundingBox);
    return 2 + Node::GetNodeInputs(out);
}

// Widens the unit range by one cell's width at either end before the box matrix is applied. With a
// width of 64 the scale is 1.03125 and the shift -0.015625, so 0 maps to -0.015625 and 1 to
// 1.015625. A linked bounding box replaces the node's own matrix; the two are not combined.
Core::Matrix44 MeshingParticleNode2::GetGridToWorld() const
{
    Scenegraph::BaseNode* box = m_boundingBox.GetNumLinks() ? m_boundingBox.GetNode(0) : nullptr;
    const Core::Matrix44& b = box ? box->m_worldMatrix : m_worldMatrix;
    // The sizes are held at 1 or more, because a grid size of zero would divide by zero below.
    const float w = float(std::max(m_gridWidth, 1u)), h = float(std::max(m_gridHeight, 1u)),
                d = float(std::max(m_gridDepth, 1u));
    Core::Matrix44 s;
    s.m[0][0] = 1.0f + 2.0f / w;
    s.m[1][1] = 1.0f + 2.0f / h;
    s.m[2][2] = 1.0f + 2.0f / d;
    s.m[3][0] = -1.0f / w;
    s.m[3][1] = -1.0f / h;
    s.m[3][2] = -1.0f / d;
    return s * b;
}

// Puts one more mapping in front of the matrix the compute passes use as GRIDTOWORLD.
// SetGeneratorParameters uploads the inverse, which takes a world position to the coordinate at
// which the fragment samples the volume.
Core::Matrix44 MeshingParticleNode2::GetParticleGridTransform() const
{
    return MeshingPass::UnitToSigned() * GetGridToWorld();
}

void MeshingParticleNode2::ReleaseGridResources() { MeshingPass::GiveBack(m_distanceVolume); }

void MeshingParticleNode2::FillGeneratorRecord(MeshingNodeRecord& record) const { record.option2 = m_fieldMode; }

std::string MeshingParticleNode2::GenerateFragment(ProceduralShaderGenerator&, const MeshingNodeRecord& record, bool)
{
    std::string text = ProceduralShaderGenerator::LeafOpening(record);
    text += FormatString("\t\tfloat3 gridWorldPos = mul(float4(pos,1.0f), %s).xyz;\n",
                         record.Name(MeshingParticleNodesRecord::kTransform).c_str());
    // The coordinate is not clamped, so the sampler's border decides what a point outside the
    // volume reads.
    text += FormatString("\t\tfloat dist = %s.SampleLevel(BorderLinearFilterSampler, gridWorldPos, 0);\n",
                         record.Name(MeshingParticleNodesRecord::kTexture).c_str());
    text += "\t\tfloat4 particleCol = 1.0f;\n";
    text += ProceduralShaderGenerator::AppendCsgCombination(record, "particleCol", true);
    text += "\t}\n";
    return text;
}

void MeshingParticleNode2::SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame)
{
    Scenegraph::BaseNode* system = GetParticleSystem();
    uint32_t enabled = ProceduralShaderGenerator::EnabledAt(this, frame.time);
    // The particle system's own enabled state and time range count too: the shape is on only when
    // both results are on.
    if (system) enabled &= ProceduralShaderGenerator::EnabledAt(system, frame.time);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kEnabled)) p->SetUInt(enabled);
    if (!system) return;
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kTransform))
        p->SetMatrix(ProceduralShaderGenerator::Inverse(GetParticleGridTransform()));
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kTexture)) p->SetVolumeTexture(m_distanceVolume);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kBlendWeight)) p->SetFloat(m_csgBlendWeight.GetValue());
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kColour)) p->SetFloat4(m_materialColour);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kSlot13)) p->SetUInt3(m_gridWidth, m_gridHeight, m_gridDepth);
}

// The checks come before the old volume is given back, so a call without effect, buffers or
// context keeps the last result. Past them the old volume is gone, and a pass that fails leaves
// the node with none.
void MeshingParticleNode2::PrepareGridResources(RenderContext* context, const Core::Matrix44&, int32_t width,
                                                int32_t height, int32_t depth, int32_t outputPotentials, int32_t)
{
    BaseShader* effect = m_shader.InUse();
    ParticleGPUBufferSet* buffers = ReadyBuffers();
    if (!effect || !buffers || !context) return;
    MeshingPass::GiveBack(m_distanceVolume);
    // Negative sizes become 0 before the cast, since -1 would turn into 4294967295. The sizes have
    // to be stored before the pass runs because GetGridToWorld reads them for the margin; they do
    // not set the resolution of the volume, which is kOutputResolution.
    m_gridWidth = uint32_t(std::max(width, 0));
    m_gridHeight = uint32_t(std::max(height, 0));
    m_gridDepth = uint32_t(std::max(depth, 0));
    GpuMarker marker("GenerateParticleDistances");
    GenerateParticleDistances(context, effect, *buffers, outputPotentials);
}

// Gathers the active particles, then refines level by level: count the particles of each cell,
// allocate ranges in a list, assign the particles to those ranges, and write the workload that
// drives the next level. The last workload drives the pass that writes the distances. A single
// argument buffer serves the indirect dispatches and is rewritten between the stages, so an
// indirect pass must run before the next GenerateDispatchRaw replaces its counts.
void MeshingParticleNode2::GenerateParticleDistances(RenderContext* context, BaseShader* effect,
                                                     ParticleGPUBufferSet& buffers, int32_t outputPotentials)
{
    D3D11::DrawIndirectArgumentBuffer* arguments = MeshingPass::DispatchArguments(m_arguments);
    if (!arguments) return;
    const uint32_t n = buffers.m_particleCount;
    // The floor keeps the inverse finite: a size of 0 gives 1 / 0.0001 = 10000.
    const float size = std::max(m_particleSize.GetValue(), 0.0001f);
    // Maps the softness to at most 1: 0.45 gives 0.5, and 0.9 or more gives 1. The lower limit
    // keeps the result above zero.
    const float blob = std::clamp(m_blobSoftness.GetValue(), 0.001f, 0.9f) / 0.9f;
    MeshingPass::SetFloat(effect, "INVPARTICLESIZE", 1.0f / size);
    MeshingPass::SetFloat(effect, "PARTICLESIZE", size);
    MeshingPass::SetFloat(effect, "BLOBAMOUNT", blob);
    BindParticleBuffers(effect, buffers);
    MeshingPass::SetInt(effect, "OUTPUTPOTENTIALS", outputPotentials);
    MeshingPass::SetUInt(effect, "MAXNUMPARTICLES", n);
    // The capacities have to be the sizes the index and workload buffers are borrowed with below,
    // as they tell the effect how many entries there are.
    MeshingPass::SetUInt(effect, "INDEXCAPACITY", m_indexCapacity);
    MeshingPass::SetUInt(effect, "WORKLOADCAPACITY", m_workloadCapacity);
    MeshingPass::SetFloat(effect, "SIZERANDOMNESS", m_sizeRandomness.GetValue());
    const Core::Matrix44 gridToWorld = GetGridToWorld();
    MeshingParticleSetMatrix(effect, "GRIDTOWORLD", gridToWorld);
    MeshingParticleSetMatrix(effect, "WORLDTOGRID", ProceduralShaderGenerator::Inverse(gridToWorld));
    float scales[4];
    ProceduralShaderGenerator::AxisScales(gridToWorld, scales);
    // A box flattened along an axis would give a scale of zero; the floor keeps the three values
    // positive.
    MeshingPass::SetFloat3(effect, "GRIDTOWORLDSCALING", std::max(scales[0], 0.001f), std::max(scales[1], 0.001f),
                           std::max(scales[2], 0.001f));
    // An error distance of 0.5 gives 0.05, and values from 1 upwards stop at 0.1.
    const float errorBound = std::clamp(m_errorDistance.GetValue() * 0.1f, 0.0f, 0.1f);

    D3D11::StructuredBuffer* countBuffer = MeshingPass::BorrowBuffer(4, 4, false);
    // Borrowed with the last argument true, like the workload below: these are the two buffers
    // whose counters are reset and then turned into dispatch arguments.
    D3D11::StructuredBuffer* active = MeshingPass::BorrowBuffer(n, 16, true);
    D3D11::StructuredBuffer* index = nullptr;
    D3D11::StructuredBuffer* workload = nullptr;
    D3D11::VolumeTexture* brick = nullptr;
    D3D11::VolumeTexture* counts = nullptr;
    D3D11::VolumeTexture* offsets = nullptr;
    D3D11::VolumeTexture* brickIndex[4] = {};
    // The common way out once resources are borrowed. It captures by reference, so it returns
    // whatever the pointers hold at the time of the call, including those swapped inside the level
    // loop. Resources are unbound before they go back, so the effect keeps no binding to something
    // another pass may borrow next. A resource held only in a local of an inner block is not
    // covered and has to be returned there.
    auto finish = [&] {
        for (const char* s : {"RWACTIVEPARTICLEBUFFER", "ACTIVEPARTICLEBUFFER", "RWWORKLOADBUFFER", "WORKLOADBUFFER",
                              "RWCELLPARTICLEINDEXBUFFER", "CELLPARTICLEINDEXBUFFER", "RWCOUNTERBUFFER"})
            MeshingPass::BindBuffer(effect, s, nullptr);
        for (const char* s : {"RWBRICKDISTANCETEXTURE", "BRICKDISTANCETEXTURE", "RWCELLCOUNTTEXTURE",
                              "CELLCOUNTTEXTURE", "RWCELLOFFSETTEXTURE", "CELLOFFSETTEXTURE",
                              "RWBRICKINDEXDISTANCETEXTURE", "BRICKINDEXDISTANCETEXTURE0", "BRICKINDEXDISTANCETEXTURE1",
                              "BRICKINDEXDISTANCETEXTURE2", "BRICKINDEXDISTANCETEXTURE3", "RWDISTANCETEXTURE"})
            MeshingPass::BindVolume(effect, s, nullptr);
        MeshingPass::GiveBack(countBuffer);
        MeshingPass::GiveBack(active);
        MeshingPass::GiveBack(index);
        MeshingPass::GiveBack(workload);
        MeshingPass::GiveBack(brick);
        MeshingPass::GiveBack(counts);
        MeshingPass::GiveBack(offsets);
        for (D3D11::VolumeTexture*& v : brickIndex) MeshingPass::GiveBack(v);
    };
    if (!countBuffer || !active) {
        finish();
        return;
    }
    // A borrowed buffer can come with old contents and an old counter, and the counter is what
    // sets the size of the next dispatch.
    active->ClearUnorderedAccessView(0);
    active->ResetCounter();
    MeshingPass::BindBuffer(effect, "RWACTIVEPARTICLEBUFFER", active);
    MeshingPass::Run(context, effect, "GatherActiveParticles", n / 64, 1, 1);
    // D3D11 does not keep a resource bound for writing and reading at once, so the write binding
    // is removed before the same buffer is bound as input. The passes below follow the same
    // pattern.
    MeshingPass::BindBuffer(effect, "RWACTIVEPARTICLEBUFFER", nullptr);
    // The number of gathered particles becomes the indirect dispatch that both root-level passes
    // use.
    arguments->GetGenerator()->GenerateDispatchRaw(arguments, active, 0, 32, 4194304);
    MeshingPass::BindBuffer(effect, "ACTIVEPARTICLEBUFFER", active);

    static const char* const kLevelTechniques[] = {"CountParticlesInCellsRoot", "AssignParticlesToCellsRoot",
                                                   "CountParticlesInCellsLevel", "AssignParticlesToCellsLevel",
                                                   "AllocateCellsRoot"};
    bool levels = true;
    // The five techniques are needed together; if one is missing the pass ends here without a
    // volume.
    for (const char* t : kLevelTechniques) levels = levels && effect->GetTechnique(t);
    // These two are tested separately: without them workload stays null, and the final block,
    // which asks for a workload, is skipped.
    const bool workloads = effect->GetTechnique("GenerateWorkload") && effect->GetTechnique("GenerateWorkloadLast");
    if (!levels) {
        finish();
        return;
    }
    {
        GpuMarker levelsMarker("ProceduralParticleLevels");
        // The first level reads the gathered particles; later ones read the index list and
        // workload left by the level before. The level count must not exceed the four slots of
        // brickIndex.
        for (uint32_t level = 0; level < kLevels; ++level) {
            GpuMarker levelMarker("DoLevel");
            // The resolution grows fourfold per axis with the level: 4, 16, 64, 256 for levels 0
            // to 3.
            const uint32_t r = 4u << (2 * level);
            // The grids are borrowed anew because their size changes. index and workload are kept
            // here, since this level still reads them as its input.
            MeshingPass::GiveBack(counts);
            MeshingPass::GiveBack(offsets);
            MeshingPass::GiveBack(brick);
            brick = MeshingPass::BorrowVolume(r, r, r, Gpu::FORMAT_R32_SINT);
            counts = MeshingPass::BorrowVolume(r, r, r, Gpu::FORMAT_R32_UINT);
            offsets = MeshingPass::BorrowVolume(r, r, r, Gpu::FORMAT_R32_UINT);
            // A buffer of its own, because the assign pass writes this level's list while the list
            // of the level before is bound for reading.
            D3D11::StructuredBuffer* levelIndex = MeshingPass::BorrowBuffer(m_indexCapacity, 4, false);
            if (!brick || !counts || !offsets || !levelIndex) {
                // finish does not know levelIndex, so it has to be given back here.
                MeshingPass::GiveBack(levelIndex);
                finish();
                return;
            }
            counts->ClearUnorderedAccessView(0);
            // The largest signed 32-bit value, so a cell that receives no distance stays at the
            // far end of the range.
            brick->ClearUnorderedAccessView(0x7FFFFFFFu);
            // Level 0 has no level before it, so both inputs are cleared.
            MeshingPass::BindBuffer(effect, "WORKLOADBUFFER", level ? workload : nullptr);
            MeshingPass::BindBuffer(effect, "CELLPARTICLEINDEXBUFFER", level ? index : nullptr);
            MeshingPass::BindVolume(effect, "RWBRICKDISTANCETEXTURE", brick);
            MeshingPass::BindVolume(effect, "RWCELLCOUNTTEXTURE", counts);
            MeshingPass::SetGrid(effect, r, r, r);
            // The diagonal of one cell of a unit cube: about 0.433 at r = 4 and 0.108 at r = 16.
            const float cell = std::sqrt(3.0f) / float(r);
            MeshingPass::SetFloat(effect, "CELLSIZE", cell);
            // The reach shrinks with the cells but not below the error bound: r = 4 gives 0.52,
            // while r = 64 gives 0.032, which an error bound of 0.1 lifts to 0.1.
            float threshold = std::max(1.2f * cell, errorBound);
            // With smooth blending, particles influence each other over a distance, so the reach
            // must not fall below the particle size times the blob amount, however small the cells
            // are.
            if (m_fieldMode == kSmoothBlend) threshold = std::max(threshold, m_particleSize.GetValue() * blob);
            MeshingPass::SetFloat(effect, "DISTANCETHRESHOLD", threshold);
            MeshingPass::RunIndirect(context, effect,
                                     level ? "CountParticlesInCellsLevel" : "CountParticlesInCellsRoot", arguments);

            brickIndex[level] = MeshingPass::BorrowVolume(r, r, r, Gpu::FORMAT_R16_FLOAT);
            // The allocation counter starts at zero for each level, as each level fills a new
            // index list.
            countBuffer->ClearUnorderedAccessView(0);
            // counts and brick change from output to input here, so their write bindings go first.
            MeshingPass::BindVolume(effect, "RWCELLCOUNTTEXTURE", nullptr);
            MeshingPass::BindVolume(effect, "RWBRICKDISTANCETEXTURE", nullptr);
            MeshingPass::BindVolume(effect, "CELLCOUNTTEXTURE", counts);
            MeshingPass::BindVolume(effect, "RWCELLOFFSETTEXTURE", offsets);
            MeshingPass::BindBuffer(effect, "RWCOUNTERBUFFER", countBuffer);
            MeshingPass::BindVolume(effect, "BRICKDISTANCETEXTURE", brick);
            MeshingPass::BindVolume(effect, "RWBRICKINDEXDISTANCETEXTURE", brickIndex[level]);
            // The dispatch counts are a quarter of the resolution: 1 for r = 4, 4 for r = 16, 16
            // for r = 64. This pass covers the whole grid and so does not use the indirect
            // arguments.
            MeshingPass::Run(context, effect, "AllocateCellsRoot", std::max(r / 4, 1u), std::max(r / 4, 1u),
                             std::max(r / 4, 1u));
            MeshingPass::BindVolume(effect, "RWBRICKINDEXDISTANCETEXTURE", nullptr);
            MeshingPass::BindVolume(effect, "BRICKDISTANCETEXTURE", nullptr);
            MeshingPass::BindBuffer(effect, "RWCOUNTERBUFFER", nullptr);
            MeshingPass::BindVolume(effect, "RWCELLOFFSETTEXTURE", nullptr);
            MeshingPass::BindVolume(effect, "CELLCOUNTTEXTURE", nullptr);

            // Allocation has finished with the counts, so the same texture starts from zero again
            // for the assign pass, which fills it while the offsets say where a cell's range
            // begins.
            counts->ClearUnorderedAccessView(0);
            MeshingPass::BindVolume(effect, "RWCELLCOUNTTEXTURE", counts);
            MeshingPass::BindVolume(effect, "CELLOFFSETTEXTURE", offsets);
            MeshingPass::BindBuffer(effect, "RWCELLPARTICLEINDEXBUFFER", levelIndex);
            // Runs with the same arguments as the count pass above, so both passes go over the
            // same input; the arguments must not be rewritten between them.
            MeshingPass::RunIndirect(context, effect,
                                     level ? "AssignParticlesToCellsLevel" : "AssignParticlesToCellsRoot", arguments);
            MeshingPass::BindBuffer(effect, "RWCELLPARTICLEINDEXBUFFER", nullptr);
            MeshingPass::BindVolume(effect, "RWCELLCOUNTTEXTURE", nullptr);

            // Only now is the list of the level before no longer read. It is unbound and returned,
            // and this level's list takes its place as the input of the next level or of the final
            // pass.
            MeshingPass::BindBuffer(effect, "CELLPARTICLEINDEXBUFFER", nullptr);
            MeshingPass::GiveBack(index);
            index = levelIndex;
            MeshingPass::BindVolume(effect, "CELLCOUNTTEXTURE", counts);
            // The old workload was input to both indirect passes of this level, so it could not be
            // returned any earlier.
            MeshingPass::BindBuffer(effect, "WORKLOADBUFFER", nullptr);
            MeshingPass::GiveBack(workload);
            if (workloads) {
                workload = MeshingPass::BorrowBuffer(m_workloadCapacity, 16, true);
                if (!workload) {
                    finish();
                    return;
                }
                // Without the reset, a count left in a reused buffer would enter the next
                // dispatch.
                workload->ResetCounter();
                MeshingPass::BindBuffer(effect, "RWWORKLOADBUFFER", workload);
                MeshingPass::BindBuffer(effect, "RWCOUNTERBUFFER", countBuffer);
                // The last level has its own technique, because its entries go to the distance
                // pass and not to another level.
                MeshingPass::Run(context, effect, level == kLevels - 1 ? "GenerateWorkloadLast" : "GenerateWorkload",
                                 std::max(r / 4, 1u), std::max(r / 4, 1u), std::max(r / 4, 1u));
                MeshingPass::BindBuffer(effect, "RWWORKLOADBUFFER", nullptr);
                MeshingPass::BindBuffer(effect, "RWCOUNTERBUFFER", nullptr);
                // Entries beyond the buffer were dropped: the dispatch covers
                // the buffer at most.
                arguments->GetGenerator()->GenerateDispatchRaw(arguments, workload, 0, 1, m_workloadCapacity);
            }
            MeshingPass::BindVolume(effect, "CELLOFFSETTEXTURE", nullptr);
            MeshingPass::BindVolume(effect, "CELLCOUNTTEXTURE", nullptr);
        }
    }

    // When a technique or the workload is missing, the block is skipped and the node stays without
    // a volume.
    if (effect->GetTechnique("GenerateMinDistances") && effect->GetTechnique("GenerateSmoothMinDistances")
        && effect->GetTechnique("GenerateDistancesBase") && workload) {
        GpuMarker minMarker("ProceduralParticleMinDistances");
        MeshingPass::GiveBack(brick);
        static const char* const kBrickIndex[4] = {"BRICKINDEXDISTANCETEXTURE0", "BRICKINDEXDISTANCETEXTURE1",
                                                   "BRICKINDEXDISTANCETEXTURE2", "BRICKINDEXDISTANCETEXTURE3"};
        // The four slots are bound in any case; one whose level was not built gets null, which
        // also clears a binding left there.
        for (uint32_t i = 0; i < 4; ++i) MeshingPass::BindVolume(effect, kBrickIndex[i], brickIndex[i]);
        const uint32_t r = kOutputResolution;
        // The output has a fixed resolution, whatever grid size the root asked for. It is kept out
        // of the pointers finish returns, so it survives the clean-up.
        D3D11::VolumeTexture* output = MeshingPass::BorrowVolume(r, r, r, Gpu::FORMAT_R16_FLOAT);
        if (output) {
            MeshingPass::BindVolume(effect, "RWDISTANCETEXTURE", output);
            MeshingPass::BindBuffer(effect, "WORKLOADBUFFER", workload);
            MeshingPass::BindBuffer(effect, "CELLPARTICLEINDEXBUFFER", index);
            MeshingPass::SetGrid(effect, r, r, r);
            MeshingPass::SetFloat(effect, "CELLSIZE", std::sqrt(3.0f) / float(r));
            // The direct pass runs over the output grid first, and the indirect one then works
            // through the entries of the last workload on the same texture. The order matters, as
            // the base pass would otherwise write over the finer result.
            MeshingPass::Run(context, effect, "GenerateDistancesBase", r / 4, r / 4, r / 4);
            MeshingPass::RunIndirect(context, effect,
                                     m_fieldMode == kSmoothBlend ? "GenerateSmoothMinDistances"
                                                                 : "GenerateMinDistances",
                                     arguments);
            // The write binding is removed before the node takes the volume, which
            // SetGeneratorParameters later hands to the root's shader for reading.
            MeshingPass::BindVolume(effect, "RWDISTANCETEXTURE", nullptr);
            m_distanceVolume = output;
        }
    }
    // Reached on success as well; it returns the working resources and leaves m_distanceVolume
    // alone.
    finish();
}

// ---- particle shapes

namespace {

// The particle and rotation lists of the particle shapes a root prepares
// before it renders: each shape appends its cells' entries behind those of
// the shapes before it (its cells hold where they start), so the root's
// code reads two buffers however many shapes it has. Borrowed by the first
// shape that prepares, given back when the last one releases.
struct SharedShapeLists {
    D3D11::StructuredBuffer* particles = nullptr;
    D3D11::StructuredBuffer* rotations = nullptr;
    D3D11::StructuredBuffer* count = nullptr;
    // How many shape nodes hold the lists at present. The buffers exist exactly while this is
    // above zero.
    uint32_t users = 0;
};
SharedShapeLists g_shapeLists;

// Registers one more user and borrows the buffers for the first. The capacity is read only at that
// moment. Each successful call needs one DropShapeLists.
bool TakeShapeLists(uint32_t capacity)
{
    SharedShapeLists& lists = g_shapeLists;
    if (lists.users == 0) {
        lists.count = MeshingPass::BorrowBuffer(4, 4, false);
        lists.particles = MeshingPass::BorrowBuffer(capacity, 16, false);
        lists.rotations = MeshingPass::BorrowBuffer(capacity, 16, false);
        // If one of the three is missing, the others go back and the user count stays at zero, so
        // the next shape tries again from the start.
        if (!lists.count || !lists.particles || !lists.rotations) {
            MeshingPass::GiveBack(lists.count);
            MeshingPass::GiveBack(lists.particles);
            MeshingPass::GiveBack(lists.rotations);
            return false;
        }
        // The count is cleared only on a fresh borrow. If the first shape appended 500 entries,
        // the next one has to find 500 here to start behind them.
        lists.count->ClearUnorderedAccessView(0);
    }
    ++lists.users;
    return true;
}

void DropShapeLists()
{
    SharedShapeLists& lists = g_shapeLists;
    // A call without users is ignored, which keeps the unsigned count from wrapping round;
    // otherwise only the last user goes on to return the buffers.
    if (lists.users == 0 || --lists.users > 0) return;
    MeshingPass::GiveBack(lists.count);
    MeshingPass::GiveBack(lists.particles);
    MeshingPass::GiveBack(lists.rotations);
}

} // namespace

MeshingParticleSphereNode::MeshingParticleSphereNode()
    : WithParameters(g_particleShapeEffect, kEffectName, Scenegraph::NodeInput::kMaxLinks)
{
    Scenegraph::NameParameters(*this, kMeshingParticleSphereNodeParameters);
}

// In a destructor the virtual call resolves to this class's own version, which is the one wanted
// here.
MeshingParticleSphereNode::~MeshingParticleSphereNode() { ReleaseGridResources(); }

int32_t MeshingParticleSphereNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_particleNode);
    return 1 + Node::GetNodeInputs(out);
}

// Gives up the rotations too, so the next preparation starts them from zero.
void MeshingParticleSphereNode::ReleaseGridResources()
{
    MeshingPass::GiveBack(m_cellVolume);
    ReleaseLists();
    MeshingPass::GiveBack(m_rotationBuffer);
}

void MeshingParticleSphereNode::ReleaseLists()
{
    // m_particleList doubles as the mark that this node is counted as a user. Testing and clearing
    // it makes a second call harmless, where a second drop would take the count of another shape.
    // The pointers are only cleared, since the buffers belong to the shared lists.
    if (!m_particleList) return;
    m_particleList = nullptr;
    m_rotationList = nullptr;
    DropShapeLists();
}

void MeshingParticleSphereNode::FillGeneratorRecord(MeshingNodeRecord& record) const
{
    // GenerateFragment picks the distance formula by this value while writing the text, so another
    // primitive needs the shader to be generated again.
    record.option1 = m_primitiveType;
}

// Writes a loop over the particles of the cell the sample falls in. The cell holds where its
// entries start and how many there are; an entry gives the position in xyz and the size in w, and
// the rotation list is read at the same index. The loop keeps the nearest distance, which the CSG
// combination then merges with the rest of the tree.
std::string MeshingParticleSphereNode::GenerateFragment(ProceduralShaderGenerator& generator,
                                                        const MeshingNodeRecord& record, bool)
{
    std::string text = "\t{\n";
    // A cell without particles leaves this large value, so it counts as far from any surface.
    text += "\t\tfloat dist = 10000.0f;\n";
    // With world-space input the sample position runs from -1 to 1 and is brought to 0 to 1: -1
    // gives 0, 0 gives 0.5. Otherwise it is used as it is.
    text += generator.IsWorldSpaceInput()
                    ? "\t\tfloat3 samplePos = \tfloat3(particleSamplePos.x, particleSamplePos.y, particleSamplePos.z) "
                      "* 0.5f + 0.5f ;\n"
                    : "\t\tfloat3 samplePos = \tfloat3(particleSamplePos.x, particleSamplePos.y, particleSamplePos.z) "
                      ";\n";
    // The conversion to uint cuts the fraction off: 0.3 in a grid of 32 gives 9.6 and so cell 9.
    text += FormatString("\t\tuint3 cellPos = uint3(samplePos * float3(%s));\n", record.Name(MeshingParticleNodesRecord::kSlot13).c_str());
    text += FormatString("\t\tuint2 cellValue = %s.Load(uint4(cellPos,0));\n", record.Name(MeshingParticleNodesRecord::kTexture).c_str());
    text += "\t\t[allow_uav_condition] [loop] for(uint i = 0; i < cellValue.y; ++i) {\n";
    text += FormatString("\t\t\tfloat4 particlePos = %s[cellValue.x + i];\n",
                         record.Name(MeshingParticleNodesRecord::kColourTexture).c_str());
    text += FormatString("\t\t\tfloat4 particleRot = %s[cellValue.x + i];\n",
                         record.Name(MeshingParticleNodesRecord::kRotationBuffer).c_str());
    text += "\t\t\t\tfloat3 toParticlePos = particlePos.xyz - pos.xyz;\n";
    // Rotating the offset into the particle's frame lets the formulas below assume a primitive
    // aligned with the axes.
    text += "\t\t\t\ttoParticlePos = RotatePointByQuaternion(toParticlePos, particleRot);\n";
    switch (record.option1) {
    case kBox:
        // The size is half the edge. With size 1, an offset of (2, 0, 0) gives 0 + 1 = 1, and the
        // centre gives -1 + 0 = -1.
        text += "\t\t\tfloat3 boxDistAxis = abs(toParticlePos) - particlePos.w;\n";
        text += "\t\t\tfloat pd = min(max(boxDistAxis.x, max(boxDistAxis.y, boxDistAxis.z)), 0.0f) + "
                "length(max(boxDistAxis,0.0f));\n";
        break;
    case kTorus:
        // The ring has a radius of 0.8 and the tube one of 0.5 times the size. With size 1, an
        // offset of (1.3, 0, 0) leaves 0.5 - 0.5 = 0, the outer edge.
        text += "\t\t\tfloat2 torusQ = float2(length(toParticlePos.xz) - (particlePos.w*0.8f), toParticlePos.y);\n";
        text += "\t\t\tfloat pd = length(torusQ) - particlePos.w*0.5f;\n";
        break;
    case kTriangularPrism:
        // The sides lie at half the size from the axis and the end faces at a quarter of the size
        // along z; 0.866025 is the sine of 60 degrees.
        text += "\t\t\tfloat3 boxDistAxis = abs(toParticlePos);\n";
        text += "\t\t\tfloat2 prismDists = float2(particlePos.w, particlePos.w * 0.25);\n";
        text += "\t\t\tfloat pd = max(boxDistAxis.z - prismDists.y, max(boxDistAxis.x * 0.866025 + "
                "toParticlePos.y*0.5, -toParticlePos.y) - prismDists.x*0.5);\n";
        break;
    case kHexagonalPrism:
        // The size is the distance from the axis to a corner, which lies on x; the flat sides
        // across y are at 1 / 1.1547 = 0.866 times the size. The end faces are at half the size
        // along z.
        text += "\t\t\tfloat3 boxDistAxis = abs(toParticlePos);\n";
        text += "\t\t\tfloat2 prismDists = float2(particlePos.w, particlePos.w * 0.5);\n";
        text += "\t\t\tfloat pd = max(boxDistAxis.z - prismDists.y, max(boxDistAxis.x + boxDistAxis.y * 0.57735f, "
                "boxDistAxis.y * 1.1547f) - prismDists.x);\n";
        break;
    default:
        // Plain and smooth spheres both take this formula; they differ only in how the distances
        // are merged below.
        text += "\t\t\tfloat pd = length(toParticlePos) - particlePos.w;\n";
        break;
    }
    // A smooth minimum over a blend width of 0.2. For the first particle dist is still 10000, so h
    // is 0 and the result is pd itself. Two equal distances of 0.5 give h = 0.5 and 0.5 - 0.2 x
    // 0.25 = 0.45, which bulges the surface where spheres meet.
    if (record.option1 == kSmoothSpheres) {
        text += "\t\t\t\tfloat b = 0.2f;\n";
        text += "\t\t\t\tfloat h = saturate( 0.5+0.5*(pd-dist) / b );\n";
        text += "\t\t\t\tdist = lerp(pd, dist, h) - b * h * (1.0f-h);\n";
    } else {
        text += "\t\t\tdist = min(dist, pd);\n";
    }
    text += "\t\t}\n";
    text += "\t\tfloat4 particleCol = 1.0f;\n";
    text += ProceduralShaderGenerator::AppendCsgCombination(record, "particleCol", true);
    text += "\t}\n";
    return text;
}

void MeshingParticleSphereNode::SetGeneratorParameters(const MeshingNodeRecord& record,
                                                       const MeshingParameterFrame& frame)
{
    if (!GetParticleSystem()) return;
    // This matrix belongs to the whole shader and not to one record, so several shapes write the
    // same variable. It comes from the last PrepareGridResources, which is why the shapes of a
    // root have to be prepared with the same grid transform.
    if (frame.shader)
        if (D3D11::ShaderParam* p = frame.shader->GetVariableBySemantic("PARTICLEGRIDTRANSFORM"))
            p->SetMatrix(ProceduralShaderGenerator::Inverse(m_gridToWorld));
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kTexture)) p->SetVolumeTexture(m_cellVolume);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kColourTexture)) p->SetStructuredBuffer(m_particleList);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kRotationBuffer)) p->SetStructuredBuffer(m_rotationList);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kBlendWeight)) p->SetFloat(m_csgBlendWeight.GetValue());
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kColour)) p->SetFloat4(m_materialColour);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kSlot13))
        p->SetInt3(m_gridDimension, m_gridDimension, m_gridDimension);
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kSlot7)) p->SetFloat(m_potentialCutoff.GetValue());
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kSlot14)) p->SetFloat(m_particleSize.GetValue());
    if (D3D11::ShaderParam* p = record.Param(MeshingParticleNodesRecord::kEnabled))
        p->SetUInt(ProceduralShaderGenerator::EnabledAt(this, frame.time));
}

// Turns the particles' rotations a step further, then bins the particles into a grid of cells and
// appends their entries to the shared lists. The root's grid size is not used; m_gridDimension
// sets the cells along each axis. On failure the node ends up with neither cells nor lists.
void MeshingParticleSphereNode::PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform,
                                                     int32_t, int32_t, int32_t, int32_t outputPotentials,
                                                     int32_t signedRange)
{
    BaseShader* effect = m_shader.InUse();
    ParticleGPUBufferSet* buffers = ReadyBuffers();
    if (!effect || !buffers || !context) return;
    MeshingPass::GiveBack(m_cellVolume);
    // The node's earlier share is dropped before a new one is taken, so it is not counted as a
    // user twice.
    ReleaseLists();
    m_gridToWorld = gridTransform;

    const uint32_t n = buffers->m_particleCount;
    // At least one cell, which keeps the inverse on the next line finite.
    const int32_t d = std::max(m_gridDimension, 1);
    const float inv = 1.0f / float(d);
    const float size = std::max(m_particleSize.GetValue(), 0.0001f);
    MeshingPass::SetInt(effect, "GRIDDIMENSION", d);
    MeshingPass::SetFloat3(effect, "GRIDSIZE", float(d), float(d), float(d));
    MeshingPass::SetFloat3(effect, "INVGRIDSIZE", inv, inv, inv);
    MeshingPass::SetFloat(effect, "INVPARTICLESIZE", 1.0f / size);
    MeshingPass::SetFloat(effect, "PARTICLESIZE", size);
    MeshingPass::SetFloat(effect, "POTENTIALCUTOFF", m_potentialCutoff.GetValue());
    BindParticleBuffers(effect, *buffers);
    MeshingPass::SetInt(effect, "OUTPUTPOTENTIALS", outputPotentials);
    MeshingPass::SetUInt(effect, "MAXNUMPARTICLES", n);
    MeshingPass::SetUInt(effect, "LISTCAPACITY", m_listCapacity);
    MeshingParticleSetMatrix(effect, "WORLDTOGRID", ProceduralShaderGenerator::Inverse(gridTransform));
    MeshingParticleSetMatrix(effect, "GRIDTOWORLD", gridTransform);
    // Scale and bias take a grid coordinate from 0 to 1 into the range of the grid matrix: 0.25
    // becomes -0.5 for a signed range and stays 0.25 otherwise.
    MeshingPass::SetFloat(effect, "GRIDWORLDSCALE", signedRange ? 2.0f : 1.0f);
    MeshingPass::SetFloat(effect, "GRIDWORLDBIAS", signedRange ? -1.0f : 0.0f);

    // The rotations carry over from one call to the next, so the buffer is kept as long as the
    // particle count stays the same. A changed count brings a new buffer, cleared to zero.
    if (m_rotationBuffer && m_rotationBuffer->GetElementCount() != n) MeshingPass::GiveBack(m_rotationBuffer);
    if (!m_rotationBuffer) {
        m_rotationBuffer = MeshingPass::BorrowBuffer(n, 12, false);
        if (m_rotationBuffer) m_rotationBuffer->ClearUnorderedAccessView(0);
    }
    if (m_rotationBuffer) {
        // The limit grows with the frame step, which makes the turning speed independent of the
        // frame rate: a step of 1/60 allows 0.05.
        MeshingPass::SetFloat(effect, "MAXROTATIONRATE", 3.0f * context->m_deltaTime);
        MeshingPass::BindBuffer(effect, "RWPARTICLEROTATIONBUFFER", m_rotationBuffer);
        MeshingPass::Run(context, effect, "UpdateRotations", n / 64, 1, 1);
        MeshingPass::BindBuffer(effect, "RWPARTICLEROTATIONBUFFER", nullptr);
        MeshingPass::BindBuffer(effect, "PARTICLEROTATIONBUFFER", m_rotationBuffer);
    }

    GpuMarker marker("GenerateCellPoints");
    m_cellVolume = MeshingPass::BorrowVolume(uint32_t(d), uint32_t(d), uint32_t(d), Gpu::FORMAT_R32G32_UINT);
    // The volume is tested first, so a failed borrow does not register a user of the lists. If the
    // lists fail, the volume goes back below, and the node never holds one without the other.
    if (m_cellVolume && TakeShapeLists(m_listCapacity)) {
        m_particleList = g_shapeLists.particles;
        m_rotationList = g_shapeLists.rotations;
        MeshingPass::BindBuffer(effect, "RWLISTCOUNTBUFFER", g_shapeLists.count);
        MeshingPass::BindVolume(effect, "RWCELLBUFFER", m_cellVolume);
        MeshingPass::BindBuffer(effect, "RWPARTICLELISTBUFFER", m_particleList);
        MeshingPass::BindBuffer(effect, "RWPARTICLEROTATIONLISTBUFFER", m_rotationList);
        MeshingPass::Run(context, effect, "GenerateCellPoints", uint32_t(d), uint32_t(d), uint32_t(d));
        // The write bindings have to go before the root's shader reads the same buffers, and
        // before another shape appends to them.
        for (const char* s : {"RWLISTCOUNTBUFFER", "RWPARTICLELISTBUFFER", "RWPARTICLEROTATIONLISTBUFFER"})
            MeshingPass::BindBuffer(effect, s, nullptr);
        MeshingPass::BindVolume(effect, "RWCELLBUFFER", nullptr);
    } else {
        MeshingPass::GiveBack(m_cellVolume);
    }
    // Done on both paths, because the rotations were bound before it was known whether the cells
    // could be built.
    MeshingPass::BindBuffer(effect, "PARTICLEROTATIONBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
