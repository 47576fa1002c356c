/*
 * Lights particles and trail points through a voxel density grid built afresh for each shading
 * call. Shade splats points into an integer volume, turns it into a chain of ever coarser float
 * volumes, fills the light record and then runs the colouring passes against that chain. Apply
 * enters with particle buffers and also takes in the linked trail renderers, while ShadeTrails
 * enters with a single trail renderer and no particles. The volumes are borrowed for the length of
 * one call, and a volume is unbound from writing before a later step reads it.
 */
#include "fwd/particles/ParticleGPUVoxelConeShadingNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUTrailRenderNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/lights/LightNode.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUVoxelConeShadingNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUVoxelConeShadingNode", kParticleGPUVoxelConeShadingNodeParameters);

} // namespace

namespace {

namespace Gpu = Platform::Gpu;
constexpr const char* kVoxelConeSource = "ParticleGPUVoxelConeShadingNode";
constexpr float kVoxelConeDegrees = 3.14159265358979f / 180.0f;
BaseShader* g_voxelConeEffect = nullptr;

// Gives null for a missing node, for another kind of renderer, and for a trail renderer that lacks
// either buffer. SplatTrails and RelightTrails skip null, so links can be passed through without
// further tests.
ParticleGPUTrailRenderNode* AsTrailSource(Scenegraph::BaseNode* node)
{
    auto* renderer = dynamic_cast<ParticleGPUTrailRenderNode*>(node);
    return renderer && renderer->GetPointPositions() && renderer->GetPoints() ? renderer : nullptr;
}

ShaderShared::float3 VoxelConeFloat3(const float v[3]) { return {v[0], v[1], v[2]}; }

} // namespace

ParticleGPUVoxelConeShadingNode::ParticleGPUVoxelConeShadingNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUVoxelConeShadingNodeParameters);
    m_boundsNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_lights.AddAcceptedType(Scenegraph::LightNode::kPrime);
    m_sources.AddAcceptedType(ParticleGPUKind::kRender);
    m_densityScale.SetValue(m_densityScale.GetDefaultValue());
}

ParticleGPUVoxelConeShadingNode::~ParticleGPUVoxelConeShadingNode()
{
    ReleaseShadingEffect(m_shader, g_voxelConeEffect);
}

int32_t ParticleGPUVoxelConeShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundsNode);
    out.PushBack(&m_lights);
    out.PushBack(&m_sources);
    return 3 + ParticleGPUShadingNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUVoxelConeShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_voxelConeEffect, kEffectName);
}

// Rebuilds the record from zero, so lights unlinked or disabled since the last call leave nothing
// behind. Lights are packed in link order, and skipped ones leave no gaps.
void ParticleGPUVoxelConeShadingNode::FillLightRecord(const RenderContext& context, const Core::Matrix44& grid,
                                                      ShaderShared::ForwardLightingConstantBufferStruct& record)
{
    record = {};
    const Core::Matrix44 gridInverse = Core::MatrixInverse(nullptr, grid);
    uint32_t points = 0, spots = 0;
    bool dropped = false;
    for (uint32_t i = 0; i < m_lights.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_lights.GetNode(i);
        // The null test must come first, and the kind test must pass before the static_cast below
        // is valid.
        if (!node || !node->m_enabled || !node->IsKindOf(Scenegraph::LightNode::kTypeId) ||
            !node->IsInRangeAt(context.m_time))
            continue;
        const auto* light = static_cast<const Scenegraph::LightNode*>(node);
        const Core::Matrix44& world = light->m_worldMatrix;
        const float brightness = light->m_brightness.GetValue();
        // Brightness is folded into the colour: a red of 0.5 at brightness 2 is stored as 1.
        const ShaderShared::float4 colour = {light->m_colourR.GetValue() * brightness,
                                             light->m_colourG.GetValue() * brightness,
                                             light->m_colourB.GetValue() * brightness, 1.0f};
        const float position[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
        // The light's local Z axis is taken into the grid's frame using only the 3x3 part of the
        // inverse, since a direction must not pick up the grid's position. A grid scaled by 10
        // shrinks a unit axis to 0.1, hence the normalising. A zero-length result stays zero
        // instead of being divided into NaN.
        float direction[3];
        for (int c = 0; c < 3; ++c)
            direction[c] = world.m[2][0] * gridInverse.m[0][c] + world.m[2][1] * gridInverse.m[1][c] +
                           world.m[2][2] * gridInverse.m[2][c];
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                       direction[2] * direction[2]);
        if (length > 0.0f)
            for (float& d : direction) d /= length;
        switch (light->m_lightKind) {
        case Scenegraph::kLightDirectional: {
            // Written for the record's sake; its count stays 0.
            auto& d = record.m_directionalLights[0];
            d.m_direction = VoxelConeFloat3(direction);
            d.m_colour = colour;
            break;
        }
        case Scenegraph::kLightOmni:
            // This break leaves only the switch, so later links are still examined: a spot light
            // after one point light too many still gets its slot.
            if (points >= MAX_POINT_LIGHTS) {
                dropped = true;
                break;
            }
            record.m_pointLights[points].m_position = VoxelConeFloat3(position);
            record.m_pointLights[points].m_attenuationInner = light->m_innerAttenuationDistance.GetValue();
            record.m_pointLights[points].m_attenuationOuter = light->m_attenuationDistance.GetValue();
            record.m_pointLights[points].m_colour = colour;
            ++points;
            break;
        case Scenegraph::kLightSpot: {
            if (spots >= MAX_SPOT_LIGHTS) {
                dropped = true;
                break;
            }
            auto& s = record.m_spotLights[spots++];
            s.m_position = VoxelConeFloat3(position);
            s.m_attenuationInner = light->m_innerAttenuationDistance.GetValue();
            s.m_attenuationOuter = light->m_attenuationDistance.GetValue();
            s.m_direction = VoxelConeFloat3(direction);
            // The cone angles are full angles in degrees, while the record holds the cosine of the
            // half angle: 60 degrees gives cos(30), about 0.866. A wider cone therefore has a
            // smaller value.
            s.m_spotAngleInner = std::cos(0.5f * light->m_coneInnerAngle.GetValue() * kVoxelConeDegrees);
            s.m_spotAngleOuter = std::cos(0.5f * light->m_coneAngle.GetValue() * kVoxelConeDegrees);
            s.m_colour = colour;
            break;
        }
        default:
            break;
        }
    }
    record.m_numDirectionalLights = 0;
    record.m_numPointLights = points;
    record.m_numSpotLights = spots;
    // The flag limits the warning to once per node; without it an overfull link list would log on
    // each shading call.
    if (dropped && !m_loggedLightLimit) {
        TESS_LOG(Core::LogLevel::Warning, kVoxelConeSource, "")
                << "More than " << MAX_POINT_LIGHTS << " point or " << MAX_SPOT_LIGHTS
                << " spot lights linked: only the first of each kind light the particles.";
        m_loggedLightLimit = true;
    }
}

// Adds one renderer's points to the splat volume that the caller has already bound and cleared.
// Positions must exist, which the callers ensure by filtering through AsTrailSource.
void ParticleGPUVoxelConeShadingNode::SplatTrails(RenderContext* context, BaseShader* effect,
                                                  ParticleGPUTrailRenderNode* renderer)
{
    if (!renderer || !SelectTechnique(effect, "RenderTrailParticlesToGrid")) return;
    D3D11::StructuredBuffer* positions =
            renderer->GetPointPositionsCopy() ? renderer->GetPointPositionsCopy() : renderer->GetPointPositions();
    const uint32_t count = positions->GetElementCount();
    ObjectCompute::BindUInt(effect, "TRAILVERTEXCOUNT", count);
    ObjectCompute::Bind(effect, "TRAILVERTEXPOSITIONBUFFER", positions);
    DispatchOver(context, effect, count);
}

// Writes new colours straight into the renderer's point buffer, reading the density chain the
// caller has bound. With 200 points the count becomes 192 and the last 8 are untouched; with fewer
// than 64 it becomes 0.
void ParticleGPUVoxelConeShadingNode::RelightTrails(RenderContext* context, BaseShader* effect,
                                                    ParticleGPUTrailRenderNode* renderer)
{
    if (!renderer || !SelectTechnique(effect, "GenerateTrailColours")) return;
    // The working copies while the renderer's children act on them.
    D3D11::StructuredBuffer* positions =
            renderer->GetPointPositionsCopy() ? renderer->GetPointPositionsCopy() : renderer->GetPointPositions();
    D3D11::StructuredBuffer* points = renderer->GetPointsCopy() ? renderer->GetPointsCopy() : renderer->GetPoints();
    // Whole groups only: points past the last multiple of 64 keep their colour.
    const uint32_t count = (points->GetElementCount() / 64) * 64;
    ObjectCompute::BindUInt(effect, "TRAILVERTEXCOUNT", count);
    ObjectCompute::Bind(effect, "TRAILVERTEXPOSITIONBUFFER", positions);
    ObjectCompute::Bind(effect, "RWTRAILVERTEXBUFFER", points);
    DispatchOver(context, effect, count);
}

// Exactly one of buffers and renderer is set by the two callers. The linked sources are visited
// only with buffers, so a ShadeTrails call sees the density of its own trail alone.
void ParticleGPUVoxelConeShadingNode::Shade(RenderContext* context, ParticleGPUBufferSet* buffers,
                                            ParticleGPUTrailRenderNode* renderer, BaseShader* effect)
{
    const uint32_t n = m_gridResolution;
    D3D11::VolumeTexture* splat = BorrowShadingVolume(n, Gpu::FORMAT_R32_UINT, 1);
    D3D11::VolumeTexture* levels[kLevels] = {};
    // The first failed borrow stops further ones and skips all the shading, but control still
    // reaches the returns at the end, which hand back what was obtained.
    bool complete = splat != nullptr;
    for (uint32_t l = 0; l < kLevels && complete; ++l) {
        // Each level halves the edge and never drops below 1: a resolution of 64 gives 64, 32, 16
        // and so on.
        levels[l] = BorrowShadingVolume(std::max(n >> l, 1u), Gpu::FORMAT_R32_FLOAT, 1);
        complete = levels[l] != nullptr;
    }
    if (complete) {
        // The context's transform is saved before the bounds frame replaces its world matrix,
        // which the grid passes use.
        SavedContextTransform saved(*context);
        const Core::Matrix44 grid = ReferenceFrame(m_boundsNode);
        context->m_world = grid;
        context->UpdateWorldMatrices();
        const float size[3] = {float(n), float(n), float(n)}, inverse[3] = {1.0f / n, 1.0f / n, 1.0f / n};
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDDIMENSIONS"))
            p->SetInt3(int32_t(n), int32_t(n), int32_t(n));
        effect->SetFloat("DENSITYSCALE", m_densityScale.GetValue());
        if (buffers) {
            BindCommonParticleInputs(buffers, context, effect);
            ObjectCompute::Bind(effect, "SHADEDCOLOURBUFFER", buffers->m_shadedColour);
        }

        // The splat: particles, then the trail points.
        splat->ClearUnorderedAccessView(0);
        BindShadingVolume(effect, "RWVOXELCONESPLATTEXTURE", splat);
        // The volume was cleared once, before this dispatch, so particles and trails add up in the
        // same cells. A clear between them would lose the earlier density.
        if (buffers && SelectTechnique(effect, "RenderParticlesToGrid")) DispatchOver(context, effect, buffers->m_particleCount);
        SplatTrails(context, effect, renderer);
        if (buffers)
            for (uint32_t i = 0; i < m_sources.GetNumLinks(); ++i)
                SplatTrails(context, effect, AsTrailSource(m_sources.GetNode(i)));
        // The splat must leave its write binding before the chain reads it under the other name.
        BindShadingVolume(effect, "RWVOXELCONESPLATTEXTURE", nullptr);

        // The chain.
        BindShadingVolume(effect, "VOXELCONESPLATTEXTURE", splat);
        // Level 0 is made from the splat and each later level from the one before it, so the loop
        // must run upwards. The write binding is cleared at the end of a step because the next
        // step reads that same volume as its source.
        for (uint32_t l = 0; l < kLevels; ++l) {
            if (!SelectTechnique(effect, l == 0 ? "GenerateLevel0" : "GenerateLevel")) continue;
            ObjectCompute::BindUInt(effect, "VOXELCONELEVEL", l);
            BindShadingVolume(effect, "VOXELCONESOURCE", l > 0 ? levels[l - 1] : nullptr);
            BindShadingVolume(effect, "RWVOXELCONETEXTURE", levels[l]);
            // Rounds up to groups of 4 cells per axis, so small levels are still covered: an edge
            // of 64 needs 16 groups, an edge of 2 needs 1.
            const uint32_t groups = (std::max(n >> l, 1u) + 3) / 4;
            DispatchGroups(context, effect, groups, groups, groups);
            BindShadingVolume(effect, "RWVOXELCONETEXTURE", nullptr);
        }
        BindShadingVolume(effect, "VOXELCONESOURCE", nullptr);
        BindShadingVolume(effect, "VOXELCONESPLATTEXTURE", nullptr);
        const char* const bindings[kLevels] = {"VOXELCONETEXTURE0", "VOXELCONETEXTURE1", "VOXELCONETEXTURE2",
                                                "VOXELCONETEXTURE3", "VOXELCONETEXTURE4"};
        for (uint32_t l = 0; l < kLevels; ++l) BindShadingVolume(effect, bindings[l], levels[l]);

        // The lights, then the passes.
        FillLightRecord(*context, grid, m_lightRecord);
        // The struct is copied as raw bytes, so its layout must match the effect's constant buffer
        // exactly.
        if (D3D11::ShaderParam* p = effect->GetVariableByName("LightConstantBuffer"))
            p->SetRawValue(&m_lightRecord, sizeof(m_lightRecord));
        if (buffers) {
            // Particles and linked trails are coloured from the same chain, which holds the
            // density of both, so each can shade the other.
            DispatchShading(context, buffers, effect);
            for (uint32_t i = 0; i < m_sources.GetNumLinks(); ++i)
                RelightTrails(context, effect, AsTrailSource(m_sources.GetNode(i)));
        }
        RelightTrails(context, effect, renderer);
        // The effect must let go of the volumes before they return to the cache, where another
        // pass may borrow them.
        for (uint32_t l = 0; l < kLevels; ++l) BindShadingVolume(effect, bindings[l], nullptr);
    }
    ReturnShadingVolume(splat);
    for (D3D11::VolumeTexture*& level : levels) ReturnShadingVolume(level);
}

void ParticleGPUVoxelConeShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers || !buffers->m_shadedColour) return;
    if (BaseShader* effect = GetEffect()) Shade(context, buffers, nullptr, effect);
}

// Entry for a trail renderer without particle buffers. The AsTrailSource test ensures that the
// buffers read by the splat and the relighting exist.
void ParticleGPUVoxelConeShadingNode::ShadeTrails(RenderContext* context, ParticleGPUTrailRenderNode* renderer)
{
    if (!context || !AsTrailSource(renderer)) return;
    if (BaseShader* effect = GetEffect()) Shade(context, nullptr, renderer, effect);
}

} // namespace Tessarine::Fwd
