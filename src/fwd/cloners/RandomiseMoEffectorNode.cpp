#include "fwd/cloners/RandomiseMoEffectorNode.h"

#include "fwd/render/BaseShader.h"
#include "fwd/objects/ObjectComputePass.h"

namespace Tessarine::Scenegraph {

uint32_t RandomiseMoEffectorNode::RandomHash(uint32_t n)
{
    uint32_t h = (n ^ 12345391u) * 2654435769u;
    h = h ^ (h << 6) ^ (h >> 26);
    h = h * 2654435769u;
    return h + ((h << 5) ^ (h >> 12));
}

float RandomiseMoEffectorNode::RandomValue(uint32_t n, float a, float b)
{
    return a + (b - a) * float(double(RandomHash(n)) / 4294967296.0);
}

void RandomiseMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count,
                                                 const Core::Matrix44& parent)
{
    if (!records) return;
    const Core::Matrix44 local = GetCpuFalloffTransform(parent);
    const auto value = [this](int32_t channel) { return m_effectorEnvelopes[size_t(channel)].GetValue(); };
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i, n += 9) {
        CpuCloneRecord& r = records[i];
        const float g = GetCpuFalloffWeight(local, r.m_position);
        if (m_activeChannels & kChannelPosition)
            for (uint32_t a = 0; a < 3; ++a)
                r.m_position[a] += g * RandomValue(n + a, -1.0f, 1.0f) * value(kPositionX + int32_t(a));
        if (m_activeChannels & kChannelRotation) {
            r.m_rotation[0] += g * RandomValue(n + 3, 0.0f, 1.0f) * value(kRotationP);
            r.m_rotation[1] += g * RandomValue(n + 4, 0.0f, 1.0f) * value(kRotationH);
            r.m_rotation[2] += g * RandomValue(n + 5, 0.0f, 1.0f) * value(kRotationB);
        }
        if (m_activeChannels & kChannelScale)
            for (uint32_t a = 0; a < 3; ++a)
                r.m_scale[a] += g * RandomValue(n + 6 + a, 0.0f, 1.0f) * value(kScaleX + int32_t(a));
    }
}

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

Scenegraph::BaseNode* RandomiseMoEffectorNode::CreateClone()
{
    auto* copy = new RandomiseMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void RandomiseMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Scenegraph::RandomiseMoEffectorNode::CopyTo(destination);
    if (auto* d = dynamic_cast<RandomiseMoEffectorNode*>(destination); d && d != this) {
        d->m_useUniformScale = m_useUniformScale;
        d->m_seed = m_seed;
    }
}

void RandomiseMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                            D3D11::StructuredBuffer* countBuffer,
                                            D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                            const Core::Matrix44& clonerTransform)
{
    if (BaseShader* effect = GetEffect()) {
        ObjectCompute::BindUInt(effect, "USEUNIFORMSCALE", m_useUniformScale ? 1u : 0u);
        ObjectCompute::BindUInt(effect, "SEED", uint32_t(m_seed));
    }
    ApplyEffectorKernel(context, "ApplyRandomEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
}

} // namespace Tessarine::Fwd
