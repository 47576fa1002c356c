/*
 * Fills a borrowed GPU volume with compute passes and emits the shader text and parameter values
 * that sample it as a distance. PrepareGridResources runs the passes and swaps in a new volume;
 * SetGeneratorParameters then binds whatever GetSampledVolume returns, and switches the node off
 * while that is null. Preparation recurses into linked meshing nodes, so a busy flag cuts cycles.
 * The simulation carries its state from one sub-step and frame to the next, while melt starts
 * again from its source root each time it is prepared. Volumes are borrowed, and go back when
 * replaced, on ReleaseFrameResources and on destruction.
 */
#include "fwd/meshing/MeshingVolumeNodes.h"

#include "core/system/StringUtils.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingSampledVolumeNodeListed =
        Scenegraph::ListParameterTable("MeshingSampledVolumeNode", kMeshingSampledVolumeNodeParameters);
[[maybe_unused]] const bool g_meshingReactionDiffusionNodeListed =
        Scenegraph::ListParameterTable("MeshingReactionDiffusionNode", kMeshingReactionDiffusionNodeParameters);
[[maybe_unused]] const bool g_meshingMeltNodeListed =
        Scenegraph::ListParameterTable("MeshingMeltNode", kMeshingMeltNodeParameters);

} // namespace

using Core::FormatString;
using Record = MeshingNodeRecord;
namespace Gpu = Platform::Gpu;

namespace {

// These pointers are handed by reference to the effect slots of the nodes built below, so nodes of
// one kind share one effect pointer rather than each holding its own.
BaseShader* g_reactionDiffusionEffect = nullptr;
BaseShader* g_bakeEffect = nullptr;
BaseShader* g_meltEffect = nullptr;

// Calls node's PrepareGridResources with the context's time moved to the
// node's own clock (owner start + time - node start), restored after.
void MeshingVolumePrepareAt(MeshingBaseNode* node, const Scenegraph::BaseNode* owner, RenderContext* context,
                            const Core::Matrix44& gridTransform, int32_t width, int32_t height, int32_t depth,
                            int32_t flag0, int32_t flag1)
{
    const float saved = context->m_time;
    // Start times are in hundredths of a second. With a saved time of 3, an owner start of 500 and
    // a node start of 200, the node sees 5 + 3 - 2 = 6 seconds. The context is shared with the
    // caller, which still needs its own time, hence the restore.
    context->m_time = float(owner->m_startTime) * 0.01f + saved - float(node->m_startTime) * 0.01f;
    node->PrepareGridResources(context, gridTransform, width, height, depth, flag0, flag1);
    context->m_time = saved;
}

} // namespace

// ---- the shared part

MeshingSampledVolumeNode::MeshingSampledVolumeNode(BaseShader*& classEffect, const char* effectName)
    : m_shader(classEffect, effectName)
{
    Scenegraph::NameParameters(*this, kMeshingSampledVolumeNodeParameters);
}

MeshingSampledVolumeNode::~MeshingSampledVolumeNode() = default;

// The fill mode travels in option0 because GenerateFragment reads the record and not the node.
// Melt uses this version as it stands; reaction-diffusion overrides it to add its smoothing
// option.
void MeshingSampledVolumeNode::FillGeneratorRecord(MeshingNodeRecord& record) const { record.option0 = m_fillMode; }

// Writes shader text for one leaf: move the position into the volume's unit cube, sample there,
// turn the sample into a distance, then combine it with the other nodes. Names come from the
// record so that several leaves can sit in one shader.
std::string MeshingSampledVolumeNode::GenerateFragment(ProceduralShaderGenerator&, const MeshingNodeRecord& record,
                                                       bool)
{
    // The two kinds store different things. Melt's single channel is used as a distance directly,
    // whereas the simulation's second channel is a quantity that has to be turned into one below.
    const bool melt = record.kind == kMeshingKindMelt;
    const bool shell = record.option0 == kFillShell;
    const char* texture = record.Name(Record::kTexture).c_str();
    std::string text = ProceduralShaderGenerator::LeafOpening(record);
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n", record.Name(Record::kTransform).c_str());
    text += "\t\tfloat3 boxPos = saturate(localPos);\n";
    if (melt) {
        text += FormatString("\t\tfloat dist = %s.SampleLevel(LinearFilterWrapSampler, "
                             "float3(boxPos.x,boxPos.y,boxPos.z), 0);\n",
                             texture);
    } else {
        text += FormatString("\t\tfloat dist = %s.SampleLevel(LinearFilterWrapSampler, "
                             "float3(boxPos.x,boxPos.y,boxPos.z), 0).g;\n",
                             texture);
        // Averages the centre with six neighbours, hence the division by 7. The step is 1/128 of
        // the cube, which is half a cell on the default grid of 64. It is fixed in the text and
        // does not follow the grid size.
        if (record.option2) {
            static const char* const kOffsets[] = {"float3(+1.0f,0.0,0.0f)", "float3(-1.0f,0.0,0.0f)",
                                                   "float3(0.0f,+1.0,0.0f)", "float3(0.0f,-1.0,0.0f)",
                                                   "float3(0.0f,0.0,+1.0f)", "float3(0.0f,0.0,-1.0f)"};
            for (const char* offset : kOffsets)
                text += FormatString("\t\tdist += %s.SampleLevel(LinearFilterWrapSampler, "
                                     "float3(boxPos.x,boxPos.y,boxPos.z) + %s/128.0f, 0).g;\n",
                                     texture, offset);
            text += "\t\tdist /= 7.0f;\n";
        }
        // Puts the surface where the sampled value is 0.25, with higher values inside: 0.4 gives
        // -0.15 (inside) and 0.1 gives +0.15 (outside).
        text += "\t\tdist = 0.25f - dist;\n";
    }
    // Folding here makes both sides of the surface positive before the offset is added. The later
    // step subtracts the thickness: a sample of -0.02 becomes 0.02 and, with thickness 0.05, no
    // offset and scale 1, ends as -0.03, so a band around the surface is solid.
    if (shell) text += "\t\tdist = abs(dist);\n";
    // Zero inside the cube, where clamping changes nothing. Outside, it adds the gap to the
    // nearest point of the cube, so localPos (1.5, 0.5, 0.5) adds 0.5. Without it the values at
    // the faces would extend outwards without end.
    text += "\t\tdist += length(boxPos-localPos);\n";
    text += FormatString("\t\tdist += %s;\n", record.Name(Record::kSlot7).c_str());
    text += FormatString("\t\tdist *= %s.w;\n", record.Name(Record::kTransformScale).c_str());
    if (shell) text += FormatString("\t\tdist = abs(dist) - %s;\n", record.Name(Record::kSlot8).c_str());
    text += ProceduralShaderGenerator::AppendCsgCombination(record, nullptr, true);
    text += "\t}\n";
    return text;
}

// Sends this frame's values to the parameters named by the record. Each lookup is tested because a
// record may have no parameter for a slot.
void MeshingSampledVolumeNode::SetGeneratorParameters(const MeshingNodeRecord& record,
                                                      const MeshingParameterFrame& frame)
{
    D3D11::VolumeTexture* volume = GetSampledVolume();
    const uint32_t enabled = volume ? ProceduralShaderGenerator::EnabledAt(this, frame.time) : 0u;
    // Written before the early return so that a node without a volume is explicitly turned off,
    // instead of keeping the enabled value of an earlier frame.
    if (D3D11::ShaderParam* p = record.Param(Record::kEnabled)) p->SetUInt(enabled);
    if (!volume) return;
    float scale = 1.0f;
    const Core::Matrix44 v = GetSamplingTransform(scale, m_worldMatrix);
    const float scales[4] = {scale, scale, scale, scale};
    if (D3D11::ShaderParam* p = record.Param(Record::kTransform)) p->SetMatrix(v);
    // The sampling transform goes from world to cube, so this inverse goes from cube to world.
    // Both must come from the same matrix to stay in step.
    if (D3D11::ShaderParam* p = record.Param(Record::kSlot2)) p->SetMatrix(ProceduralShaderGenerator::Inverse(v));
    if (D3D11::ShaderParam* p = record.Param(Record::kTransformScale)) p->SetFloat4(scales);
    if (D3D11::ShaderParam* p = record.Param(Record::kTexture)) p->SetVolumeTexture(volume);
    if (D3D11::ShaderParam* p = record.Param(Record::kColourTexture)) p->SetVolumeTexture(nullptr);
    if (D3D11::ShaderParam* p = record.Param(Record::kBlendWeight)) p->SetFloat(m_csgBlendWeight.GetValue());
    // The offset is scaled to a tenth, so a value of 0.5 adds 0.05 to the distance. A positive
    // offset shrinks a solid and a negative one grows it.
    if (D3D11::ShaderParam* p = record.Param(Record::kSlot7)) p->SetFloat(m_distanceOffset.GetValue() * 0.1f);
    if (D3D11::ShaderParam* p = record.Param(Record::kColour)) p->SetFloat4(m_materialColour);
    if (D3D11::ShaderParam* p = record.Param(Record::kSlot8)) p->SetFloat(m_shellThickness.GetValue());
}

// ---- reaction-diffusion

MeshingReactionDiffusionNode::MeshingReactionDiffusionNode()
    : WithParameters(g_reactionDiffusionEffect, kEffectName), m_bakeTemplate(g_bakeEffect, kBakeEffectName)
{
    Scenegraph::NameParameters(*this, kMeshingReactionDiffusionNodeParameters);
    m_growthRestrictor.AddAcceptedType(MeshingBaseNode::kTypeId);
    m_seedRestrictor.AddAcceptedType(MeshingBaseNode::kTypeId);
}

MeshingReactionDiffusionNode::~MeshingReactionDiffusionNode() { ReturnVolumes(); }

// Also runs before anything has been borrowed, when the pointers are still null, and again from
// the destructor after a release.
void MeshingReactionDiffusionNode::ReturnVolumes()
{
    MeshingPass::GiveBack(m_seedVolume);
    MeshingPass::GiveBack(m_growthVolume);
    MeshingPass::GiveBack(m_stateVolume);
}

void MeshingReactionDiffusionNode::ReleaseFrameResources()
{
    ReturnVolumes();
    MeshingSampledVolumeNode::ReleaseFrameResources();
}

int32_t MeshingReactionDiffusionNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_growthRestrictor);
    out.PushBack(&m_boundsOverride);
    out.PushBack(&m_seedRestrictor);
    // The 3 has to match the number of inputs pushed above; the base call appends its own and
    // returns their count.
    return 3 + Node::GetNodeInputs(out);
}

// Both options select text in GenerateFragment rather than set a parameter, so a change shows once
// the shader has been generated again.
void MeshingReactionDiffusionNode::FillGeneratorRecord(MeshingNodeRecord& record) const
{
    record.option0 = m_fillMode;
    record.option2 = m_smoothen;
}

Core::Matrix44 MeshingReactionDiffusionNode::GetSamplingTransform(float& scale, const Core::Matrix44& parent) const
{
    scale = 1.0f;
    // The left matrix applies first: cube to -1..1, then the parent, and the whole is inverted.
    // With an identity parent, world x of -1, 0 and 1 map to 0, 0.5 and 1.
    return ProceduralShaderGenerator::Inverse(MeshingPass::UnitToSigned() * parent);
}

int32_t MeshingReactionDiffusionNode::SubSteps(float dt, float deltas[kMaxSubSteps])
{
    float c = dt / kSubStepSeconds;
    int32_t steps = 0;
    while (c > 0.0f && steps < kMaxSubSteps) {
        const float next = std::max(c - 1.0f, 0.0f);
        deltas[steps++] = c - next;
        c = next;
    }
    return steps;
}

void MeshingReactionDiffusionNode::CollectRestrictors(Scenegraph::NodeInput& input, Scenegraph::NodeList& list,
                                                      RenderContext* context, const Core::Matrix44& gridTransform,
                                                      int32_t width, int32_t height, int32_t depth, int32_t flag0,
                                                      int32_t flag1)
{
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        // The range test uses this node's time, before MeshingVolumePrepareAt shifts the clock for
        // the restrictor itself. Skipped nodes are neither prepared nor listed, so they do not
        // reach the baked shader.
        if (!node || !node->m_enabled || !node->IsInRangeAt(context->m_time)
            || !node->IsKindOf(MeshingBaseNode::kTypeId))
            continue;
        list.PushBack(node);
        MeshingVolumePrepareAt(static_cast<MeshingBaseNode*>(node), this, context, gridTransform, width, height,
                               depth, flag0, flag1);
    }
}

// Evaluates the list's combined distance into one R32 volume. The new volume is borrowed before
// the old one goes back, so a failure leaves the caller's volume pointer as it was.
bool MeshingReactionDiffusionNode::Bake(ProceduralShaderGenerator& generator, const Scenegraph::NodeList& list,
                                        D3D11::VolumeTexture*& volume, RenderContext* context)
{
    BaseShader* bake = m_bakeTemplate.InUse();
    if (!bake) return false;
    uint32_t index = 0;
    // Recompiling is costly, so the shader is kept while the template and list match. The index
    // check catches a shortened list: three records against a walk that ends at 2 without finding
    // a change still forces a compile.
    const bool current = generator.GetShader() && generator.GetTemplateShader() == bake
                         && !generator.HasListChanged(list, index, true) && index == generator.GetRecords().size();
    if (!current) generator.Compile(bake, list, false, true);
    BaseShader* shader = generator.GetShader();
    if (!shader || !shader->GetTechnique("BakeShader3D")) return false;

    D3D11::VolumeTexture* baked = MeshingPass::BorrowVolume(m_gridWidth, m_gridHeight, m_gridDepth,
                                                            Gpu::FORMAT_R32_FLOAT);
    if (!baked) return false;
    generator.SetNodeParameters(context, this, nullptr);
    MeshingPass::BindVolume(shader, "RWOUTPUTBUFFER", baked);
    // The grid is placed in the -1..1 box without this node's world matrix, which
    // GetSamplingTransform applies when the finished volume is sampled.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("GRIDTOWORLD")) p->SetMatrix(MeshingPass::UnitToSigned());
    MeshingPass::SetFloat3(shader, "INVVOXELRESOLUTION", 1.0f / float(m_gridWidth), 1.0f / float(m_gridHeight),
                           1.0f / float(m_gridDepth));
    // Each axis passes a quarter of its cells, so 64 becomes 16. The lower bound of 1 keeps an
    // axis under 4 cells from dispatching nothing.
    MeshingPass::Run(context, shader, "BakeShader3D", std::max(m_gridWidth / 4, 1u), std::max(m_gridHeight / 4, 1u),
                     std::max(m_gridDepth / 4, 1u));
    MeshingPass::BindVolume(shader, "RWOUTPUTBUFFER", nullptr);
    MeshingPass::GiveBack(volume);
    volume = baked;
    return true;
}

// A pass cannot read and write the same volume, so it reads the current state and writes a fresh
// one, which then takes its place. If the technique or the volume is missing, the current state
// stays.
void MeshingReactionDiffusionNode::RunStatePass(BaseShader* effect, RenderContext* context, const char* technique)
{
    if (!effect->GetTechnique(technique)) return;
    D3D11::VolumeTexture* fresh = MeshingPass::BorrowVolume(m_gridWidth, m_gridHeight, m_gridDepth,
                                                            Gpu::FORMAT_R32G32_FLOAT);
    if (!fresh) return;
    MeshingPass::BindVolume(effect, "PREVSTATETEXTURE", m_stateVolume);
    MeshingPass::BindVolume(effect, "RWSTATETEXTURE", fresh);
    MeshingPass::Run(context, effect, technique, std::max(m_gridWidth / 4, 1u), std::max(m_gridHeight / 4, 1u),
                     std::max(m_gridDepth / 4, 1u));
    // Direct3D 11 does not let a resource be bound for writing and reading at once. The next pass
    // reads this volume as the previous state, so it has to be unbound here.
    MeshingPass::BindVolume(effect, "RWSTATETEXTURE", nullptr);
    MeshingPass::BindVolume(effect, "PREVSTATETEXTURE", nullptr);
    MeshingPass::GiveBack(m_stateVolume);
    m_stateVolume = fresh;
}

void MeshingReactionDiffusionNode::PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform,
                                                        int32_t width, int32_t height, int32_t depth, int32_t flag0,
                                                        int32_t flag1)
{
    // Preparing the restrictors can lead back to this node through their own links; the flag makes
    // that inner call return at once. Each exit after it is set must clear it, or the node would
    // stop simulating for good.
    if (m_busy) return;
    BaseShader* effect = m_shader.InUse();
    if (!effect || !context) return;
    m_busy = true;

    Scenegraph::NodeList growth, seed;
    CollectRestrictors(m_growthRestrictor, growth, context, gridTransform, width, height, depth, flag0, flag1);
    CollectRestrictors(m_seedRestrictor, seed, context, gridTransform, width, height, depth, flag0, flag1);
    // A restrictor tree that does not bake stops this frame's simulation.
    if ((growth.GetCount() && !Bake(m_growthGenerator, growth, m_growthVolume, context))
        || (seed.GetCount() && !Bake(m_seedGenerator, seed, m_seedVolume, context))) {
        m_busy = false;
        return;
    }

    MeshingPass::SetInt(effect, "SDFWIDTH", int32_t(m_gridWidth));
    MeshingPass::SetInt(effect, "SDFHEIGHT", int32_t(m_gridHeight));
    MeshingPass::SetInt(effect, "SDFDEPTH", int32_t(m_gridDepth));
    MeshingPass::BindVolume(effect, "SEEDRESTRICTIONTEXTURE", m_seedVolume);
    MeshingPass::BindVolume(effect, "GROWTHRESTRICTIONTEXTURE", m_growthVolume);
    MeshingPass::SetInt(effect, "INITIALISATIONSEED", m_initialisationSeed);
    MeshingPass::SetFloat(effect, "GROWTHPATTERN", std::clamp(m_growthPattern.GetValue(), 0.0f, 1.0f));
    // Bit 1 stands for growth and bit 2 for seed, so both together give 3. The count test matters
    // because a volume baked for links since removed can still be held, and must not count as a
    // restriction.
    const uint32_t mode = (growth.GetCount() && m_growthVolume ? 1u : 0u) | (seed.GetCount() && m_seedVolume ? 2u : 0u);
    MeshingPass::SetUInt(effect, "MODE", mode);

    float deltas[kMaxSubSteps];
    const int32_t steps = SubSteps(context->m_deltaTime, deltas);
    for (int32_t i = 0; i < steps; ++i) {
        MeshingPass::SetFloat(effect, "DELTA", deltas[i]);
        // The first sub-step clears, seeds and updates; the second and third seed and update;
        // later ones just update. The counter is a member, so seeding continues in the next frame
        // when this one has fewer than three sub-steps.
        if (m_seedingCounter < kSeedingSubSteps) {
            if (m_seedingCounter == 0) RunStatePass(effect, context, "ClearState");
            RunStatePass(effect, context, "SeedState");
            ++m_seedingCounter;
        }
        RunStatePass(effect, context, "UpdateState");
    }
    MeshingPass::BindVolume(effect, "SEEDRESTRICTIONTEXTURE", nullptr);
    MeshingPass::BindVolume(effect, "GROWTHRESTRICTIONTEXTURE", nullptr);
    m_busy = false;
}

// ---- melt

MeshingMeltNode::MeshingMeltNode() : WithParameters(g_meltEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kMeshingMeltNodeParameters);
    m_sourceRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
}

// Just the result is held between calls, since RunPass hands back its temporary volumes and buffer
// itself. The argument buffer is released by its Ref.
MeshingMeltNode::~MeshingMeltNode() { MeshingPass::GiveBack(m_resultVolume); }

void MeshingMeltNode::ReleaseFrameResources()
{
    MeshingPass::GiveBack(m_resultVolume);
    MeshingSampledVolumeNode::ReleaseFrameResources();
}

int32_t MeshingMeltNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceRoot);
    out.PushBack(&m_boundingBox);
    return 2 + Node::GetNodeInputs(out);
}

// Takes the unit cube to the box node's -1..1 space and then to world. A box scaled by 2 and moved
// to x = 5 spans 3 to 7. This places the grid for the passes too, while the parent matrix is added
// for sampling alone.
Core::Matrix44 MeshingMeltNode::GridTransform() const
{
    Scenegraph::BaseNode* box = m_boundingBox.GetNumLinks() ? m_boundingBox.GetNode(0) : nullptr;
    return box ? MeshingPass::UnitToSigned() * box->m_worldMatrix : MeshingPass::UnitToSigned();
}

Core::Matrix44 MeshingMeltNode::GetSamplingTransform(float& scale, const Core::Matrix44& parent) const
{
    scale = 1.0f;
    return ProceduralShaderGenerator::Inverse(GridTransform() * parent);
}

// Works in two levels to save GPU time: a coarse pass with one cell per 4x4x4 block lists the
// active blocks, then an indirect pass fills the fine volume for that list. The previous result is
// an input to both.
void MeshingMeltNode::RunPass(BaseShader* effect, RenderContext* context, const Core::Matrix44& gridToWorld,
                              float blend, Scenegraph::BaseNode* source)
{
    // Clamping to 4 before the cast keeps zero or negative sizes from becoming huge unsigned ones,
    // and gives the coarse grid at least one cell per axis. A grid of 64 has 16 per axis, so the
    // list has room for 4096 blocks.
    const uint32_t w = uint32_t(std::max(m_gridWidth, 4)), h = uint32_t(std::max(m_gridHeight, 4)),
                   d = uint32_t(std::max(m_gridDepth, 4));
    const uint32_t cw = w / 4, ch = h / 4, cd = d / 4;
    D3D11::VolumeTexture* coarse = MeshingPass::BorrowVolume(cw, ch, cd, Gpu::FORMAT_R16_FLOAT);
    D3D11::StructuredBuffer* active = MeshingPass::BorrowBuffer(cw * ch * cd, 8, true);
    D3D11::VolumeTexture* fine = MeshingPass::BorrowVolume(w, h, d, Gpu::FORMAT_R16_FLOAT);
    // Any of the three may have been obtained when another was not, so all are handed back. The
    // earlier result stays in place.
    if (!coarse || !active || !fine || !m_arguments) {
        MeshingPass::GiveBack(coarse);
        MeshingPass::GiveBack(active);
        MeshingPass::GiveBack(fine);
        return;
    }
    MeshingPass::BindVolume(effect, "RWVOXELTEXTURE", coarse);
    MeshingPass::BindVolume(effect, "VOXELTEXTURE", m_resultVolume);
    // A borrowed buffer can carry the count of its last use, and new entries would then be added
    // after stale ones.
    active->ResetCounter();
    MeshingPass::BindBuffer(effect, "RWACTIVECELLBUFFER", active);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDTOWORLD")) p->SetMatrix(gridToWorld);
    m_generator.SetNodeParameters(context, source, nullptr);

    MeshingPass::SetGrid(effect, cw, ch, cd);
    MeshingPass::Run(context, effect, "GenerateVoxelsLow", std::max(cw / 4, 1u), std::max(ch / 4, 1u),
                     std::max(cd / 4, 1u));
    MeshingPass::BindBuffer(effect, "RWACTIVECELLBUFFER", nullptr);
    // The number of listed blocks is known on the GPU, so the dispatch size is made from the
    // buffer there. The buffer is unbound as output first, because it is read here and by the next
    // pass.
    m_arguments->GetGenerator()->GenerateDispatchRaw(m_arguments.Get(), active, 0, 1, cw * ch * cd);
    MeshingPass::BindBuffer(effect, "ACTIVECELLBUFFER", active);

    // The indirect pass skips unlisted blocks, and a borrowed volume may hold old data. Clearing
    // first gives the skipped cells a large distance, which reads as empty space.
    fine->ClearUnorderedAccessViewFloat(kFarValue);
    MeshingPass::BindVolume(effect, "RWVOXELTEXTURE", fine);
    MeshingPass::SetFloat(effect, "LEVELBLENDAMOUNT", blend);
    MeshingPass::SetGrid(effect, w, h, d);
    MeshingPass::RunIndirect(context, effect, "GenerateVoxels", m_arguments.Get());
    MeshingPass::BindVolume(effect, "RWVOXELTEXTURE", nullptr);
    MeshingPass::BindVolume(effect, "VOXELTEXTURE", nullptr);
    MeshingPass::BindBuffer(effect, "ACTIVECELLBUFFER", nullptr);

    MeshingPass::GiveBack(coarse);
    MeshingPass::GiveBack(active);
    // The old result can go back now that both passes have read it; the fine volume becomes the
    // input of the next pass and the volume that is sampled.
    MeshingPass::GiveBack(m_resultVolume);
    m_resultVolume = fine;
}

void MeshingMeltNode::PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                                           int32_t height, int32_t depth, int32_t flag0, int32_t flag1)
{
    if (m_busy) return;
    BaseShader* shader = m_shader.InUse();
    if (!shader || !context) return;
    m_busy = true;
    const Core::Matrix44 gridToWorld = GridTransform();

    Scenegraph::BaseNode* linked = m_sourceRoot.GetNumLinks() ? m_sourceRoot.GetNode(0) : nullptr;
    Scenegraph::BaseNode* source = nullptr;
    if (linked && linked->m_enabled && linked->IsInRangeAt(context->m_time)
        && linked->IsKindOf(MeshingBaseRootNode::kTypeId)) {
        // The first pass evaluates these children through the generated shader, so their own
        // volumes have to be ready before it runs.
        for (uint32_t i = 0; i < linked->GetNumChildren(); ++i) {
            Scenegraph::BaseNode* child = linked->GetChild(i);
            if (child && child->IsKindOf(MeshingBaseNode::kTypeId))
                MeshingVolumePrepareAt(static_cast<MeshingBaseNode*>(child), this, context, gridTransform, width,
                                       height, depth, flag0, flag1);
        }
        source = linked;
    }
    // Without a usable source no pass runs and m_resultVolume is left alone, so a result from an
    // earlier call stays in use until it is released.
    if (!source) {
        m_busy = false;
        return;
    }
    // Must come before the loop, because RunPass gives up while m_arguments is empty.
    MeshingPass::DispatchArguments(m_arguments);

    // Fractional counts let the effect be animated smoothly. For 2.3, k is 2 and f is 0.3, so
    // three passes run with blends 1, 1 and 0.3. For 0, one pass still runs, with blend 0, since
    // the source has to be turned into a volume.
    const float n = std::clamp(m_iterations.GetValue(), 0.0f, kMaxIterations);
    const int32_t k = int32_t(n);
    const float f = std::clamp(n - float(k), 0.0f, 1.0f);
    for (int32_t m = 0; m <= k; ++m) {
        BaseShader* effect = shader;
        // The first pass uses the shader generated from the source's children; later ones use the
        // node's own effect on the volume just made. If the generated shader is not usable the
        // loop ends, as there would be nothing new to refine.
        if (m == 0) {
            if (m_generator.NeedsRecompile(shader, source)) m_generator.CompileForChildren(shader, source, false, true);
            effect = m_generator.GetShader();
            if (!effect || !effect->GetTechnique("GenerateVoxels")) break;
        }
        RunPass(effect, context, gridToWorld, m == k ? f : 1.0f, source);
    }
    m_busy = false;
}

} // namespace Tessarine::Fwd
