/*
 * Weights clones by their place in a falloff region and changes them by that weight, either in CPU
 * records or through a compute kernel. Both paths multiply the cloner's matrix by the inverse of
 * the effector's world matrix, so positions are judged in effector space. On the GPU path a
 * derived effector sets its own values on the effect from GetEffect, then ApplyEffectorKernel sets
 * the shared values and dispatches. GetFalloffWeightAt works from the same GetSizeTerms values as
 * the kernel, while the AddOnCpu methods use the simpler GetCpuFalloffWeight. Update and
 * ProcessFrame advance the running clock that GetAnimationTime can return.
 */
#include "fwd/cloners/BaseMoEffectorNode.h"

#include "fwd/cloners/RandomiseMoEffectorNode.h"

#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_baseMoEffectorNodeListed =
        Scenegraph::ListParameterTable("BaseMoEffectorNode", kBaseMoEffectorNodeParameters);

} // namespace

// The table names the falloff and blend envelopes; the nine effector envelopes get their names in
// the header. The link accepts the same kind that FindProceduralFalloffSource tests for again when
// it walks the links.
BaseMoEffectorNode::BaseMoEffectorNode()
{
    Scenegraph::NameParameters(*this, kBaseMoEffectorNodeParameters);
    m_proceduralFalloff.AddAcceptedType(kMeshingBaseRootPrime);
}

BaseMoEffectorNode::~BaseMoEffectorNode()
{
    // Gives back the one reference GetEffect took. A node whose effect was not acquired holds
    // none, so releasing without the test would upset the shared count.
    if (m_effect) Fwd::ReleaseObjectEffect(Fwd::ObjectEffect::kCloneAffectors);
}

void BaseMoEffectorNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    // Each call adds a full step, as ProcessFrame does too, so a frame that runs both moves the
    // clock twice. With rate 2 and a step of 0.02 the clock gains 0.04.
    if (context) m_runningClock += GetAnimationRate() * double(context->m_deltaTime);
}

void BaseMoEffectorNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    if (context) m_runningClock += GetAnimationRate() * double(context->m_deltaTime);
}

int32_t BaseMoEffectorNode::GetNodeInputs(NodeInputList& out)
{
    // The return value counts this entry plus those the base appends, so another input added here
    // must raise the 1 as well.
    out.PushBack(&m_proceduralFalloff);
    return 1 + Node::GetNodeInputs(out);
}

void BaseMoEffectorNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    auto* d = dynamic_cast<BaseMoEffectorNode*>(destination);
    // A destination of another type, or the node itself, gets the base copy and nothing more.
    if (!d || d == this) return;
    d->m_falloffMode = m_falloffMode;
    d->m_linearFalloffAxis = m_linearFalloffAxis;
    std::copy(std::begin(m_falloffSize), std::end(m_falloffSize), d->m_falloffSize);
    d->m_activeChannels = m_activeChannels;
    d->m_spaceMode = m_spaceMode;
    // Envelopes are passed on by sharing their tracks, with this node as the source and the
    // destination's envelope as the argument.
    m_falloff.ShareTrack(&d->m_falloff);
    m_innerFalloff.ShareTrack(&d->m_innerFalloff);
    m_falloffPower.ShareTrack(&d->m_falloffPower);
    for (size_t i = 0; i < m_effectorEnvelopes.size(); ++i)
        m_effectorEnvelopes[i].ShareTrack(&d->m_effectorEnvelopes[i]);
}

void BaseMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord*, uint32_t, const Core::Matrix44&) {}

// The parent matrix comes first, then the inverse of the effector's world matrix. With plain
// translations, a parent at x = 10 and an effector at x = 4 put a record at the origin at x = 6 in
// effector space.
Core::Matrix44 BaseMoEffectorNode::GetCpuFalloffTransform(const Core::Matrix44& parent) const
{
    return parent * Core::MatrixInverse(nullptr, m_worldMatrix);
}

float BaseMoEffectorNode::GetCpuFalloffWeight(const Core::Matrix44& local, const float position[3]) const
{
    Core::Vector3 p;
    Core::TransformCoord(p, Core::Vector3(position[0], position[1], position[2]), local);
    const float q[3] = {p.x, p.y, p.z};
    const float falloff = m_falloff.GetValue();
    if (m_falloffMode == kFalloffSphere) {
        const float distance = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        // The weight falls evenly from 1 at the centre to 0 at the falloff distance: with falloff
        // 10, a record 4 away gets 0.6. The lower limit on the divisor keeps a zero falloff from
        // dividing by zero.
        return std::clamp(1.0f - distance / std::max(falloff, 0.00001f), 0.0f, 1.0f);
    }
    if (m_falloffMode == kFalloffLinear) {
        // An axis number holds the component in axis / 2 and the direction in its lowest bit, so 3
        // gives component 1 with sign -1, which is -Y. The clamp keeps the index inside the
        // three-element arrays.
        const int32_t axis = std::clamp(m_linearFalloffAxis, 0, 5);
        const float sign = (axis & 1) ? -1.0f : 1.0f;
        const float size = m_falloffSize[axis / 2] * falloff;
        // A size near zero turns into a very steep slope, so the falloff becomes almost a step at
        // the effector's origin. Records behind the origin go above 1 before the clamp and end at
        // full weight.
        const float inverse = size > 0.0001f ? 1.0f / size : 1000000.0f;
        return std::clamp(1.0f - sign * q[axis / 2] * inverse, 0.0f, 1.0f);
    }
    return 1.0f;
}

float BaseMoEffectorNode::GetFalloffWeightAt(const Core::Matrix44& local, const float position[3]) const
{
    Core::Vector3 p;
    Core::TransformCoord(p, Core::Vector3(position[0], position[1], position[2]), local);
    const float q[3] = {p.x, p.y, p.z};
    // The same limited terms go to the kernel, so a change to GetSizeTerms alters both this weight
    // and the GPU result.
    const SizeTerms terms = GetSizeTerms();
    float v = 0.0f;
    switch (m_falloffMode) {
    case kFalloffLinear: {
        const int32_t axis = std::clamp(m_linearFalloffAxis, 0, 5);
        const float along = (axis & 1) ? -q[axis / 2] : q[axis / 2];
        // Example with falloff 10, inner 2 and a record 4 along the axis: the width is 8, so v =
        // (4 - 2) / 8 = 0.25 and the plain weight is 0.75. Anything behind the origin or within
        // the inner distance gives v = 0.
        v = std::max(std::max(along, 0.0f) - terms.m_inner, 0.0f) * terms.m_inverseSize[axis / 2];
        break;
    }
    case kFalloffSphere:
    case kFalloffProcedural:
        // Outside box mode the three inverse sizes are equal, so the first one serves for the
        // radial distance.
        v = std::max(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) - terms.m_inner, 0.0f) * terms.m_inverseSize[0];
        break;
    case kFalloffBox:
        // The axis that lies furthest out in proportion to its size decides, which gives the
        // falloff flat, box-shaped levels.
        for (int a = 0; a < 3; ++a)
            v = std::max(v, std::max(std::fabs(q[a]) - terms.m_inner, 0.0f) * terms.m_inverseSize[a]);
        break;
    default:
        // These shapes return before invert and power, so inverting does not turn their weight to
        // 0.
        return 1.0f;
    }
    float f = std::clamp(1.0f - v, 0.0f, 1.0f);
    // Inverting comes before the power, and the order matters: a weight of 0.75 with power 2 gives
    // 0.5625, but inverted it is 0.25 and then 0.0625.
    if (m_invertFalloff) f = 1.0f - f;
    return std::pow(f, terms.m_power);
}

void BaseMoEffectorNode::AddEffectorValuesOnCpu(CpuCloneRecord* records, uint32_t count,
                                                const Core::Matrix44& parent) const
{
    if (!records) return;
    const Core::Matrix44 local = GetCpuFalloffTransform(parent);
    const auto value = [this](int32_t channel) { return m_effectorEnvelopes[size_t(channel)].GetValue(); };
    for (uint32_t i = 0; i < count; ++i) {
        CpuCloneRecord& r = records[i];
        // The weight is taken before the position changes and then serves all three channels.
        // Computing it later would judge rotation and scale at the moved place.
        const float g = GetCpuFalloffWeight(local, r.m_position);
        if (m_activeChannels & kChannelPosition)
            for (int a = 0; a < 3; ++a) r.m_position[a] += g * value(kPositionX + a);
        if (m_activeChannels & kChannelRotation) {
            // Records keep pitch, heading, bank while the envelopes run heading, pitch, bank, so
            // the channels are named one by one; a loop from kRotationH would swap the first two.
            r.m_rotation[0] += g * value(kRotationP);
            r.m_rotation[1] += g * value(kRotationH);
            r.m_rotation[2] += g * value(kRotationB);
        }
        if (m_activeChannels & kChannelScale)
            for (int a = 0; a < 3; ++a) r.m_scale[a] += g * value(kScaleX + a);
    }
}

void BaseMoEffectorNode::AddRandomisedValuesOnCpu(CpuCloneRecord* records, uint32_t count,
                                                  const Core::Matrix44& parent) const
{
    if (!records) return;
    using Randomise = RandomiseMoEffectorNode;
    const Core::Matrix44 local = GetCpuFalloffTransform(parent);
    const auto value = [this](int32_t channel) { return m_effectorEnvelopes[size_t(channel)].GetValue(); };
    uint32_t n = 0;
    // The counter moves on by 9 whether or not a channel is active, so switching one channel off
    // does not change the draws of the others. Record 2 uses 18 to 20 for position, 21 to 23 for
    // rotation and 24 to 26 for scale.
    for (uint32_t i = 0; i < count; ++i, n += 9) {
        CpuCloneRecord& r = records[i];
        const float g = GetCpuFalloffWeight(local, r.m_position);
        if (m_activeChannels & kChannelPosition)
            for (uint32_t a = 0; a < 3; ++a)
                r.m_position[a] += g * Randomise::RandomValue(n + a, -1.0f, 1.0f) * value(kPositionX + int32_t(a));
        if (m_activeChannels & kChannelRotation) {
            r.m_rotation[0] += g * Randomise::RandomValue(n + 3, 0.0f, 1.0f) * value(kRotationP);
            r.m_rotation[1] += g * Randomise::RandomValue(n + 4, 0.0f, 1.0f) * value(kRotationH);
            r.m_rotation[2] += g * Randomise::RandomValue(n + 5, 0.0f, 1.0f) * value(kRotationB);
        }
        if (m_activeChannels & kChannelScale)
            for (uint32_t a = 0; a < 3; ++a)
                r.m_scale[a] += g * Randomise::RandomValue(n + 6 + a, 0.0f, 1.0f) * value(kScaleX + int32_t(a));
    }
}

// Derived effectors can override this to feed the kernel other values, because ApplyEffectorKernel
// gets all three vectors through it. Rotation is reordered to pitch, heading, bank, as in the CPU
// records.
void BaseMoEffectorNode::GetKernelEffectorValues(float translation[3], float rotation[3], float scale[3]) const
{
    const auto value = [this](int32_t channel) { return m_effectorEnvelopes[size_t(channel)].GetValue(); };
    for (int32_t a = 0; a < 3; ++a) {
        translation[a] = value(kPositionX + a);
        scale[a] = value(kScaleX + a);
    }
    rotation[0] = value(kRotationP);
    rotation[1] = value(kRotationH);
    rotation[2] = value(kRotationB);
}

Fwd::BaseShader* BaseMoEffectorNode::GetEffect()
{
    // A failed acquisition leaves the pointer null, so the next call tries again. Once it is set,
    // the node keeps that single reference until its destructor.
    if (!m_effect) m_effect = Fwd::AcquireObjectEffect(Fwd::ObjectEffect::kCloneAffectors);
    return m_effect;
}

float BaseMoEffectorNode::GetAnimationTime(const RenderContext* context) const
{
    if (m_updateTimeMode == 1) return float(m_runningClock);
    if (!context) return 0.0f;
    // The start time is scaled by 0.01 before it is subtracted, and the rate applies to the
    // difference. A context time of 5, a start time of 200 and a rate of 2 give (5 - 2) * 2 = 6.
    return float((double(context->m_time) - double(m_startTime) * 0.01) * GetAnimationRate());
}

BaseNode* BaseMoEffectorNode::FindProceduralFalloffSource(const RenderContext* context) const
{
    BaseNode* source = nullptr;
    // The loop runs on after a match, so the last suitable link wins over earlier ones.
    for (uint32_t i = 0; i < m_proceduralFalloff.GetNumLinks(); ++i) {
        BaseNode* node = m_proceduralFalloff.GetNode(i);
        if (!node || !node->m_enabled || !node->IsKindOf(kMeshingBaseRootPrime)) continue;
        if (context && !node->IsInRangeAt(context->m_time)) continue;
        source = node;
    }
    return source;
}

void BaseMoEffectorNode::ApplyEffectorKernel(Fwd::RenderContext* context, const char* technique,
                                             D3D11::StructuredBuffer* cloneBuffer, D3D11::StructuredBuffer* countBuffer,
                                             D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                             const Core::Matrix44& clonerTransform)
{
    if (!context || !cloneBuffer || !countBuffer || !dispatchArguments) return;
    // A procedural source needs its distance function generated into the
    // effect; no generator is available, so the effector does not act. In
    // procedural mode without a source the falloff is the distance.
    if (m_falloffMode == kFalloffProcedural && FindProceduralFalloffSource(context)) return;
    Fwd::BaseShader* effect = GetEffect();
    if (!effect) return;
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    // The technique is chosen before any value is set, so a missing one ends the call with no
    // buffer bound.
    if (!selected || !effect->SetTechnique(selected)) return;

    auto setMatrix = [effect](const char* semantic, const Core::Matrix44& m) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
    };
    auto setFloat3 = [effect](const char* semantic, float x, float y, float z) {
        const float v[3] = {x, y, z};
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
    };
    // The effect is shared between effectors and may still carry another one's values, so the
    // shared ones are set again on each call, even those at their defaults.
    const Core::Matrix44& world = m_worldMatrix;
    setMatrix("EFFECTORWORLDTRANSFORM", world);
    setMatrix("CLONEFALLOFFTRANSFORM", clonerTransform * Core::MatrixInverse(nullptr, world));

    float translation[3], rotation[3], scale[3];
    GetKernelEffectorValues(translation, rotation, scale);
    setFloat3("AFFECTORTRANSLATION", translation[0], translation[1], translation[2]);
    setFloat3("AFFECTORROTATION", rotation[0], rotation[1], rotation[2]);
    setFloat3("AFFECTORSCALE", scale[0], scale[1], scale[2]);
    Fwd::ObjectCompute::BindUInt(effect, "AFFECTORCHANNELSACTIVE", uint32_t(m_activeChannels));
    Fwd::ObjectCompute::BindUInt(effect, "AFFECTORCHANNELAPPLYMODEPOSITION", uint32_t(m_applyModePosition));
    Fwd::ObjectCompute::BindUInt(effect, "AFFECTORCHANNELAPPLYMODEROTATION", uint32_t(m_applyModeRotation));
    Fwd::ObjectCompute::BindUInt(effect, "AFFECTORCHANNELAPPLYMODESCALE", uint32_t(m_applyModeScale));
    Fwd::ObjectCompute::BindUInt(effect, "CLONEFALLOFFMODE", uint32_t(m_falloffMode));
    const int32_t axis = std::clamp(m_linearFalloffAxis, 0, 5);
    float axisVector[3] = {0, 0, 0};
    // Turns the axis number into a signed unit vector: 0 becomes (1, 0, 0) and 3 becomes (0, -1,
    // 0).
    axisVector[axis / 2] = (axis & 1) ? -1.0f : 1.0f;
    setFloat3("LINEARFALLOFFAXIS", axisVector[0], axisVector[1], axisVector[2]);
    Fwd::ObjectCompute::BindUInt(effect, "INVERTFALLOFF", m_invertFalloff ? 1u : 0u);
    Fwd::ObjectCompute::BindUInt(effect, "SPACEMODE", uint32_t(m_spaceMode));

    const SizeTerms terms = GetSizeTerms();
    setFloat3("INVLINEARFALLOFFSIZE", terms.m_inverseSize[0], terms.m_inverseSize[1], terms.m_inverseSize[2]);
    Fwd::ObjectCompute::BindFloat(effect, "INNERFALLOFF", terms.m_inner);
    Fwd::ObjectCompute::BindFloat(effect, "FALLOFFPOWER", terms.m_power);
    Fwd::ObjectCompute::BindFloat(effect, "BLENDAMOUNT", terms.m_blend);

    Fwd::ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", cloneBuffer);
    Fwd::ObjectCompute::Bind(effect, "CLONECOUNTBUFFER", countBuffer);
    effect->DispatchAllPassesIndirect(*context, dispatchArguments);
    // The buffers belong to the caller and are read by later passes. D3D11 does not let a resource
    // be read while it is still bound for unordered access, so the effect's bindings and the
    // compute stage's eight view slots are both emptied.
    Fwd::ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    Fwd::ObjectCompute::Bind(effect, "CLONECOUNTBUFFER", nullptr);
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

BaseMoEffectorNode::SizeTerms BaseMoEffectorNode::GetSizeTerms() const
{
    SizeTerms terms;
    const float inner = m_innerFalloff.GetValue();
    // The width is what remains of the falloff beyond the inner part, kept above zero even when
    // the inner falloff is the larger.
    const float width = std::max(m_falloff.GetValue() - inner, 0.00001f);
    for (int i = 0; i < 3; ++i) {
        // Only box mode scales per axis. With falloff 5, inner 1 and a box size of 2, the width is
        // 4, the size 8 and the inverse 0.125.
        const float size = m_falloffMode == kFalloffBox ? m_falloffSize[i] * width : width;
        terms.m_inverseSize[i] = size > 0.0001f ? 1.0f / size : 1000000.0f;
    }
    terms.m_inner = std::max(inner, 0.0f);
    // The lower limit keeps a weight of 0 at 0: a power of exactly 0 would turn it into 1, since
    // pow(0, 0) is 1.
    terms.m_power = std::max(m_falloffPower.GetValue(), 0.001f);
    terms.m_blend = std::clamp(m_blendAmount.GetValue(), 0.0f, 1.0f);
    return terms;
}

} // namespace Tessarine::Scenegraph
