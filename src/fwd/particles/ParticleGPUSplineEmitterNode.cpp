/*
 * Runs two compute passes over a particle buffer set from one effect and one linked spline: Emit
 * bears new particles, and ApplyAffector makes existing ones follow the curve. Both call
 * BindSpline first and leave if it finds no usable spline, then swap the node's world into the
 * context, bind their values, dispatch, unbind the spline points and hand the saved world back.
 * BindLifeValues serves both passes, while SetConstants adds what only births need.
 */
#include "fwd/particles/ParticleGPUSplineEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/rigs/SplineNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUSplineEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUSplineEmitterNode", kParticleGPUSplineEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

// Slot behind the shared effect; each node keeps its own reference in m_sharedShader and the
// destructor gives it up.
BaseShader* g_splineEmitterShader = nullptr;

} // namespace

ParticleGPUSplineEmitterNode::ParticleGPUSplineEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUSplineEmitterNodeParameters);
    m_splineNode.AddAcceptedType(Scenegraph::SplineNode::kTypeId);
}

ParticleGPUSplineEmitterNode::~ParticleGPUSplineEmitterNode()
{
    ReleaseShared(m_sharedShader, g_splineEmitterShader);
}

int32_t ParticleGPUSplineEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_splineNode);
    return 1 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUSplineEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_sharedShader, g_splineEmitterShader, "ParticleCurveEmitterShader.fx");
}

bool ParticleGPUSplineEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    // The base call has just appended this emitter's record, so it is the last one. Returning
    // early on failure matters: the index would otherwise hit another emitter's record, or wrap
    // around at a count of 0.
    buffers->m_materials[buffers->m_materialCount - 1].m_emitterLife = m_life.GetValue();
    return true;
}

bool ParticleGPUSplineEmitterNode::HasEnabledSpline() const
{
    for (uint32_t i = 0; i < m_splineNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_splineNode.GetNode(i);
        if (node && node->m_enabled && node->IsKindOf(Scenegraph::SplineNode::kTypeId)) return true;
    }
    return false;
}

// A looping spline passes both times through unchanged. On an open one with end time 3, the range
// 0 to 5 becomes 0 to 3, and 4 to 5 becomes 2.9999 to 3, because the maximum is clamped first and
// the minimum is then kept just below it.
void ParticleGPUSplineEmitterNode::SplineTimeRange(float minTime, float maxTime, bool looping, float endTime,
                                                   float& outMin, float& outMax)
{
    outMin = minTime;
    outMax = maxTime;
    if (looping) return;
    outMax = std::min(outMax, endTime);
    outMin = std::min(outMin, outMax - 0.0001f);
}

// If the last knot starts at 3 and ends at 4, an open spline ends at 3, since no segment leaves
// that knot, and a closed one at 4, after the segment back to the start. Without knots the result
// is 0.
float ParticleGPUSplineEmitterNode::SplineEndTime(const SplineNode& spline)
{
    const int32_t n = spline.GetNumKnots();
    if (n == 0) return 0.0f;
    const Scenegraph::SplineKnot& last = spline.GetKnot(n - 1);
    return spline.IsClosed() ? last.endTime : last.startTime;
}

// Needs a non-null context and shader, which both callers check. Each false return comes before
// the first bind, so a caller can leave at once with nothing to undo.
bool ParticleGPUSplineEmitterNode::BindSpline(RenderContext* context, BaseShader* shader)
{
    SplineNode* spline = nullptr;
    for (uint32_t i = 0; i < m_splineNode.GetNumLinks() && !spline; ++i) {
        Scenegraph::BaseNode* node = m_splineNode.GetNode(i);
        if (node && node->m_enabled && node->IsInRangeAt(context->m_absoluteTime) &&
            node->IsKindOf(Scenegraph::SplineNode::kTypeId))
            spline = dynamic_cast<SplineNode*>(node);
    }
    if (!spline || spline->GetPointCount() == 0) return false;
    D3D11::StructuredBuffer* points = spline->GetPointBuffer();
    if (!points) return false;
    const float end = SplineEndTime(*spline);
    float lo = 0.0f, hi = 0.0f;
    // The two times have no Feeds entry in the parameter table, so the clamped values bound here
    // are not overwritten when BindLifeValues feeds that table later.
    SplineTimeRange(m_splineTimeMin.GetValue(), m_splineTimeMax.GetValue(), spline->IsClosed(), end, lo, hi);
    OC::Bind(shader, "SPLINEPOINTBUFFER", points);
    OC::BindUInt(shader, "SPLINEPOINTCOUNT", spline->GetPointCount());
    OC::BindUInt(shader, "SPLINELOOPING", spline->IsClosed() ? 1u : 0u);
    const struct {
        const char* m_semantic;
        float m_value;
    } floats[] = {
            {"SPLINETIMEMIN", lo},
            {"SPLINETIMEMAX", hi},
            {"SPLINEENDTIME", end},
    };
    for (const auto& f : floats) OC::BindFloat(shader, f.m_semantic, f.m_value);
    return true;
}

void ParticleGPUSplineEmitterNode::SetConstants(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                BaseShader* shader)
{
    const bool deterministic = buffers->m_deterministic != 0;
    uint32_t seed = m_randomSeedBase;
    // Moves the seed on by one for each hundredth of a time unit: base 7 at time 2.5 gives 7 + 250
    // = 257. Negative times count as 0, because converting a negative float to unsigned is
    // undefined. A deterministic buffer set keeps the plain base, so its seed does not depend on
    // time.
    if (!deterministic) seed += uint32_t(std::max(context->m_time * 100.0f, 0.0f));
    const struct {
        const char* m_semantic;
        uint32_t m_value;
    } integers[] = {
        {"RESPAWNEANBLED", m_respawn},
        {"MAXSPAWNCOUNT", GetBudget()},
        {"BASERANDOMSEED", seed},
        {"USEREPEATABLERANDOMS", deterministic ? 1u : 0u},
    };
    for (const auto& i : integers) OC::BindUInt(shader, i.m_semantic, i.m_value);
    BindLifeValues(shader);
    SetEmissionColour(context, shader);
}

void ParticleGPUSplineEmitterNode::BindLifeValues(BaseShader* shader)
{
    OC::BindUInt(shader, "PARTICLEMATERIALINDEX", m_materialIndex);
    FeedParameters(shader, *this, kParticleGPUSplineEmitterNodeParameters);
}

void ParticleGPUSplineEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers() || m_emitterActive.GetValue() < 0.5f) return;
    // Comes before the world swap, so that leaving here needs no restore.
    if (!BindSpline(context, shader)) return;
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);

    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
    // With nothing to emit, or without a counter or respawn list, only the binding and dispatch
    // are skipped; the clean-up below still runs.
    if (m_emissionCount > 0 && counter && buffers->m_respawnList) {
        SetConstants(context, buffers, shader);
        BindEmissionBuffers(shader, buffers);
        DispatchEmission(context, shader, "EmitSpline");
    }
    // The effect outlives this call and may be shared with other nodes, so it should not go on
    // holding this spline's buffer.
    OC::Bind(shader, "SPLINEPOINTBUFFER", nullptr);
    OC::GiveBack(counter);
    EndEmissionStep(context, savedWorld, TransformCatchUp::AfterShortStep);
}

void ParticleGPUSplineEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers()) return;
    // A follow amount this close to zero skips the whole pass, sparing a dispatch over all the
    // particles.
    if (m_emitterActive.GetValue() < 0.05f || m_followSplineAmount.GetValue() < 0.0001f) return;
    if (!BindSpline(context, shader)) return;
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);
    // Both passes may use the same effect, and other nodes may have set its values since, so they
    // are bound again here.
    BindLifeValues(shader);
    const struct {
        const char* m_semantic;
        float m_value;
    } floats[] = {
            // The rate is not a variable of the class's effect, only of a
            // replacement one; the parent weight is no parameter (unnamed).
            {"EMISSIONRATE", m_emissionRate.GetValue()},
            {"TIMEDELTA", buffers->m_stepDelta},
            {"PARENTTRANSFORMWEIGHT", m_followParentWeight.GetValue()},
    };
    for (const auto& f : floats) OC::BindFloat(shader, f.m_semantic, f.m_value);
    const struct {
        const char* m_semantic;
        D3D11::StructuredBuffer* m_buffer;
    } bindings[] = {
        {"RWPOSITIONLIFEBUFFER", buffers->m_positionLife},
        {"RWPROPERTYBUFFER", buffers->m_property},
        {"RWEMISSIONPOSITIONBUFFER", buffers->m_emissionPosition},
        {"RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity},
    };
    for (const auto& b : bindings) OC::Bind(shader, b.m_semantic, b.m_buffer);
    // A custom effect may lack this technique. The dispatch is then skipped, but the spline buffer
    // is still unbound and the world restored.
    if (OC::HasTechnique(shader, "GenerateAffectorVelocities") &&
        shader->SetTechnique(shader->GetTechnique("GenerateAffectorVelocities"))) {
        // Covers the buffer set's whole particle count, not just this step's births.
        DispatchOverParticles(context, shader, buffers->m_particleCount);
        // Direct3D 11 does not let a resource be bound for unordered access and as a shader input
        // at once, so the views are cleared before later passes read these buffers.
        UnbindUnorderedViews();
    }
    OC::Bind(shader, "SPLINEPOINTBUFFER", nullptr);
    SwapContextWorld(context, savedWorld);
}

} // namespace Tessarine::Fwd
