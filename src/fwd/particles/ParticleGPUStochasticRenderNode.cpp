/*
 * Simulates and draws a particle cloud kept in the cells of a 3D grid, with nearly all the work
 * done by compute passes. ExecutePostLighting calls Simulate, which builds a velocity field,
 * allocates slots to cells, sorts the active cells by depth, moves and spawns particles and shades
 * them into a tile atlas. DrawPass later draws those tiles and adds volumetric light, using the
 * state the last step left behind. That state is borrowed from the render target cache and
 * replaced as a whole by each completed step. It holds only for the grid size it was made with, so
 * a changed grid discards it.
 */
#include "fwd/particles/ParticleGPUStochasticRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/system/LogMessage.h"
#include "d3d11/BitmapText.h"
#include "d3d11/BufferLimits.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/Device.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUFlipAffectorNode.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUStochasticRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUStochasticRenderNode", kParticleGPUStochasticRenderNodeParameters);

} // namespace

namespace {

// One shader and one text object serve the nodes of this type. Each node that takes them through
// TakeShared has to release them through ReleaseShared, as the destructor does.
BaseShader* g_stochasticEffect = nullptr;
D3D11::BitmapText* g_stochasticText = nullptr;
namespace OC = ObjectCompute;
using GpuFormat = Platform::Gpu::Format;

// A semantic the shader doesn't have is passed over silently, so a misspelt name shows up only as
// a value that never arrives.
void StochasticBindFloat3(BaseShader* effect, const char* semantic, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
}

// A volume of the grid's size, written by compute (unordered access) or,
// without it, drawn into (render targets).
D3D11::VolumeTexture* StochasticBorrowVolume(const uint32_t size[3], GpuFormat format, bool unorderedAccess = true)
{
    // The result is null without a cache, so callers test it. Nothing is cleared here: a caller
    // that adds into the volume has to clear it first, as BuildVelocityField does. Whoever borrows
    // a volume also has to give it back or hand it on to a member.
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    return cache ? cache->GetVolumeTexture(size[0], size[1], size[2], format, format, 1, unorderedAccess) : nullptr;
}

// Divides rounding up, so a partly filled last group still runs: 65 cells in groups of 8 give (65
// + 7) / 8 = 9 groups.
uint32_t StochasticGroups(uint32_t n, uint32_t size) { return (n + size - 1) / size; }

} // namespace

ParticleGPUStochasticRenderNode::ParticleGPUStochasticRenderNode()
    : m_quadGeometry(CreateQuadGeometry(false, false, false))
    , m_cellPointGeometry(new BaseGeometry())
    , m_tileDrawArguments(new D3D11::DrawIndirectArgumentBuffer())
    , m_updateDispatchArguments(new D3D11::DrawIndirectArgumentBuffer())
    , m_spawnDispatchArguments(new D3D11::DrawIndirectArgumentBuffer())
    , m_argumentGenerator(new D3D11::GenerateDrawCall())
{
    Scenegraph::NameParameters(*this, kParticleGPUStochasticRenderNodeParameters);
    // The source link takes plain fields only, because BuildVelocityField reads a density from it.
    // The velocity link takes the kinds that function has a branch for, so a type added here needs
    // a branch there too.
    m_sourceField.AddAcceptedType(FieldNode::kTypeId);
    for (uint32_t type : {FieldNode::kTypeId, FlowFieldNode::kTypeId, ParticleGPUFlipAffectorNode::kTypeId,
                          ParticleGPUAffectorNode::kTypeId, FieldAffectorNode::kTypeId})
        m_velocityField.AddAcceptedType(type);
    // The geometry is given a topology and counts but no vertex data here. DrawPass draws it with
    // arguments that the GPU wrote into m_tileDrawArguments.
    m_cellPointGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
    m_cellPointGeometry->m_vertexCount = kCellPoints;
    m_cellPointGeometry->m_primitiveCount = kCellPoints;
    m_tileDrawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    m_updateDispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_spawnDispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    SetJobs(new ParticleGPURenderJob(this, ParticleGPURenderJob::kPreRender),
            new ParticleGPURenderJob(this, ParticleGPURenderJob::kPostLighting),
            new ParticleGPURenderJob(this, ParticleGPURenderJob::kPostRender));
    GetOwnShader();
    m_metricsText = TakeShared(g_stochasticText, [] {
        auto* text = new D3D11::BitmapText();
        // The metrics face: a monospaced family every Linux system carries.
        text->Create("DejaVu Sans Mono", 20);
        return text;
    });
    // Metrics start switched on, which makes each step read its counters back to the CPU and queue
    // three lines of text.
    m_showMetrics = 1;
}

ParticleGPUStochasticRenderNode::~ParticleGPUStochasticRenderNode()
{
    // The volumes and buffers of the state belong to the cache, so they are returned and not
    // deleted.
    ReturnState();
    ReleaseShared(m_metricsText, g_stochasticText);
    ReleaseShared(m_ownShader, g_stochasticEffect);
}

BaseShader* ParticleGPUStochasticRenderNode::GetOwnShader()
{
    if (!m_ownShader)
        m_ownShader =
                TakeShared(g_stochasticEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownShader;
}

// Lists this node's own links first and then those of the base class. The 3 has to match the
// number of links pushed here, because the result is the total count.
int32_t ParticleGPUStochasticRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_sourceField);
    out.PushBack(&m_velocityField);
    return 3 + ParticleGPURenderNode::GetNodeInputs(out);
}

int32_t ParticleGPUStochasticRenderNode::ClampGridSize(int32_t size)
{
    return std::clamp(size, kMinGridSize, kMaxGridSize);
}

// Only the size changes here. The old state stays in place: DrawPass refuses to draw it while the
// sizes differ, and the next ExecutePostLighting drops it.
void ParticleGPUStochasticRenderNode::SetGridSize(int32_t width, int32_t height, int32_t depth)
{
    m_gridSize[0] = uint32_t(ClampGridSize(width));
    m_gridSize[1] = uint32_t(ClampGridSize(height));
    m_gridSize[2] = uint32_t(ClampGridSize(depth));
}

void ParticleGPUStochasticRenderNode::GetGridSize(uint32_t size[3]) const { std::copy(m_gridSize, m_gridSize + 3, size); }

void ParticleGPUStochasticRenderNode::SetStateLimits(uint32_t particleWords, uint32_t tilesPerSide)
{
    // The tile count is held between 1 and kTilesPerSide and then rounded up to a power of two: a
    // request for 5 runs through 1, 2, 4 and stops at 8, provided kTilesPerSide is at least 5.
    uint32_t tiles = 1;
    while (tiles < std::min(std::max(tilesPerSide, 1u), kTilesPerSide)) tiles *= 2;
    particleWords = std::clamp(particleWords, 1u, kParticleWords);
    // Asking again for the current limits must not restart the cloud, so this returns before the
    // state is dropped.
    if (particleWords == m_particleWords && tiles == m_tilesPerSide) return;
    // The particle buffer and the tile atlas are sized by these limits, so the old ones go back
    // before the limits change.
    ReturnState();
    m_particleWords = particleWords;
    m_tilesPerSide = tiles;
}

// Codes the dominant axis of a direction and its sign: 0 and 1 for x, 2 and 3 for y, 4 and 5 for
// z, the odd code meaning positive. For (0.2, 0.3, 0.9) z is largest and positive, which gives 4 +
// 1 = 5, and (0, -1, 0) gives 2. The length doesn't matter, so the caller needn't normalise.
uint32_t ParticleGPUStochasticRenderNode::ViewAxisCode(const float d[3])
{
    const float x = std::fabs(d[0]), y = std::fabs(d[1]), z = std::fabs(d[2]);
    if (y > x && y > z) return 2u + (d[1] > 0.0f ? 1u : 0u);
    if (z > x && z > y) return 4u + (d[2] > 0.0f ? 1u : 0u);
    return d[0] > 0.0f ? 1u : 0u;
}

// Scrambles the time count so that neighbouring steps get unrelated seeds. It is pure unsigned
// arithmetic, which wraps by definition, so the same input gives the same seed on every platform.
uint32_t ParticleGPUStochasticRenderNode::SpawnSeed(uint32_t a)
{
    a ^= 0xBC602Fu;
    a *= 0x9E3779B9u;
    a = a ^ (a >> 26) ^ (a << 6);
    a *= 0x9E3779B9u;
    return a + ((a >> 12) ^ (a << 5));
}

// Turns a decay rate per second into whole steps out of 255 for this frame. With a frame of 1/60 s
// and a rate of 1 the product is 4.25, which is cut to 4. A product below 1 gives 0, so nothing
// decays in that frame.
uint32_t ParticleGPUStochasticRenderNode::ParticleDecayOf(float deltaTime, float decayRate)
{
    const double decay = std::trunc(double(deltaTime) * 255.0 * double(decayRate));
    // Written as a negated test so that a NaN also ends up as 0 and never reaches the integer
    // conversion.
    if (!(decay > 0.0)) return 0;
    // The cap comes before the conversion, since a double too large for uint32_t would make the
    // cast undefined.
    return decay >= 255.0 ? 255u : uint32_t(decay);
}

// Simulate uses the result both for the size of the particle buffer and for the slot total it
// tells the shader, so the two can't disagree.
uint32_t ParticleGPUStochasticRenderNode::BindableParticleWords()
{
    // A shader binds storage buffers up to a platform limit (128 MiB on
    // some drivers, less than the full particle buffer): the cloud keeps
    // to it, and allocation never hands out slots past it.
    const uint64_t limit = std::max<uint64_t>(D3D11::GetMaxStorageBufferView() / 4u, 1u);
    // The limit is counted in 4-byte words: 128 MiB come to 33554432 words. Past this line it is
    // smaller than m_particleWords, so the cast at the end loses nothing.
    if (limit >= m_particleWords) return m_particleWords;
    // Simulate asks on every step, so the flag keeps the warning to one per node.
    if (!m_loggedWordLimit) {
        m_loggedWordLimit = true;
        TESS_LOG(Core::LogLevel::Warning, "Particles\\ParticleGPUStochasticRenderNode", "words")
                << "the particle buffer holds " << limit << " words here (the platform's storage buffer limit), not "
                << m_particleWords;
    }
    return uint32_t(limit);
}

// Gives back what outlives a step and resets the simulated time. A zero m_stateSize marks that
// there is no state, which ExecutePostLighting tests before it compares sizes. m_sourceVolume
// isn't in the list because it is lent by a linked field or handed in from outside, not borrowed
// from the cache.
void ParticleGPUStochasticRenderNode::ReturnState()
{
    for (D3D11::VolumeTexture** v : {&m_cellOffsetCount, &m_cellCount, &m_filledWeight, &m_shadow, &m_velocity})
        ParticleRender::GiveBack(*v);
    ParticleRender::GiveBack(m_particleData);
    ParticleRender::GiveBack(m_activeCells);
    ParticleRender::GiveBack(m_tiles);
    m_simulatedTime = 0.0;
    std::fill(m_stateSize, m_stateSize + 3, 0u);
}

void ParticleGPUStochasticRenderNode::ReleaseFrameResources()
{
    ReturnState();
    ParticleGPURenderNode::ReleaseFrameResources();
}

float ParticleGPUStochasticRenderNode::VolumetricAlphaOf(float alpha) { return alpha / 64.0f; }

// Sets the values that both Simulate and DrawPass need. It leaves the context with the grid's
// world matrix, so its callers hold a SavedMatrices around it.
void ParticleGPUStochasticRenderNode::BindRenderParameters(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect || !context) return;
    if (buffers) BindParticleBuffers(effect, buffers);
    ParticleRender::BindFocus(context, effect);
    BindEmitterMask(effect);
    if (buffers) OC::BindUInt(effect, "MAXNUMPARTICLES", buffers->m_particleCount);

    // Unit cube -> [-1, 1]^3 -> the box's placement -> the system's world.
    Core::Matrix44 toBox;
    // Vectors are rows here, with the translation in row 3, so in toBox * box * system the
    // leftmost matrix acts first. A coordinate p becomes 2p - 1.
    toBox.SetIdentity();
    for (int i = 0; i < 3; ++i) {
        toBox.m[i][i] = 2.0f;
        toBox.m[3][i] = -1.0f;
    }
    Core::Matrix44 box;
    box.SetIdentity();
    // Only the first linked box counts. Without one the placement stays the identity and the grid
    // fills the cube from -1 to 1.
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* node = m_boundingBox.GetNode(0)) box = node->m_worldMatrix;
    Core::Matrix44 system;
    system.SetIdentity();
    if (buffers) system = buffers->m_systemTransform;
    context->m_world = toBox * box * system;
    context->UpdateWorldMatrices();

    // Row 2 of the inverse world-view matrix is the view's z axis expressed in grid space.
    // ViewAxisCode reduces it to the grid axis closest to the line of sight.
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, context->m_worldView);
    const float d[3] = {inverse.m[2][0], inverse.m[2][1], inverse.m[2][2]};
    OC::BindUInt(effect, "REVERSEZDIRECTION", ViewAxisCode(d));
    // Four scales over the same unit cube, each bound with its inverse: cells, fixed point with
    // 256 steps a cell, and voxels with 4 a cell. On an axis of 64 cells the coordinate 0.5 is
    // cell 32, fixed value 8192 and voxel 128.
    const float w = float(m_gridSize[0]), h = float(m_gridSize[1]), z = float(m_gridSize[2]);
    StochasticBindFloat3(effect, "UNITTOCELLSCALE", w, h, z);
    StochasticBindFloat3(effect, "CELLTOUNITSCALE", 1.0f / w, 1.0f / h, 1.0f / z);
    StochasticBindFloat3(effect, "UNITTOFIXEDSCALE", 256.0f * w, 256.0f * h, 256.0f * z);
    StochasticBindFloat3(effect, "FIXEDTOUNITSCALE", 1.0f / (256.0f * w), 1.0f / (256.0f * h), 1.0f / (256.0f * z));
    StochasticBindFloat3(effect, "UNITTOVOXELSCALE", 4.0f * w, 4.0f * h, 4.0f * z);
    StochasticBindFloat3(effect, "VOXELTOUNITSCALE", 0.25f / w, 0.25f / h, 0.25f / z);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDDIMENSIONS"))
        p->SetUInt3(m_gridSize[0], m_gridSize[1], m_gridSize[2]);
    FeedParameters(effect, *this, kParticleGPUStochasticRenderNodeParameters);
    OC::BindUInt(effect, "NUMRENDERTILESX", m_tilesPerSide);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVNUMRENDERTILES")) {
        const float t[2] = {1.0f / float(m_tilesPerSide), 1.0f / float(m_tilesPerSide)};
        p->SetFloat2(t);
    }
    // Each active cell needs a tile of its own, so the atlas sets the limit. Simulate binds this
    // again with a lower value when the grid has fewer cells than the atlas has tiles.
    OC::BindUInt(effect, "MAXACTIVECELLS", m_tilesPerSide * m_tilesPerSide);
    OC::BindUInt(effect, "CELLSPERGROUP", kCellsPerGroup);
}

// Adds a source volume to the target, with s scaling x, y and z and w scaling the fourth channel.
// A null source is a quiet no-op, which lets BuildVelocityField pass on a node's volume without
// testing it.
void ParticleGPUStochasticRenderNode::AddVelocityVolume(RenderContext* context, D3D11::VolumeTexture* source,
                                                        D3D11::VolumeTexture* target, float s, float w)
{
    BaseShader* effect = GetActiveShader();
    if (!effect || !source || !target || !effect->GetTechnique("AddVelocityField")) return;
    ParticleRender::BindVolume(effect, "VELOCITYFIELDTEXTURE", source);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VELOCITYVALUESCALE")) {
        const float v[4] = {s, s, s, w};
        p->SetFloat4(v);
    }
    ParticleRender::BindVolume(effect, "RWVELOCITYFIELDTEXTURE", target);
    // The dispatch follows the target's size and not the source's, in groups of 4 cells along each
    // axis.
    const auto& desc = target->GetDesc();
    ParticleRender::RunGroups(context, effect, "AddVelocityField", StochasticGroups(desc.Width, 4), StochasticGroups(desc.Height, 4),
                  StochasticGroups(desc.Depth, 4));
    // The target has to leave its write slot here, because BuildVelocityField ends by binding the
    // same volume for reading.
    ParticleRender::BindVolume(effect, "RWVELOCITYFIELDTEXTURE", nullptr);
    ParticleRender::BindVolume(effect, "VELOCITYFIELDTEXTURE", nullptr);
}

// Sums the step's velocities into a fresh volume: first the linked nodes, then what affectors
// painted, then the source fields, and last a share of the previous field. The result becomes
// m_velocity. If no volume can be borrowed, the previous m_velocity stays as it is.
void ParticleGPUStochasticRenderNode::BuildVelocityField(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    if (!effect) return;
    D3D11::VolumeTexture* target = StochasticBorrowVolume(m_gridSize, GpuFormat::FORMAT_R16G16B16A16_FLOAT);
    if (!target) return;
    // The passes below only add, and a borrowed volume may still hold another user's values.
    target->ClearUnorderedAccessViewFloat(0.0f);
    // Field affectors paint into the grid's cube -1..1 as they would into
    // a field of their own: the world is the box's placement while they do.
    const Core::Matrix44 unitWorld = context->m_world;
    // The inverse of the first step in BindRenderParameters: p becomes 0.5p + 0.5, so -1 goes to 0
    // and 1 goes to 1. Placed in front of the grid's world, it lets affectors work in -1..1
    // coordinates.
    Core::Matrix44 toUnit;
    toUnit.SetIdentity();
    for (int i = 0; i < 3; ++i) {
        toUnit.m[i][i] = 0.5f;
        toUnit.m[3][i] = 0.5f;
    }
    const Core::Matrix44 fieldWorld = toUnit * unitWorld;
    // Each source in link order; one without a volume this frame adds nothing.
    // Affectors draw their share: they paint into a volume with render
    // targets, added into the field (written by compute) after the links.
    D3D11::VolumeTexture* painted = nullptr;
    // Borrows the painted volume only when the first affector asks, so a frame without affectors
    // doesn't pay for it. It returns the address of the pointer because Apply3D may swap the
    // volume, and later affectors have to paint into the new one. The pointer behind it is null if
    // the borrowing failed.
    auto paintTarget = [&]() -> D3D11::VolumeTexture** {
        if (!painted) {
            painted = StochasticBorrowVolume(m_gridSize, GpuFormat::FORMAT_R16G16B16A16_FLOAT, false);
            if (painted) painted->ClearUnorderedAccessViewFloat(0.0f);
        }
        return &painted;
    };
    for (uint32_t i = 0; i < m_velocityField.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_velocityField.GetNode(i);
        if (!node || !node->m_enabled) continue;
        if (node->IsKindOf(FieldNode::kPrime)) {
            // The fourth channel is scaled by 0 for plain fields and flow fields, so they bring
            // velocity only. Flip affectors and painted volumes pass 1 and keep theirs.
            AddVelocityVolume(context, static_cast<FieldNode*>(node)->m_velocityVolume, target, 1.0f, 0.0f);
        } else if (node->IsKindOf(FlowFieldNode::kPrime)) {
            AddVelocityVolume(context, static_cast<FlowFieldNode*>(node)->m_flowVolume, target, 1.0f, 0.0f);
        } else if (node->IsKindOf(FieldAffectorNode::kPrime)) {
            D3D11::VolumeTexture** slot = paintTarget();
            if (!*slot) continue;
            context->m_world = fieldWorld;
            context->UpdateWorldMatrices();
            // Remembered because Apply3D can overwrite the slot, and the old volume would then
            // have no pointer left to return it by.
            D3D11::VolumeTexture* before = *slot;
            D3D11::VolumeTexture* temporary = nullptr;
            static_cast<FieldAffectorNode*>(node)->Apply3D(context, &temporary, slot, 0);
            // An affector that hands back a new volume replaces the painted one.
            if (*slot != before) ParticleRender::GiveBack(before);
            // The temporary may be the very volume that now sits in the slot. Returning it then
            // would hand the cache a volume still being painted.
            if (temporary && temporary != *slot) ParticleRender::GiveBack(temporary);
        } else if (node->IsKindOf(ParticleGPUFlipAffectorNode::kFlipPrime)) {
            AddVelocityVolume(context, static_cast<ParticleGPUFlipAffectorNode*>(node)->m_velocity3D, target, 1.0f,
                              1.0f);
        } else if (node->IsKindOf(ParticleGPUKind::kAffector)) {
            if (D3D11::VolumeTexture* volume = *paintTarget())
                static_cast<ParticleGPUAffectorNode*>(node)->ApplyToField3D(context, volume);
        }
        // The steps after this read the grid's own world.
        context->m_world = unitWorld;
        context->UpdateWorldMatrices();
    }
    if (painted) {
        AddVelocityVolume(context, painted, target, 1.0f, 1.0f);
        ParticleRender::GiveBack(painted);
    }
    // A source field adds its velocity and lends its density (the last
    // linked field with a velocity volume this frame); without one, a
    // volume handed in by SetSourceVolume is the source.
    m_sourceVolume = m_givenSourceVolume;
    for (uint32_t i = 0; i < m_sourceField.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_sourceField.GetNode(i);
        if (!node || !node->m_enabled || !node->IsKindOf(FieldNode::kPrime)) continue;
        auto* field = static_cast<FieldNode*>(node);
        // A field without a velocity volume is passed over entirely, so it doesn't replace the
        // density found by an earlier link.
        if (!field->m_velocityVolume) continue;
        AddVelocityVolume(context, field->m_velocityVolume, target, 1.0f, 0.0f);
        // The finished output is preferred to the raw density. If both are null, the source is
        // null as well and HASSOURCEFIELD becomes 0 below.
        m_sourceVolume = field->m_outputVolume ? field->m_outputVolume : field->m_densityVolume;
    }
    // Nine tenths of the last velocity and one tenth of its fourth channel carry over, which makes
    // the motion fade instead of stopping: once the inputs end, a velocity of 1 goes to 0.9 and
    // then 0.81. The old volume can go back as soon as it has been added.
    if (m_velocity) {
        AddVelocityVolume(context, m_velocity, target, 0.9f, 0.1f);
        ParticleRender::GiveBack(m_velocity);
    }
    // Ownership passes to the member here. The volume goes back during the next step or in
    // ReturnState.
    m_velocity = target;
    ParticleRender::BindVolume(effect, "VELOCITYFIELDTEXTURE", m_velocity);
    ParticleRender::BindVolume(effect, "SOURCEFIELDTEXTURE", m_sourceVolume);
    OC::BindUInt(effect, "HASVELOCITYFIELD", 1);
    OC::BindUInt(effect, "HASSOURCEFIELD", m_sourceVolume ? 1u : 0u);
}

void ParticleGPUStochasticRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    if (!context || !m_particleBuffers || !GetActiveShader()) return;
    // A state laid out for another grid is dropped: the cloud starts again.
    if (m_stateSize[0] != 0 && !std::equal(m_gridSize, m_gridSize + 3, m_stateSize)) ReturnState();
    ParticleRender::SavedMatrices saved(*context);
    Simulate(context);
}

// Advances the cloud by one frame. The old state is only read and a new set is written beside it,
// then the two are exchanged at the end. The order of the passes is fixed, because each reads what
// earlier ones wrote: allocation, shadows, depth sort, update, spawning.
void ParticleGPUStochasticRenderNode::Simulate(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    if (!cache) return;
    const uint32_t W = m_gridSize[0], H = m_gridSize[1], D = m_gridSize[2];
    const uint32_t cells = W * H * D;
    const float dt = context->m_deltaTime;
    // Has to come first: BuildVelocityField takes the grid's world from the context as this leaves
    // it, and MAXACTIVECELLS is bound again further down with a tighter value.
    BindRenderParameters(context);
    GpuMarker marker("StochasticParticles");
    BuildVelocityField(context);

    const uint32_t dataWords = BindableParticleWords();
    OC::BindUInt(effect, "NUMPARTICLESTOTAL", dataWords);
    effect->SetFloat("TIMEDELTA", dt);
    effect->SetFloat("VELOCITYTOPARTICLESPAWNSCALE", dt * m_emissionRate.GetValue());
    OC::BindUInt(effect, "PARTICLEDECAY", ParticleDecayOf(dt, m_decayRate.GetValue()));
    // Time counts in hundredths of a second, so 12.345 s gives 1234, and two steps within the same
    // hundredth share a seed. Negative time counts as 0 and a very large one is capped before the
    // cast.
    const double t = std::max(double(context->m_time), 0.0) * 100.0;
    OC::BindUInt(effect, "SPAWNRANDOMSEED", SpawnSeed(t < 4294967295.0 ? uint32_t(t) : 0xFFFFFFFFu));
    // All three parts are needed to read old particles. On the first step, or after ReturnState,
    // the shader is told that there are none and the three binds below pass null.
    const bool previous = m_cellOffsetCount && m_cellCount && m_particleData;
    OC::BindUInt(effect, "HASPREVIOUSSTATE", previous ? 1u : 0u);
    ParticleRender::BindVolume(effect, "CELLCOUNTTEXTURE", m_cellCount);
    ParticleRender::BindVolume(effect, "CELLOFFSETCOUNTTEXTURE", m_cellOffsetCount);
    OC::Bind(effect, "PARTICLEDATABUFFER", m_particleData);
    // The far corner of the unit cube sets the depth scale.
    float zmax = 0.0f;
    // The bits of the index pick the corner: 5 is binary 101, which is x = 1, y = 0, z = 1. Since
    // zmax starts at 0, a box wholly behind the viewer leaves it at 0.
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {float(corner & 1), float((corner >> 1) & 1), float((corner >> 2) & 1)};
        const Core::Matrix44& m = context->m_worldView;
        zmax = std::max(zmax, p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2]);
    }
    // The small addend keeps the division finite when zmax is 0, and keeps the farthest corner
    // below the bucket count. With zmax = 9.995 the divisor is about 10, so a depth of 5 scales to
    // half of kDepthBuckets.
    effect->SetFloat("DEPTHSORTSCALE", float(kDepthBuckets) / (zmax + 0.005f));
    OC::BindUInt(effect, "DEPTHSORTNUMBUCKETS", kDepthBuckets);

    D3D11::VolumeTexture* offsetCount = StochasticBorrowVolume(m_gridSize, GpuFormat::FORMAT_R32G32_UINT);
    D3D11::VolumeTexture* filledWeight = StochasticBorrowVolume(m_gridSize, GpuFormat::FORMAT_R16_FLOAT);
    D3D11::VolumeTexture* shadow = StochasticBorrowVolume(m_gridSize, GpuFormat::FORMAT_R16_FLOAT);
    D3D11::VolumeTexture* count = StochasticBorrowVolume(m_gridSize, GpuFormat::FORMAT_R32_UINT);
    // With 256 tiles a side there is room for 65536 active cells, even in a grid of 262144. A
    // small grid is limited by its own cell count instead.
    const uint32_t maxActive = std::min(cells, m_tilesPerSide * m_tilesPerSide);
    OC::BindUInt(effect, "MAXACTIVECELLS", maxActive);
    OC::BindUInt(effect, "MAXSPAWNCELLS", cells);
    D3D11::StructuredBuffer* unsorted = cache->GetStructuredBuffer(maxActive, 8, false, false);
    D3D11::StructuredBuffer* spawns = cache->GetStructuredBuffer(cells, 4, false, false);
    D3D11::StructuredBuffer* heads = ParticleRender::BorrowCleared(kDepthBuckets, 4, 0xFFFFFFFFu);
    D3D11::StructuredBuffer* counter = ParticleRender::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* drawCount = ParticleRender::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* bucketCounts = cache->GetStructuredBuffer(kDepthBuckets, 4, false, false);
    // One total for each run of 256 buckets, the second level of the depth sort.
    D3D11::StructuredBuffer* groupTotals = cache->GetStructuredBuffer(kDepthBuckets / 256, 4, false, false);
    D3D11::StructuredBuffer* sorted = ParticleRender::BorrowCleared(maxActive, 8, 0);
    D3D11::StructuredBuffer* data = cache->GetStructuredBuffer(dataWords, 4, false, false);
    // Each tile is 8 pixels square, so 256 tiles a side make an atlas 2048 pixels wide.
    const uint32_t atlas = m_tilesPerSide * 8;
    D3D11::Texture* tiles = cache->GetTexture(atlas, atlas, GpuFormat::FORMAT_R8G8B8A8_UNORM, GpuFormat::FORMAT_R8G8B8A8_UNORM, 1,
                                              true, GpuFormat::FORMAT_R8G8B8A8_UNORM);
    // Clears the shader's slots on both ways out, so that no volume or buffer is still bound when
    // it goes back to the cache. RWDRAWCOUNTBUFFER isn't listed because it is unbound right after
    // its one use.
    auto unbindAll = [&] {
        for (const char* s : {"RWCELLOFFSETCOUNTTEXTURE", "RWCELLFILLEDWEIGHTTEXTURE", "RWCELLSHADOWTEXTURE",
                              "RWCELLCOUNTTEXTURE", "CELLOFFSETCOUNTTEXTURE", "NEWCELLOFFSETCOUNTTEXTURE",
                              "CELLCOUNTTEXTURE", "CELLFILLEDWEIGHTTEXTURE", "CELLSHADOWTEXTURE",
                              "VELOCITYFIELDTEXTURE", "SOURCEFIELDTEXTURE"})
            ParticleRender::BindVolume(effect, s, nullptr);
        for (const char* s : {"RWACTIVECELLBUFFER", "RWSPAWNCELLBUFFER", "RWDEPTHBUCKETBUFFER", "RWCOUNTERBUFFER",
                              "RWDEPTHBUCKETCOUNTBUFFER", "RWDEPTHBUCKETCOUNT2BUFFER", "RWPARTICLEDATABUFFER",
                              "ACTIVECELLBUFFER", "SPAWNCELLBUFFER", "DEPTHBUCKETBUFFER", "COUNTERBUFFER",
                              "PARTICLEDATABUFFER"})
            OC::Bind(effect, s, nullptr);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWTILERENDERTEXTURE"))
            p->SetUnorderedAccessView(nullptr);
    };
    // The step needs the complete set. If one piece is missing, whatever was borrowed goes back
    // and the particle state of the last step remains, although m_velocity has already moved on.
    if (!offsetCount || !filledWeight || !shadow || !count || !unsorted || !spawns || !heads || !counter ||
        !bucketCounts || !groupTotals || !sorted || !data || !tiles || !drawCount) {
        unbindAll();
        for (D3D11::VolumeTexture** v : {&offsetCount, &filledWeight, &shadow, &count}) ParticleRender::GiveBack(*v);
        for (D3D11::StructuredBuffer** b :
             {&unsorted, &spawns, &heads, &counter, &bucketCounts, &groupTotals, &sorted, &data, &drawCount})
            ParticleRender::GiveBack(*b);
        ParticleRender::GiveBack(tiles);
        return;
    }

    // Slot ranges, active and spawn cells.
    ParticleRender::BindVolume(effect, "RWCELLOFFSETCOUNTTEXTURE", offsetCount);
    ParticleRender::BindVolume(effect, "RWCELLFILLEDWEIGHTTEXTURE", filledWeight);
    OC::Bind(effect, "RWACTIVECELLBUFFER", unsorted);
    OC::Bind(effect, "RWSPAWNCELLBUFFER", spawns);
    OC::Bind(effect, "RWDEPTHBUCKETBUFFER", heads);
    OC::Bind(effect, "RWCOUNTERBUFFER", counter);
    ParticleRender::RunGroups(context, effect, "AllocateCells", StochasticGroups(W, 4), StochasticGroups(H, 4),
                  StochasticGroups(D, 4));
    OC::Bind(effect, "RWDRAWCOUNTBUFFER", drawCount);
    // Runs before the indirect arguments are generated, because those are taken from the counter
    // and drawCount buffers it works on.
    ParticleRender::RunGroups(context, effect, "ClampCounters", 1, 1, 1);
    OC::Bind(effect, "RWDRAWCOUNTBUFFER", nullptr);
    for (const char* s : {"RWCELLOFFSETCOUNTTEXTURE", "RWCELLFILLEDWEIGHTTEXTURE"}) ParticleRender::BindVolume(effect, s, nullptr);
    for (const char* s : {"RWACTIVECELLBUFFER", "RWSPAWNCELLBUFFER", "RWDEPTHBUCKETBUFFER", "RWCOUNTERBUFFER"})
        OC::Bind(effect, s, nullptr);
    if (m_showMetrics) {
        // If the buffer can't be locked, the counters of an earlier step stay and are shown again.
        if (const auto* words = static_cast<const uint32_t*>(counter->LockDebugBuffer())) {
            std::copy(words, words + 4, m_lastCounters);
            counter->GetDebugBuffer()->Unlock();
        }
        if (m_metricsText) {
            const float green[4] = {0.6f, 1.0f, 0.6f, 1.0f};
            char line[96];
            // The division is between integers, so the millions are cut and not rounded: 1999999
            // shows as 1 million.
            std::snprintf(line, sizeof line, "Num active: %u (%u million)", m_lastCounters[2],
                          m_lastCounters[2] / 1000000u);
            m_metricsText->AddText(line, -0.95f, 0.7f, green, 1.0f);
            std::snprintf(line, sizeof line, "Num allocated: %u (%u million)", m_lastCounters[0],
                          m_lastCounters[0] / 1000000u);
            m_metricsText->AddText(line, -0.95f, 0.65f, green, 1.0f);
            std::snprintf(line, sizeof line, "Num cells: %u", m_lastCounters[1]);
            m_metricsText->AddText(line, -0.95f, 0.6f, green, 1.0f);
        }
    }
    // Word 1 of the counters holds the active cells and word 3 the spawn cells. Each is turned
    // into a number of groups of kCellsPerGroup, with the last argument as the upper bound. The
    // group counts stay on the GPU, so the step needn't wait for a read-back.
    m_argumentGenerator->GenerateDispatch(m_updateDispatchArguments.Get(), counter, 1, kCellsPerGroup, maxActive);
    m_argumentGenerator->GenerateDispatch(m_spawnDispatchArguments.Get(), counter, 3, kCellsPerGroup, cells);
    m_argumentGenerator->GenerateDraw(m_tileDrawArguments.Get(), drawCount, 0, 1);
    ParticleRender::GiveBack(drawCount);
    OC::Bind(effect, "COUNTERBUFFER", counter);

    // Shadows from the filled weight above.
    ParticleRender::BindVolume(effect, "NEWCELLOFFSETCOUNTTEXTURE", offsetCount);
    ParticleRender::BindVolume(effect, "CELLFILLEDWEIGHTTEXTURE", filledWeight);
    ParticleRender::BindVolume(effect, "RWCELLSHADOWTEXTURE", shadow);
    // The groups span width and depth only. The height is left to the shader, which handles a
    // whole column of cells.
    ParticleRender::RunGroups(context, effect, "GenerateCellShadows", StochasticGroups(W, 8), StochasticGroups(D, 8), 1);
    ParticleRender::BindVolume(effect, "RWCELLSHADOWTEXTURE", nullptr);
    ParticleRender::BindVolume(effect, "CELLSHADOWTEXTURE", shadow);

    // Depth sort of the active cells, far to near.
    OC::Bind(effect, "ACTIVECELLBUFFER", unsorted);
    OC::Bind(effect, "DEPTHBUCKETBUFFER", heads);
    OC::Bind(effect, "SPAWNCELLBUFFER", spawns);
    OC::Bind(effect, "RWDEPTHBUCKETCOUNTBUFFER", bucketCounts);
    OC::Bind(effect, "RWDEPTHBUCKETCOUNT2BUFFER", groupTotals);
    OC::Bind(effect, "RWACTIVECELLBUFFER", sorted);
    const uint32_t bucketGroups = kDepthBuckets / 256;
    // The first pass writes counts for the buckets and the second adds them up in runs of 256. The
    // third turns them into offsets, and the fourth uses these to place the entries in the sorted
    // buffer. None of them can be moved, as each needs the one before.
    ParticleRender::RunGroups(context, effect, "DepthBucketCountEntries", bucketGroups, 1, 1);
    ParticleRender::RunGroups(context, effect, "DepthBucketCountEntries2", 1, 1, 1);
    ParticleRender::RunGroups(context, effect, "DepthBucketSortOffsets", bucketGroups, 1, 1);
    ParticleRender::RunGroups(context, effect, "DepthBucketSortEntries", bucketGroups, 1, 1);
    for (const char* s : {"RWDEPTHBUCKETCOUNTBUFFER", "RWDEPTHBUCKETCOUNT2BUFFER", "RWACTIVECELLBUFFER"})
        OC::Bind(effect, s, nullptr);
    // The sorted list takes over the read slot before the unsorted one goes back, so the passes
    // below walk the cells in depth order.
    OC::Bind(effect, "ACTIVECELLBUFFER", sorted);
    ParticleRender::GiveBack(unsorted);
    ParticleRender::GiveBack(bucketCounts);
    ParticleRender::GiveBack(groupTotals);

    // Move, shade, then births.
    count->ClearUnorderedAccessView(0);
    ParticleRender::BindVolume(effect, "RWCELLCOUNTTEXTURE", count);
    OC::Bind(effect, "RWPARTICLEDATABUFFER", data);
    // The old atlas can go back this early because nothing in the step reads it. The rest of the
    // old state is still bound as input and has to wait until unbindAll.
    ParticleRender::GiveBack(m_tiles);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWTILERENDERTEXTURE"))
        p->SetUnorderedAccessView(tiles->GetUnorderedAccessView());
    {
        GpuMarker update("StochasticUpdateParticles");
        // An indirect dispatch, so the cost follows the number of active cells and not the size of
        // the grid.
        if (D3D11::ShaderTechnique* technique = effect->GetTechnique("UpdateParticleCells")) {
            effect->SetTechnique(technique);
            effect->DispatchAllPassesIndirect(*context, m_updateDispatchArguments.Get());
        }
        // Emission from particles doesn't go through the spawn cell list, so it runs a fixed
        // number of groups. The other branch is sized by the spawn cells counted during
        // allocation.
        if (m_emitFromParticles)
            ParticleRender::RunGroups(context, effect, "SpawnParticlesFromParticles", 16384, 1, 1);
        else if (D3D11::ShaderTechnique* technique = effect->GetTechnique("SpawnParticles")) {
            effect->SetTechnique(technique);
            effect->DispatchAllPassesIndirect(*context, m_spawnDispatchArguments.Get());
        }
    }
    // Must come before the old state is given back, since its volumes and buffers are still in the
    // shader's read slots.
    unbindAll();

    // The new state replaces the old.
    for (D3D11::VolumeTexture** v : {&m_cellOffsetCount, &m_cellCount, &m_filledWeight, &m_shadow}) ParticleRender::GiveBack(*v);
    ParticleRender::GiveBack(m_particleData);
    ParticleRender::GiveBack(m_activeCells);
    ParticleRender::GiveBack(spawns);
    ParticleRender::GiveBack(heads);
    ParticleRender::GiveBack(counter);
    // From here the members own the new set, and the locals must not be given back.
    m_cellOffsetCount = offsetCount;
    m_cellCount = count;
    m_filledWeight = filledWeight;
    m_shadow = shadow;
    m_particleData = data;
    m_activeCells = sorted;
    m_tiles = tiles;
    // Records the grid this state was laid out for, which ExecutePostLighting and DrawPass compare
    // with the current size.
    std::copy(m_gridSize, m_gridSize + 3, m_stateSize);
    // Summed as a double, because a float total would start to lose small frame times as it grows.
    m_simulatedTime += double(dt);
}

// Draws the state of the last completed step and changes none of it, so it can run for several
// views after one Simulate. A shadow map pass goes its own way, and passes other than the main one
// draw nothing.
void ParticleGPUStochasticRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    if (passType != kMainPass || !context || !m_particleBuffers || !m_particleBuffers->m_positionLife) return;
    BaseShader* effect = GetActiveShader();
    if (!effect || !HasParticleState() || !m_activeCells || !m_tiles) return;
    // A state laid out for another grid size waits for the next step.
    if (!std::equal(m_gridSize, m_gridSize + 3, m_stateSize)) return;
    RenderManager* manager = context->GetRenderManager();
    RenderLayer* layer = context->m_currentRenderLayer;
    // The layer serves only as a condition: without a current layer, or a first one from the
    // manager, nothing is drawn.
    if (!layer && manager && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    if (!layer) return;
    ParticleRender::SavedMatrices saved(*context);
    // Needed again after Simulate, because the world-view matrix and the values derived from it
    // depend on the view being drawn.
    BindRenderParameters(context);
    GpuMarker marker("StochasticRenderParticles");
    ParticleRender::BindVolume(effect, "CELLOFFSETCOUNTTEXTURE", m_cellOffsetCount);
    ParticleRender::BindVolume(effect, "CELLCOUNTTEXTURE", m_cellCount);
    ParticleRender::BindVolume(effect, "CELLSHADOWTEXTURE", m_shadow);
    OC::Bind(effect, "PARTICLEDATABUFFER", m_particleData);
    OC::Bind(effect, "ACTIVECELLBUFFER", m_activeCells);
    effect->SetTexture("TILERENDERTEXTURE", m_tiles);
    // The instance count comes from the GPU-written arguments. If the technique is missing, only
    // the tiles are left out and the lighting below still runs.
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("RenderTiles"); technique && effect->SetTechnique(technique))
        m_cellPointGeometry->DrawInstancedIndirect(context, effect, nullptr, m_tileDrawArguments.Get());
    RenderVolumetricLighting(context);
    // Simulate queued the text. It is drawn last so that it lies on top of the cloud and its
    // light.
    if (m_showMetrics && m_metricsText) m_metricsText->Render();
    // The next step writes new state and returns this one to the cache, so nothing of it may stay
    // bound.
    effect->SetTexture("TILERENDERTEXTURE", nullptr);
    OC::Bind(effect, "ACTIVECELLBUFFER", nullptr);
    OC::Bind(effect, "PARTICLEDATABUFFER", nullptr);
    for (const char* s : {"CELLOFFSETCOUNTTEXTURE", "CELLCOUNTTEXTURE", "CELLSHADOWTEXTURE"})
        ParticleRender::BindVolume(effect, s, nullptr);
}

// Works in two passes: compute fills a coarse volume aligned with the view from the cell shadows
// and filled weights, then a full-screen quad marches through it. The volume is borrowed for this
// call only.
void ParticleGPUStochasticRenderNode::RenderVolumetricLighting(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    if (!effect || !context || !cache || !m_shadow || !m_filledWeight) return;
    // An unset frame size falls back to 64, which also keeps the inverse viewport size below from
    // dividing by zero.
    const uint32_t width = context->m_frameWidth ? context->m_frameWidth : 64;
    const uint32_t height = context->m_frameHeight ? context->m_frameHeight : 64;
    // The volume has a quarter of the frame's resolution on each axis, at least 1: a frame of 1920
    // by 1080 gives 480 by 270 columns.
    const uint32_t a = std::max(width / 4, 1u), b = std::max(height / 4, 1u);
    D3D11::VolumeTexture* froxels =
            cache->GetVolumeTexture(a, b, 128, GpuFormat::FORMAT_R8G8B8A8_UNORM, GpuFormat::FORMAT_R8G8B8A8_UNORM, 1, true);
    if (!froxels) return;
    ParticleRender::BindVolume(effect, "CELLSHADOWTEXTURE", m_shadow);
    ParticleRender::BindVolume(effect, "CELLFILLEDWEIGHTTEXTURE", m_filledWeight);
    const Core::Matrix44& projection = context->m_projection;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVERSEPROJECTIONSCALE")) {
        // The reciprocals undo the projection's x and y scale. A zero scale gives 1 instead of an
        // infinite value.
        const float v[2] = {projection.m[0][0] != 0.0f ? 1.0f / projection.m[0][0] : 1.0f,
                            projection.m[1][1] != 0.0f ? 1.0f / projection.m[1][1] : 1.0f};
        p->SetFloat2(v);
    }
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVVIEWPORTSIZE")) {
        const float v[2] = {1.0f / float(width), 1.0f / float(height)};
        p->SetFloat2(v);
    }
    effect->SetFloat("CURRENTTIME", context->m_time);
    {
        GpuMarker marker("GenerateVolumetricBuffer");
        ParticleRender::BindVolume(effect, "RWVOLUMETRICBUFFERTEXTURE", froxels);
        // Groups cover 8 by 8 columns and a single slice, so 480 by 270 columns take 60 by 34
        // groups on each of the 128 slices.
        ParticleRender::RunGroups(context, effect, "GenerateVolumetricBuffer", StochasticGroups(a, 8),
                                  StochasticGroups(b, 8), 128);
        ParticleRender::BindVolume(effect, "RWVOLUMETRICBUFFERTEXTURE", nullptr);
    }
    {
        GpuMarker marker("RaymarchVolumetricLighting");
        // The layer's depth hides the light behind surfaces when it can be
        // read as a plain texture.
        RenderLayer* layer = context->m_currentRenderLayer;
        D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
        // A multisampled depth buffer can't be sampled as a plain texture. The light is then
        // marched without it, and HASDEPTHBUFFER tells the shader so.
        const bool readable = depth && depth->GetSampleCount() <= 1 && depth->GetTexture();
        OC::BindUInt(effect, "HASDEPTHBUFFER", readable ? 1u : 0u);
        effect->SetTexture("DEPTHBUFFER", readable ? depth->GetTexture() : nullptr);
        ParticleRender::BindVolume(effect, "VOLUMETRICBUFFERTEXTURE", froxels);
        if (D3D11::ShaderTechnique* t = effect->GetTechnique("RaymarchVolumetricLighting"); t && effect->SetTechnique(t))
            m_quadGeometry->Render(context, effect);
        // Unbound before the volume goes back to the cache at the end.
        ParticleRender::BindVolume(effect, "VOLUMETRICBUFFERTEXTURE", nullptr);
        effect->SetTexture("DEPTHBUFFER", nullptr);
    }
    // CELLSHADOWTEXTURE is left bound here, and DrawPass clears it together with its own slots.
    ParticleRender::BindVolume(effect, "CELLFILLEDWEIGHTTEXTURE", nullptr);
    ParticleRender::GiveBack(froxels);
}

} // namespace Tessarine::Fwd
