// Cloth affector: one Jacobi step of the distance constraints an emitter
// made between particles (a mass-spring cloth). Each slot gathers the
// spring forces of its constraints against the previous iterate and moves
// by their weighted mean; a slot without constraints keeps its position.
// The step runs twenty times per update, each into a new buffer.

#include "ParticleAffectorCommon.fxh"

static const float KsStruct = 0.75;
static const float KdStruct = -0.25;

float Stiffness : STIFFNESS;
float Dampening : DAMPENING;

StructuredBuffer<float4> PreviousPositionLifeBuffer : PREVIOUSPOSITIONLIFEBUFFER;
// Per particle: first constraint, constraint count.
StructuredBuffer<uint2> ConstraintOffsetCountBuffer : PARTICLECONSTRAINTOFFSETCOUNTBUFFER;
// Per constraint: the other particle.
StructuredBuffer<uint> ConstraintBuffer : PARTICLECONSTRAINTBUFFER;
// Per constraint: rest length, weight.
StructuredBuffer<float2> ConstraintLengthBuffer : PARTICLECONSTRAINTLENGTHBUFFER;
RWStructuredBuffer<float4> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;

[numthreads(64, 1, 1)]
void EvaluateConstraintsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint positions, previous, output, offsets, constraints, lengths, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    PreviousPositionLifeBuffer.GetDimensions(previous, stride);
    RWPositionLifeBuffer.GetDimensions(output, stride);
    ConstraintOffsetCountBuffer.GetDimensions(offsets, stride);
    ConstraintBuffer.GetDimensions(constraints, stride);
    ConstraintLengthBuffer.GetDimensions(lengths, stride);
    if (i >= MaxNumParticles || i >= positions || i >= output)
        return;
    float4 x = PositionLifeBuffer[i];
    float ks = Stiffness * KsStruct * 10.0;
    float kd = Dampening * KdStruct;
    float3 ui = i < previous ? x.xyz - PreviousPositionLifeBuffer[i].xyz : float3(0.0, 0.0, 0.0);
    uint2 range = i < offsets ? ConstraintOffsetCountBuffer[i] : uint2(0u, 0u);
    float3 force = float3(0.0, 0.0, 0.0);
    float weight = 1e-4;
    for (uint k = 0u; k < range.y; ++k) {
        uint c = range.x + k;
        if (c >= constraints || c >= lengths)
            break;
        uint j = ConstraintBuffer[c];
        if (j >= positions)
            continue;
        float2 restWeight = ConstraintLengthBuffer[c];
        float3 xj = PositionLifeBuffer[j].xyz;
        float3 uj = j < previous ? xj - PreviousPositionLifeBuffer[j].xyz : float3(0.0, 0.0, 0.0);
        float3 d = x.xyz - xj;
        float r = length(d);
        // Coincident particles or a zero rest length give no direction or
        // scale: the term is left out.
        if (!(r > 0.0) || !(restWeight.x != 0.0))
            continue;
        float s = -ks * (r - restWeight.x) + kd * dot(10.0 * ui - 10.0 * uj, d) / restWeight.x;
        force += (d / r) * (s * restWeight.y);
        weight += restWeight.y;
    }
    if (range.y > 0u)
        x.xyz += force * 0.01 / weight;
    RWPositionLifeBuffer[i] = x;
}

technique11 EvaluateConstraints
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, EvaluateConstraintsCS())); }
}
