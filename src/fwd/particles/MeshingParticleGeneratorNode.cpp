/*
 * Builds a list of grid cells for particle emission from a generated distance-field shader, and
 * runs that shader's colour and lighting passes for newly born particles. UpdateEmissionCells
 * matches the shader to the node tree and calls Generate, which refines a box in three compute
 * levels, each indirect level reading the list the one before it wrote. One argument buffer serves
 * the indirect passes and is rewritten before each, so a dispatch depends on whichever call wrote
 * it last. After a successful run the lists stay borrowed until the next one, the frame's release
 * or destruction.
 */
#include "fwd/particles/MeshingParticleGeneratorNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;
namespace PR = ParticleRender;

BaseShader* g_meshingParticleGeneratorShader = nullptr;

BaseShader* MakeMeshingParticleGeneratorShader()
{
    return BaseShader::CreateFromEmbedded("MeshingParticleGeneratorShader.fx").Detach();
}

// The list sources of "PrepareLevelArguments".
constexpr uint32_t kEmissionList = 0, kLevel0List = 1, kLevel1List = 2;

// A cache buffer of count uint for appends (no hidden counter: the counts
// live in the count buffer).
D3D11::StructuredBuffer* BorrowMeshingList(uint32_t count)
{
    // Without a cache the list is null, which Generate catches in its test of all buffers before
    // it runs a level.
    D3D11::RenderTargetCache* cache = PR::Cache();
    return cache ? cache->GetStructuredBuffer(count, 4, false, false) : nullptr;
}

} // namespace

MeshingParticleGeneratorNode::MeshingParticleGeneratorNode()
{
    // Without a device these members stay null. Generate and BeginNewParticlePass test for that
    // and do nothing, so the node can still be created.
    if (D3D11::RenderDevice::GetInstance()) {
        m_defaultShader = TakeShared(g_meshingParticleGeneratorShader, MakeMeshingParticleGeneratorShader);
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        // Kept only when creation succeeded, so a null test on m_arguments is enough everywhere
        // else.
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_arguments = std::move(arguments);
        m_drawCall = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
        m_noiseTextures = std::make_unique<NoiseTextures>();
    }
}

MeshingParticleGeneratorNode::~MeshingParticleGeneratorNode()
{
    ReturnLists();
    ReleaseShared(m_defaultShader, g_meshingParticleGeneratorShader);
}

void MeshingParticleGeneratorNode::ReturnLists()
{
    // These four outlive Generate. Its cell index volume and list index buffer are scratch and go
    // back at its own end.
    PR::GiveBack(m_level0List);
    PR::GiveBack(m_level1List);
    PR::GiveBack(m_emissionCells);
    PR::GiveBack(m_emissionCount);
}

void MeshingParticleGeneratorNode::ReleaseFrameResources()
{
    MeshingBaseRootNode::ReleaseFrameResources();
    ReturnLists();
}

void MeshingParticleGeneratorNode::UpdateEmissionCells(RenderContext* context, const Core::Matrix44& box,
                                                       float alphaDistanceScale, Scenegraph::BaseNode* root)
{
    if (!m_shaderInUse) m_shaderInUse = m_defaultShader;
    if (!m_shaderInUse || !root || !context) return;
    // A stored effect whose text the tree generates again stays in use
    // (the generator compares the texts).
    if (m_generator.NeedsRecompile(m_shaderInUse, root))
        m_generator.CompileForChildren(m_shaderInUse, root, false, true);
    Generate(context, box, alphaDistanceScale, root);
}

void MeshingParticleGeneratorNode::SetLevelConstants(RenderContext* context, BaseShader* shader, uint32_t scale)
{
    const uint32_t n = kCoarseSize * scale;
    // The cell's radius: (1.2 / N) per axis through the box's 3 x 3 part.
    const float k = 1.2f / float(n);
    // Reads the context's world matrix, so the caller must have put the box there first. The row
    // sums carry the vector (1, 1, 1) through the box without its translation. For a box that
    // scales by 2 and N = 16, k is 0.075, each component is 0.15 and the radius is about 0.26.
    const Core::Matrix44& m = context->m_world;
    float v[3];
    for (int c = 0; c < 3; ++c) v[c] = k * (m.m[0][c] + m.m[1][c] + m.m[2][c]);
    OC::BindFloat(shader, "GRIDCELLRADIUS", std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    for (const char* semantic : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"})
        if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetInt(int32_t(n));
    const float size[3] = {float(n), float(n), float(n)};
    const float inverse[3] = {1.0f / float(n), 1.0f / float(n), 1.0f / float(n)};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
}

void MeshingParticleGeneratorNode::PrepareLevelArguments(RenderContext* context, BaseShader* shader, uint32_t list,
                                                         uint32_t capacity)
{
    // A single group turns the list's count into dispatch arguments on the GPU, so the CPU need
    // not wait to read the count back. The capacity goes with it to bound that count by the list's
    // length.
    OC::BindUInt(shader, "LISTSOURCE", list);
    OC::BindUInt(shader, "LISTCAPACITY", capacity);
    OC::Bind(shader, "RWDRAWCALLBUFFER", m_arguments ? m_arguments->GetTwin() : nullptr);
    OC::Bind(shader, "RWLISTCOUNTBUFFER", m_emissionCount);
    PR::Run(context, shader, "PrepareLevelArguments", 1, 1, 1);
    // The pass wrote the twin, so its write view comes off before UpdateCountBuffer runs, and both
    // must happen before a dispatch uses the arguments.
    OC::Bind(shader, "RWDRAWCALLBUFFER", nullptr);
    if (m_arguments) m_arguments->UpdateCountBuffer();
}

void MeshingParticleGeneratorNode::RunIndirectLevel(RenderContext* context, BaseShader* shader, const char* technique,
                                                    uint32_t list, uint32_t scale)
{
    D3D11::StructuredBuffer* input = list == kLevel0List ? m_level0List : m_level1List;
    // Must follow the level that filled the list, since it reads that level's count. Nothing else
    // may write m_arguments between this call and the dispatch below.
    PrepareLevelArguments(context, shader, list, list == kLevel0List ? kCoarseCells : kLevel1Capacity);
    OC::Bind(shader, "RWEMISSIONCELLBUFFER", m_emissionCells);
    OC::Bind(shader, "RWLISTCOUNTBUFFER", m_emissionCount);
    SetLevelConstants(context, shader, scale);
    OC::Bind(shader, "CELLINDEXBUFFER", input);
    PR::RunIndirect(context, shader, technique, m_arguments.Get());
    OC::Bind(shader, "CELLINDEXBUFFER", nullptr);
}

void MeshingParticleGeneratorNode::Generate(RenderContext* context, const Core::Matrix44& box,
                                            float alphaDistanceScale, Scenegraph::BaseNode* root)
{
    // Motion-blur sub-frames after the first keep the first one's lists.
    if (context->m_motionBlurEnabled && context->m_accumulatedSubFrames != 0) return;
    if (!m_shaderInUse) m_shaderInUse = m_defaultShader;
    // The passes run on the generator's shader; m_shaderInUse is only tested here. The return
    // below comes before ReturnLists, so a call that cannot run leaves the previous lists in
    // place.
    BaseShader* shader = m_generator.GetShader();
    if (!m_shaderInUse || !shader || !m_arguments) return;
    ReturnLists();

    // Nothing below returns early, even when a buffer is missing, so the world matrix is put back
    // on every path.
    const Core::Matrix44 savedWorld = context->m_world;
    // The children prepare their grid resources under the node's own world matrix and get the box
    // as an argument. Only afterwards does the box become the context's world.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = root->GetChild(i);
        if (child && child->IsKindOf(MeshingBaseNode::kTypeId) && child->IsInRangeAt(context->m_time))
            static_cast<MeshingBaseNode*>(child)->PrepareGridResources(context, box, int32_t(kFineSize),
                                                                       int32_t(kFineSize), int32_t(kFineSize), 0, 0);
    }

    if (m_noiseTextures) m_noiseTextures->Bind(shader);
    context->m_world = box;
    context->UpdateWorldMatrices();
    m_generator.SetNodeParameters(context, root, nullptr);
    m_gridToWorld = box;
    // Set again so that the box is in place whatever SetNodeParameters left in the context;
    // SetLevelConstants takes the cell radius from it.
    context->m_world = box;
    context->UpdateWorldMatrices();
    if (D3D11::GPUTimer::m_instance) D3D11::GPUTimer::m_instance->BeginSection("GenerateDistanceFieldVolume", nullptr);

    D3D11::RenderTargetCache* cache = PR::Cache();
    D3D11::VolumeTexture* cellIndices =
            cache ? cache->GetVolumeTexture(kCoarseSize, kCoarseSize, kCoarseSize, Platform::Gpu::FORMAT_R32_UINT,
                                            Platform::Gpu::FORMAT_R32_UINT, 1, true)
                  : nullptr;
    m_level0List = BorrowMeshingList(kCoarseCells);
    m_emissionCells = BorrowMeshingList(kEmissionCellCapacity);
    // The counts must start at zero, because a cache buffer may hold an earlier user's data and
    // the lists carry no counter of their own. The lists themselves need no clearing.
    m_emissionCount = PR::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* cellListIndices = BorrowMeshingList(kLevel1Capacity);
    m_level1List = BorrowMeshingList(kLevel1Capacity);
    // All six or none: if one is missing, no level runs and the lists that were obtained go
    // straight back, instead of being left with undefined contents.
    if (cellIndices && m_level0List && m_emissionCells && m_emissionCount && cellListIndices && m_level1List) {
        OC::BindFloat(shader, "ALPHADISTANCESCALE", std::max(alphaDistanceScale, kMinAlphaDistanceScale));
        OC::Bind(shader, "RWEMISSIONCELLBUFFER", m_emissionCells);
        OC::Bind(shader, "RWLISTCOUNTBUFFER", m_emissionCount);

        // Level 0: every coarse cell.
        SetLevelConstants(context, shader, 1);
        PR::BindVolume(shader, "RWGRIDCELLINDEXTEXTURE", cellIndices);
        OC::Bind(shader, "RWCELLINDEXBUFFER", m_level0List);
        // One group per four cells along each axis, rounded up so that a size not divisible by 4
        // keeps its last cells: 10 cells take 3 groups, where plain division would give 2 and miss
        // two cells.
        PR::Run(context, shader, "GenerateDistanceFieldLevel0", (kCoarseSize + 3) / 4, (kCoarseSize + 3) / 4,
                (kCoarseSize + 3) / 4);
        // The volume and the list are inputs further on. D3D11 does not allow a resource to be
        // bound for writing and reading at once, so the write views come off between levels.
        PR::BindVolume(shader, "RWGRIDCELLINDEXTEXTURE", nullptr);
        OC::Bind(shader, "RWCELLINDEXBUFFER", nullptr);

        // Level N: the 4 x 4 x 4 sub-cells of each listed coarse cell.
        OC::Bind(shader, "RWCELLINDEXBUFFER", m_level1List);
        OC::Bind(shader, "RWCELLLISTINDEXBUFFER", cellListIndices);
        // The scale is per axis and relative to the coarse grid, not to the level before. With a
        // coarse size of 8, the scales 1, 4 and 16 stand for grids of 8, 32 and 128 cells a side.
        RunIndirectLevel(context, shader, "GenerateDistanceFieldLevelN", kLevel0List, 4);
        // The level 1 list changes from output to input for the last level, so it must leave its
        // write slot first.
        OC::Bind(shader, "RWCELLINDEXBUFFER", nullptr);
        OC::Bind(shader, "RWCELLLISTINDEXBUFFER", nullptr);

        // Last level: the fine cells of each listed cell.
        PR::BindVolume(shader, "GRIDCELLINDEXTEXTURE", cellIndices);
        OC::Bind(shader, "CELLLISTINDEXBUFFER", cellListIndices);
        RunIndirectLevel(context, shader, "GenerateDistanceFieldLevelLast", kLevel1List, 16);
        OC::Bind(shader, "CELLLISTINDEXBUFFER", nullptr);
        PR::BindVolume(shader, "GRIDCELLINDEXTEXTURE", nullptr);

        // The emission count bounded by the list's length.
        PrepareLevelArguments(context, shader, kEmissionList, kEmissionCellCapacity);
        // Unbound only after the last prepare, which still needs the counts. From here m_arguments
        // describes the emission list, until another pass such as BeginNewParticlePass overwrites
        // it.
        OC::Bind(shader, "RWEMISSIONCELLBUFFER", nullptr);
        OC::Bind(shader, "RWLISTCOUNTBUFFER", nullptr);
    } else {
        ReturnLists();
    }
    NoiseTextures::Unbind(shader);
    PR::GiveBack(cellListIndices);
    PR::GiveBack(cellIndices);
    if (D3D11::GPUTimer::m_instance) D3D11::GPUTimer::m_instance->EndSection();
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

BaseShader* MeshingParticleGeneratorNode::BeginNewParticlePass(const char* technique,
                                                              D3D11::StructuredBuffer* positionLife,
                                                              D3D11::StructuredBuffer* newIndices, float shadowOpacity)
{
    BaseShader* shader = m_generator.GetShader();
    // Null tells the caller to skip its pass. The technique is looked up because the shader is
    // generated and may lack it.
    if (!newIndices || !shader || !m_arguments || !m_drawCall || !OC::HasTechnique(shader, technique)) return nullptr;
    // One thread per particle born this frame, from the list's counter.
    m_drawCall->GenerateDispatchRaw(m_arguments.Get(), newIndices, 0, 64, 4194304);
    OC::Bind(shader, "NEWEMISSIONPARTICLEINDICES", newIndices);
    OC::Bind(shader, "POSITIONLIFEBUFFER", positionLife);
    OC::BindFloat(shader, "SHADOWOPACITY", shadowOpacity);
    return shader;
}

void MeshingParticleGeneratorNode::EvaluateParticleColour(RenderContext* context, D3D11::StructuredBuffer* positionLife,
                                                          D3D11::StructuredBuffer* colour,
                                                          D3D11::StructuredBuffer* newIndices, float shadowOpacity)
{
    if (!context || !positionLife || !colour) return;
    BaseShader* shader = BeginNewParticlePass("EvaluateParticleColour", positionLife, newIndices, shadowOpacity);
    if (!shader) return;
    OC::Bind(shader, "RWCOLOURBUFFER", colour);
    // Uses the arguments BeginNewParticlePass has just generated from the new particles' list, so
    // no other dispatch may be prepared in between.
    PR::RunIndirect(context, shader, "EvaluateParticleColour", m_arguments.Get());
    OC::Bind(shader, "RWCOLOURBUFFER", nullptr);
}

void MeshingParticleGeneratorNode::EvaluateParticleLighting(RenderContext* context, D3D11::RenderTarget* lighting,
                                                            uint32_t samples, D3D11::StructuredBuffer* positionLife,
                                                            D3D11::StructuredBuffer* newIndices, float shadowOpacity)
{
    // Zero sizes and a zero sample count are turned away because all three are divisors further
    // down.
    if (!context || !lighting || samples == 0 || lighting->GetWidth() == 0 || lighting->GetHeight() == 0) return;
    // The pass writes the target through an unordered view; a target made
    // without one is left alone.
    D3D11::Texture* texture = lighting->GetTexture();
    if (!texture || !texture->GetUnorderedAccessView()) return;
    BaseShader* shader =
            BeginNewParticlePass("EvaluateParticleLightingTexture", positionLife, newIndices, shadowOpacity);
    if (!shader) return;
    const uint32_t width = lighting->GetWidth(), height = lighting->GetHeight();
    const float inverse[2] = {1.0f / float(width), 1.0f / float(height)};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INVPARTICLELIGHTINGDIMS")) p->SetFloat2(inverse);
    // The number of whole blocks of samples that fit in one row: a width of 1024 with 16 samples
    // gives 64. Integer division drops a partial block, so a width of 1000 gives 62.
    OC::BindUInt(shader, "PARTICLELIGHTINGDIMX", width / samples);
    OC::BindUInt(shader, "PARTICLELIGHTINGNUMSAMPLES", samples);
    D3D11::ShaderParam* target = shader->GetVariableBySemantic("RWPARTICLELIGHTINGTEXTURE");
    if (target) target->SetUnorderedAccessView(texture->GetUnorderedAccessView());
    PR::RunIndirect(context, shader, "EvaluateParticleLightingTexture", m_arguments.Get());
    // The write view is removed so that a later pass can read the lighting as an ordinary texture.
    if (target) target->SetUnorderedAccessView(nullptr);
}

} // namespace Tessarine::Fwd
