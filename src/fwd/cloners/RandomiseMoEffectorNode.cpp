/*
 * Gives clones pseudo-random offsets without stored generator state: a value follows from the
 * hashed number alone, so the order of calls does not matter. The CPU entry point hands its
 * records to a shared helper, while the renderer's class sets its seed and scale switch on the
 * effect before it runs the kernel.
 */
#include "fwd/cloners/RandomiseMoEffectorNode.h"

#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"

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
    // The division in double keeps the hash's 32 bits, but the cast to float can round up to 1, so
    // b itself can come out. With a = -1 and b = 1, a hash of 2147483648 gives 0.
    return a + (b - a) * float(double(RandomHash(n)) / 4294967296.0);
}

void RandomiseMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count,
                                                 const Core::Matrix44& parent)
{
    AddRandomisedValuesOnCpu(records, count, parent);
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
        // The cast wraps a negative seed, so -1 reaches the shader as 4294967295.
        ObjectCompute::BindUInt(effect, "SEED", uint32_t(m_seed));
    }
    ApplyEffectorKernel(context, "ApplyRandomEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
}

} // namespace Tessarine::Fwd
