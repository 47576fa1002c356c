/*
 * Turns the colour buffer into cells with two compute stages and one full-screen draw, all driven
 * from ProcessColourBuffer. One seed source is picked, four structured buffers are borrowed, three
 * are filled with per-seed data, and the search writes one record per pixel into the fourth for
 * the draw to read. A stage runs only when the one before it succeeded, but unbinding and giving
 * back happen either way. The buffers sit in members so that the helper methods can reach them,
 * not to carry data from frame to frame.
 */
#include "fwd/postfx/VoronoiPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Initialised for its side effect of listing the table; the value is not read here.
[[maybe_unused]] const bool g_voronoiPostProcessParametersListed =
        Scenegraph::ListParameterTable("VoronoiPostProcess", kVoronoiPostProcessParameters);

namespace OC = ObjectCompute;

// One effect for all instances, made by the first TakeShared that finds it null.
BaseShader* g_voronoiPostEffect = nullptr;

// Stride of each of the three per-seed buffers: 64 entries take 512 bytes.
constexpr uint32_t kVoronoiSeedBytes = 8;

void VoronoiSetInt(BaseShader* effect, const char* semantic, int32_t value)
{
    // A semantic that the effect does not have is skipped.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetInt(value);
}

} // namespace

VoronoiPostProcess::VoronoiPostProcess()
{
    Scenegraph::NameParameters(*this, kVoronoiPostProcessParameters);
    // FindSeedSource handles just these two kinds, so a further accepted type needs a branch there
    // as well.
    m_particleNode.AddAcceptedType(ParticleGPUNode::kPrime);
    m_particleNode.AddAcceptedType(ObjectNode::kPrime);
    // Without a GPU device this leaves the effect null; ApplyPostProcess and ProcessColourBuffer
    // ask again later.
    AcquireOwnEffect();
}

VoronoiPostProcess::~VoronoiPostProcess()
{
    ReleaseBuffers();
    // m_shader holds no reference of its own when it is the shared effect, so it is cleared before
    // that reference is given up and before the base destructor runs.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_voronoiPostEffect);
}

BaseShader* VoronoiPostProcess::AcquireOwnEffect()
{
    // Takes a reference at most once per instance, which the single release in the destructor
    // relies on. The result is null while there is no device.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_voronoiPostEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void VoronoiPostProcess::ReleaseBuffers()
{
    // Passes the members themselves. The destructor and the start of each frame's work call this
    // too, so it has to be harmless when nothing is borrowed.
    for (D3D11::StructuredBuffer** b : {&m_seedPositions, &m_warpOffsets, &m_seedScales, &m_closest})
        PostEffectPasses::GiveBack(*b);
}

int32_t VoronoiPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_particleNode);
    out.PushBack(&m_vignetteNode);
    // The 2 must match the number of inputs pushed above.
    return 2 + BasePostProcessNode::GetNodeInputs(out);
}

void VoronoiPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

uint32_t VoronoiPostProcess::SeedCapacity(uint32_t n)
{
    // Integer division drops the remainder after the addition: 0 stays 0, 1 and 64 give 64, 65
    // gives 128.
    return (n + kSeedGroup - 1) / kSeedGroup * kSeedGroup;
}

uint32_t VoronoiPostProcess::SeedHash(uint32_t m)
{
    // Unsigned arithmetic wraps modulo 2^32, which the hash depends on; signed integers would
    // overflow. For m = 0 the result is 1376312589.
    const uint32_t k = m ^ (m << 13);
    return (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

float VoronoiPostProcess::SeedRandom(uint32_t m)
{
    // Dividing by 2^30 and subtracting 1 centres the 31-bit hash on zero: m = 0 gives about
    // 0.2818. The product is made in double because a float cannot hold 31 bits exactly.
    return float(double(SeedHash(m)) * (1.0 / 1073741824.0) - 1.0);
}

VoronoiPostProcess::SeedSource VoronoiPostProcess::FindSeedSource(float time) const
{
    SeedSource source;
    // Within each kind the last link in range replaces earlier ones. Both kinds may be filled on
    // return; the caller gives particles precedence by testing them first.
    for (uint32_t i = 0; i < m_particleNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_particleNode.GetNode(i);
        if (!node || !node->IsInRangeAt(time)) continue;
        if (node->IsKindOf(ObjectNode::kTypeId)) {
            auto* object = static_cast<ObjectNode*>(node);
            // Object and layer are set together, so a non-null layer implies an object. An object
            // without a current layer leaves an earlier choice in place.
            if (ObjectLayer* layer = object->GetCurrentLayer()) {
                source.m_object = object;
                source.m_layer = layer;
            }
        } else if (node->IsKindOf(ParticleGPUNode::kTypeId)) {
            source.m_particles = static_cast<ParticleGPUNode*>(node);
        }
    }
    return source;
}

void VoronoiPostProcess::BindVignette(BaseShader* effect) const
{
    Scenegraph::BaseNode* vignette = m_vignetteNode.GetNumLinks() > 0 ? m_vignetteNode.GetNode(0) : nullptr;
    if (vignette) {
        // Row 3 holds the translation. The scale is read straight from the diagonal, so rotating
        // the node changes it too.
        const Core::Matrix44& m = vignette->m_worldMatrix;
        PostEffectPasses::SetFloat2(effect, "VIGNETTEPOS", m.m[3][0], m.m[3][1]);
        PostEffectPasses::SetFloat2(effect, "VIGNETTESCALE", m.m[0][0], m.m[1][1]);
    } else {
        // The neutral values are written as well, because the effect is shared and could still
        // hold another instance's vignette.
        PostEffectPasses::SetFloat2(effect, "VIGNETTEPOS", 0.0f, 0.0f);
        PostEffectPasses::SetFloat2(effect, "VIGNETTESCALE", 1.0f, 1.0f);
    }
    OC::BindUInt(effect, "VIGNETTEENABLED", vignette ? 1u : 0u);
}

// Needs the three seed buffers borrowed, m_seedEntries set and a source already checked by
// ProcessColourBuffer; the buffer set and the layer are used here without a test.
bool VoronoiPostProcess::GenerateSeeds(BaseShader* effect, RenderContext* context, const SeedSource& source,
                                       uint32_t n)
{
    GpuMarker section("Generate2DParticles");
    OC::Bind(effect, "RWPARTICLE2DPOSTIIONBUFFER", m_seedPositions);
    OC::Bind(effect, "RWPARTICLEWARPOFFSETS", m_warpOffsets);
    OC::Bind(effect, "RWPARTICLESCALES", m_seedScales);
    // The real seed count, while the pass runs over the rounded-up entries: 100 seeds give 100
    // here and 128 entries.
    OC::BindUInt(effect, "NUMPARTICLES", n);
    bool ran = false;
    if (source.m_particles) {
        const ParticleGPUBufferSet* set = source.m_particles->GetBufferSet();
        // At least one of the two exists, since the caller sets the count to 0 when both are
        // missing.
        D3D11::StructuredBuffer* colours = set->m_shadedColour ? set->m_shadedColour : set->m_colour;
        OC::Bind(effect, "PARTICLEPOSITIONLIFEBUFFER", set->m_positionLife);
        OC::Bind(effect, "PARTICLEVELOCITYTIMEBUFFER", set->m_velocityTime);
        OC::Bind(effect, "PARTICLESHADEDCOLOURBUFFER", colours);
        ran = OC::Run(effect, "Generate2DParticles", m_seedEntries, context);
    } else {
        // The object's vertices need its own world matrix during this pass. The context's matrix
        // is put back afterwards, with an update after each change, so later passes see the
        // previous state.
        const Core::Matrix44 savedWorld = context->m_world;
        context->m_world = source.m_object->m_worldMatrix;
        context->UpdateWorldMatrices();
        OC::Bind(effect, "PARTICLEPOSITIONLIFEBUFFER", source.m_layer->m_positions.Get());
        ran = OC::Run(effect, "GenerateObject2DParticles", m_seedEntries, context);
        context->m_world = savedWorld;
        context->UpdateWorldMatrices();
    }
    // Covers the inputs of both branches. The outputs must be unbound because the search reads the
    // same buffers next, and Direct3D 11 does not allow a resource to be bound for writing and
    // reading at once.
    for (const char* semantic : {"PARTICLEPOSITIONLIFEBUFFER", "PARTICLEVELOCITYTIMEBUFFER",
                                 "PARTICLESHADEDCOLOURBUFFER", "RWPARTICLE2DPOSTIIONBUFFER", "RWPARTICLEWARPOFFSETS",
                                 "RWPARTICLESCALES"})
        OC::Bind(effect, semantic, nullptr);
    return ran;
}

void VoronoiPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;

    // The seed source and count; nothing to do without seeds.
    const SeedSource source = FindSeedSource(context->m_time);
    uint32_t n = 0;
    float sourceScale = 1.0f;
    SeedSource used;
    if (source.m_particles) {
        // A particle system without usable buffers ends with a count of 0; there is no fallback to
        // a linked object.
        const ParticleGPUBufferSet* set = source.m_particles->GetBufferSet();
        if (set && set->HasParticleBuffers()) {
            // The smallest count wins, so no seed index passes the end of the shorter buffer.
            n = std::min({set->m_particleCount, set->m_positionLife->GetElementCount(),
                          set->m_velocityTime->GetElementCount()});
            if (!set->m_shadedColour && !set->m_colour) n = 0;
            used.m_particles = source.m_particles;
        }
    } else if (source.m_layer) {
        // Comes before the position buffer is fetched, which may otherwise not exist yet.
        source.m_layer->CreateGPUResources();
        if (D3D11::StructuredBuffer* positions = source.m_layer->m_positions.Get())
            n = std::min(uint32_t(std::max(source.m_layer->m_numPoints, 0)), positions->GetElementCount());
        used = source;
    }
    n = std::min(n, OC::kMaxElements);
    // Counts are cleared before the next returns, so a frame without seeds reports 0 rather than
    // the previous frame's numbers.
    ReleaseBuffers();
    m_seedCount = 0;
    m_seedEntries = 0;
    if (n == 0) return;
    const uint32_t entries = SeedCapacity(n);
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    // Also protects the reciprocals below from division by zero.
    if (w <= 0 || h <= 0) return;

    BindBlendParameters(effect);
    VoronoiSetInt(effect, "INPUTWIDTH", w);
    VoronoiSetInt(effect, "INPUTHEIGHT", h);
    PostEffectPasses::SetFloat2(effect, "INVINPUTSIZE", 1.0f / float(w), 1.0f / float(h));
    // Set by hand because the table rows of these two amounts name no semantic; FeedParameters
    // covers the three that do.
    effect->SetFloat("WARPAMOUNT", m_warpAmount.GetValue() * sourceScale);
    effect->SetFloat("AMOUNT", m_amount.GetValue() * sourceScale);
    FeedParameters(effect, *this, kVoronoiPostProcessParameters);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    BindVignette(effect);

    m_seedPositions = OC::Borrow(entries, kVoronoiSeedBytes);
    m_warpOffsets = OC::Borrow(entries, kVoronoiSeedBytes);
    m_seedScales = OC::Borrow(entries, kVoronoiSeedBytes);
    // One record per pixel: 1920 by 1080 needs 2073600 records, or 33177600 bytes.
    m_closest = OC::Borrow(uint32_t(w) * uint32_t(h), kRecordBytes);
    m_seedCount = n;
    m_seedEntries = entries;
    // The seed pass runs only if all four buffers were obtained; otherwise control falls through
    // to the clean-up below.
    bool ready = m_seedPositions && m_warpOffsets && m_seedScales && m_closest &&
                 GenerateSeeds(effect, context, used, n);

    if (ready) {
        GpuMarker section("FindClosestParticle");
        OC::Bind(effect, "RWCLOSESTPARTICLEBUFFER", m_closest);
        OC::Bind(effect, "PARTICLE2DPOSITIONS", m_seedPositions);
        OC::Bind(effect, "PARTICLEWARPOFFSETS", m_warpOffsets);
        OC::Bind(effect, "PARTICLESCALES", m_seedScales);
        ready = effect->SetTechnique(effect->GetTechnique("FindClosestParticle"));
        if (ready)
            effect->DispatchAllPasses(*context, (uint32_t(w) + kSearchTile - 1) / kSearchTile,
                                      (uint32_t(h) + kSearchTile - 1) / kSearchTile, 1);
        // Ends the write binding before the draw reads the same buffer.
        OC::Bind(effect, "RWCLOSESTPARTICLEBUFFER", nullptr);
    }
    if (ready) {
        GpuMarker section("RenderVoronoi");
        OC::Bind(effect, "CLOSESTPARTICLEBUFFER", m_closest);
        DrawIntoNewTarget(effect, m_colourMode != 0 ? "VoronoiColours" : "Voronoi", colourBuffer, context,
                          GetFullScreenTriangle());
        OC::Bind(effect, "CLOSESTPARTICLEBUFFER", nullptr);
    }
    // These stayed bound through both the search and the draw. They are unbound before the buffers
    // go back, so the shared effect keeps no pointer to a returned buffer.
    for (const char* semantic : {"PARTICLE2DPOSITIONS", "PARTICLEWARPOFFSETS", "PARTICLESCALES"})
        OC::Bind(effect, semantic, nullptr);
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    ReleaseBuffers();
}

} // namespace Tessarine::Fwd
