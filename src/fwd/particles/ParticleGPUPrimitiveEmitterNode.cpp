/*
 * Emits particles from a simple shape on the GPU and keeps acting on the live ones afterwards.
 * Emit, ApplyAffector and EmitFromParticles share one path: choose the effect, swap the emitter's
 * matrix into the context, write constants, bind buffers, dispatch a technique, then end the step
 * with the saved matrix. Their checks come before the swap, so an early return leaves the
 * context's world as it was. Only Emit refreshes the smoothed motion direction, which all three
 * hand to the effect through SetConstants.
 */
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUPrimitiveEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUPrimitiveEmitterNode", kParticleGPUPrimitiveEmitterNodeParameters);

} // namespace

namespace {

// The class's default effect: made by the first emitter that needs it,
// destroyed with the last reference.
BaseShader* g_defaultShader = nullptr;

// Indexed by EmitterType, as is the velocity table below, so both must keep the enum's order:
// entry 4 is the 2D grid, 7 the circle. The lookups check against kEmitterTypeCount, not the array
// length, so a new type needs an entry in both tables.
constexpr const char* kPositionTechniques[] = {
    "RenderSpherePositions", "RenderBoxPositions",    "RenderCylinderPositions", "RenderPlanePositions",
    "Render2DGridPositions", "Render3DGridPositions", "RenderPointPositions",    "RenderCirclePositions"};
constexpr const char* kVelocityTechniques[] = {
    "RenderSphereVelocities", "RenderBoxVelocities",    "RenderCylinderVelocities", "RenderPlaneVelocities",
    "Render2DGridVelocities", "Render3DGridVelocities", "RenderPointVelocities",    "RenderCircleVelocities"};

// Copies 16 bytes, so value must point to four floats. An effect without the semantic is left
// alone, which lets a replacement effect omit it.
void SetFloat4(BaseShader* shader, const char* semantic, const float* value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetRawValue(value, 4 * sizeof(float));
}

} // namespace

ParticleGPUPrimitiveEmitterNode::ParticleGPUPrimitiveEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUPrimitiveEmitterNodeParameters);
}

// Gives back only this emitter's reference on the shared default; the replacement in m_shader is
// not owned and is not released here.
ParticleGPUPrimitiveEmitterNode::~ParticleGPUPrimitiveEmitterNode()
{
    ReleaseShared(m_defaultShader, g_defaultShader);
}

void ParticleGPUPrimitiveEmitterNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    // Made at the first draw and kept, so an emitter that is never drawn has no renderer.
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {0.4f, 0.8f, 1.0f, 0.7f};
    const float size = m_size.GetValue();
    Core::Matrix44 scale;
    scale.SetScale(size, size, size);
    // Scale comes first, so "Size" acts along the shape's own axes before the node's rotation and
    // translation.
    const Core::Matrix44 shape = scale * m_worldMatrix;
    // An out-of-range type is drawn as a sphere, matching the technique lookups and the
    // EMITTERTYPE constant.
    switch (m_emitterType < kEmitterTypeCount ? m_emitterType : uint32_t(kSphere)) {
    case kSphere: m_editorRenderer->DrawSphereOutline(context, shape, colour); break;
    case kBox:
    case kGrid3D: m_editorRenderer->DrawBoxOutline(context, shape, colour); break;
    case kCylinder: m_editorRenderer->DrawCylinderOutline(context, shape, colour); break;
    case kPlane:
    case kGrid2D: m_editorRenderer->DrawGridLines(context, shape, colour); break;
    case kCircle: {
        // The editor's circle lies in the xy plane; the emitter's in xz.
        Core::Matrix44 toXZ;
        toXZ.SetIdentity();
        // With row vectors, y goes to +z and z to -y: a quarter turn about x that leaves x alone.
        // The point (0, 1, 0) on the circle becomes (0, 0, 1). It must precede shape in the
        // product to turn the circle in its own space.
        toXZ.m[1][1] = 0.0f;
        toXZ.m[1][2] = 1.0f;
        toXZ.m[2][1] = -1.0f;
        toXZ.m[2][2] = 0.0f;
        m_editorRenderer->DrawCircle(context, toXZ * shape, colour);
        break;
    }
    // Only the point type gets here. Its marker ignores "Size", as a point has no extent, but
    // still follows any scale in the node's matrix.
    default: {
        Core::Matrix44 marker;
        marker.SetScale(0.05f, 0.05f, 0.05f);
        m_editorRenderer->DrawSphereOutline(context, marker * m_worldMatrix, colour);
        break;
    }
    }
}

const char* ParticleGPUPrimitiveEmitterNode::PositionTechnique(uint32_t type)
{
    return kPositionTechniques[type < kEmitterTypeCount ? type : kSphere];
}

const char* ParticleGPUPrimitiveEmitterNode::VelocityTechnique(uint32_t type)
{
    return kVelocityTechniques[type < kEmitterTypeCount ? type : kSphere];
}

// Asked for again at each emission or affector step, so a change of m_shader takes effect at the
// next one.
BaseShader* ParticleGPUPrimitiveEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_defaultShader, g_defaultShader, kEffectName);
}

float ParticleGPUPrimitiveEmitterNode::GetEmitterLife()
{
    return m_life.GetValue();
}

bool ParticleGPUPrimitiveEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    // The base has just appended its record, so the last entry is this emitter's. When the base
    // fails there is no new record, and writing here would alter another emitter's or index below
    // zero.
    buffers->m_materials[buffers->m_materialCount - 1].m_emitterLife = m_life.GetValue();
    return true;
}

// Expects the context's world to be swapped already, and the motion direction to be current.
// "Emission Rate" has no semantic in the parameter table, so it is not fed here; Emit passes it to
// PrepareEmission instead.
void ParticleGPUPrimitiveEmitterNode::SetConstants(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                   BaseShader* shader)
{
    const bool deterministic = buffers && buffers->m_deterministic != 0;
    const bool repeatable = m_repeatableRandoms != 0 || deterministic;
    uint32_t seed = m_randomSeedBase;
    // Without repeatable randoms the seed moves by one every hundredth of a second: at time 2.5 it
    // is the base plus 250. Negative times count as 0, because converting a negative float to
    // unsigned is undefined. A deterministic buffer set forces repeatable randoms whatever the
    // node says.
    if (!repeatable && context) seed += uint32_t(std::max(context->m_time * 100.0f, 0.0f));
    // The small addition keeps a value such as 99.9995 from being cut to 99 by the conversion
    // below. Budgets under 1, negative ones included, become 0.
    const float budget = m_maxParticleCount.GetValue() + 0.001f;
    const struct {
        const char* m_semantic;
        uint32_t m_value;
    } integers[] = {
        {"PARTICLEMATERIALINDEX", m_materialIndex},
        {"EMITTERTYPE", m_emitterType < kEmitterTypeCount ? m_emitterType : uint32_t(kSphere)},
        {"UNIFORMDISTRIBUTION", m_uniformDistribution},
        {"RESPAWNEANBLED", m_respawn},
        {"EMITONSURFACE", m_emitOnSurface},
        {"NORMALDIRECTIONMODE", m_normalDirectionMode},
        {"MAXSPAWNCOUNT", budget >= 1.0f ? uint32_t(budget) : 0u},
        {"BASERANDOMSEED", seed},
        {"USEREPEATABLERANDOMS", repeatable ? 1u : 0u},
    };
    for (const auto& i : integers) ObjectCompute::BindUInt(shader, i.m_semantic, i.m_value);
    FeedParameters(shader, *this, kParticleGPUPrimitiveEmitterNodeParameters);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PARENTMOTIONDIRECTION"))
        p->SetRawValue(m_motionDirection, 3 * sizeof(float));
    SetEmissionColour(context, shader);
}

// Blends the latest movement into m_motionDirection, then stores the position for the next call.
// Calling it twice in a step would make the second call see no movement.
void ParticleGPUPrimitiveEmitterNode::UpdateMotionDirection(RenderContext* context)
{
    const float position[3] = {m_worldMatrix.m[3][0], m_worldMatrix.m[3][1], m_worldMatrix.m[3][2]};
    float d[3] = {position[0] - m_previousPosition[0], position[1] - m_previousPosition[1],
                  position[2] - m_previousPosition[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float speed = 0.0f;
    // With no time step, speed stays 0 and so does the weight below, so the unnormalised d has no
    // influence and the old direction is kept.
    if (context && context->m_deltaTime > 0.0f) {
        speed = length / context->m_deltaTime;
        if (length > 0.0f)
            for (float& c : d) c /= length;
    }
    // The weight grows with speed and stops at one half: a speed of 0.004 gives 0.2, and 0.01 or
    // more gives 0.5. A resting emitter gives 0 and keeps its last direction.
    const float w = std::clamp(speed * 100.0f, 0.0f, 1.0f) * 0.5f;
    for (int i = 0; i < 3; ++i) m_motionDirection[i] = (1.0f - w) * m_motionDirection[i] + w * d[i];
    const float smoothed = std::sqrt(m_motionDirection[0] * m_motionDirection[0] +
                                     m_motionDirection[1] * m_motionDirection[1] +
                                     m_motionDirection[2] * m_motionDirection[2]);
    // A full reversal at weight 0.5 cancels out: (1, 0, 0) with (-1, 0, 0) gives zero. Such a
    // short vector is left as it is, as dividing by its length would blow up noise or divide by
    // zero.
    if (smoothed > 0.0001f)
        for (float& c : m_motionDirection) c /= smoothed;
    std::copy(position, position + 3, m_previousPosition);
}

void ParticleGPUPrimitiveEmitterNode::BindParticleBuffers(BaseShader* shader, ParticleGPUBufferSet* buffers)
{
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWPOSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWEMISSIONPOSITIONBUFFER", buffers->m_emissionPosition},
        {"RWVELOCITYTIMEBUFFER", buffers->m_velocityTime},
        {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWCOLOURBUFFER", buffers->m_colour},
        {"RESPAWNLISTBUFFER", buffers->m_respawnList},
        {"POSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWPARTICLENORMALBUFFER", buffers->m_particleNormal},
    };
    for (const auto& b : bindings) ObjectCompute::Bind(shader, b.m_semantic, b.m_buffer);
}

void ParticleGPUPrimitiveEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers() || m_emitterActive.GetValue() < 0.5f) return;
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);
    // Must run before SetConstants, which copies the direction into the effect.
    UpdateMotionDirection(context);

    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
    if (m_emissionCount > 0 && counter && buffers->m_respawnList) {
        SetConstants(context, buffers, shader);
        BindParticleBuffers(shader, buffers);
        // A replacement effect may lack this shape's technique; nothing is dispatched then, but
        // the step is still closed below.
        if (ObjectCompute::HasTechnique(shader, PositionTechnique(m_emitterType)) &&
            shader->SetTechnique(shader->GetTechnique(PositionTechnique(m_emitterType)))) {
            D3D11::DrawIndirectArgumentBuffer* arguments = m_arguments.Get();
            // Larger emissions take their group counts from the argument buffer; without one they
            // fall back to the direct dispatch.
            if (m_emissionCount > kDirectDispatchLimit && arguments && arguments->GetArgumentBuffer()) {
                arguments->UpdateCountBuffer();
                shader->DispatchAllPassesIndirect(*context, arguments);
            } else {
                // Rounds up to groups of 64, so 65 particles take 2 groups and 192 take 3.
                shader->DispatchAllPasses(*context, (m_emissionCount + 63) / 64, 1, 1);
            }
            // Direct3D 11 does not let a buffer be read through a shader view while it is still
            // bound for writing, so later passes need these slots cleared.
            UnbindUnorderedViews();
        }
    }
    // Reached whether or not anything was dispatched, so the counter from PrepareEmission is
    // returned on both paths.
    ObjectCompute::GiveBack(counter);
    EndEmissionStep(context, savedWorld);
}

bool ParticleGPUPrimitiveEmitterNode::ActsInAffectorPass(int32_t passType)
{
    if (!TakesAffectorPass(passType)) return false;
    // With neither a drag nor an emission velocity the pass would change nothing, so its dispatch
    // is saved. Emission velocity may be negative and is compared by size; a negative transform
    // weight counts as none.
    if (m_parentTransformWeight.GetValue() <= 0.0001f && std::fabs(m_emissionVelocity.GetValue()) < 0.0001f) return false;
    return m_emitterActive.GetValue() >= 0.05f;
}

void ParticleGPUPrimitiveEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers()) return;
    if (!ActsInAffectorPass(1)) return;
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);
    SetConstants(context, buffers, shader);
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWPOSITIONLIFEBUFFER", buffers->m_positionLife},   {"POSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWVELOCITYTIMEBUFFER", buffers->m_velocityTime},   {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWCOLOURBUFFER", buffers->m_colour},               {"RESPAWNLISTBUFFER", buffers->m_respawnList},
        {"RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity},
    };
    for (const auto& b : bindings) ObjectCompute::Bind(shader, b.m_semantic, b.m_buffer);
    shader->SetFloat("TIMEDELTA", buffers->m_stepDelta);
    SetFloat4(shader, "PARENTTRANSFORMLIFECOEFFS", m_parentTransformLifeCoeffs);
    // The particles are dragged from where the emitter was at the last step.
    const Core::Matrix44 previousInverse = Core::MatrixInverse(nullptr, m_currentTransform);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PREVIOUSEMITTERWORLDINVERSE"))
        p->SetMatrix(previousInverse);
    if (shader->SetTechnique(shader->GetTechnique(VelocityTechnique(m_emitterType)))) {
        DispatchOverParticles(context, shader, buffers->m_particleCount);
        UnbindUnorderedViews();
    }
    EndEmissionStep(context, savedWorld);
}

// Depends on m_emissionCounter already existing and does nothing without it. It neither tests the
// emitter's active value nor updates the motion direction, so the effect gets the direction left
// by the last Emit.
void ParticleGPUPrimitiveEmitterNode::EmitFromParticles(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                        D3D11::StructuredBuffer* sourceList,
                                                        D3D11::DrawIndirectArgumentBuffer* arguments)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers() || !sourceList || !arguments ||
        !m_emissionCounter)
        return;
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);
    SetConstants(context, buffers, shader);
    BindParticleBuffers(shader, buffers);
    ObjectCompute::Bind(shader, "RWEMISSIONCOUNTERBUFFER", m_emissionCounter);
    ObjectCompute::Bind(shader, "RESPAWNFROMPARTICLELISTBUFFER", sourceList);
    // The caller's argument words are used as they stand.
    if (shader->SetTechnique(shader->GetTechnique("EmitFromParticles")) && arguments->GetArgumentBuffer()) {
        shader->DispatchAllPassesIndirect(*context, arguments);
        UnbindUnorderedViews();
    }
    // The list belongs to the caller, so it is unbound even when nothing was dispatched, and the
    // effect does not go on referring to it.
    ObjectCompute::Bind(shader, "RESPAWNFROMPARTICLELISTBUFFER", nullptr);
    EndEmissionStep(context, savedWorld);
}

} // namespace Tessarine::Fwd
