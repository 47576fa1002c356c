// Kill box affector: runs after the integration step and kills the
// particles inside (KillMode 0) or outside (KillMode 1) the cube [-1, 1]^3
// of the box's space, or of a generated signed-distance shape when
// USE_GENERATED_SHADER is defined: at once (KillOperation 0, life -1) or
// by decay (KillOperation 1: each update halves the remaining life and
// takes 0.05 s more). Only the slots whose index modulo 4096 lies below
// ParticleUseAmount x 4096 are touched. A particle already dead counts as
// outside the box.

#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"

RWStructuredBuffer<float4> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
StructuredBuffer<ParticleMaterial> ParticleMaterialBuffer : PARTICLEMATERIALBUFFER;

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
uint AffectorEmitterMask0 : AFFECTOREMITTERMASK0;
uint AffectorEmitterMask1 : AFFECTOREMITTERMASK1;
float TimeDelta : TIMEDELTA;
uint KillMode : KILLMODE;
uint KillOperation : KILLOPERATION;
float ParticleUseAmount : PARTICLEUSEAMOUNT;
float4 DebugRenderColour : DEBUGRENDERCOLOUR;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
uint MaxNumParticles : MAXNUMPARTICLES;

SamplerState KillBoxLinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

bool KillBoxSlotInRange(uint index)
{
    uint positions, properties, stride;
    RWPositionLifeBuffer.GetDimensions(positions, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    return index < MaxNumParticles && index < positions && index < properties;
}

bool KillBoxSelectsParticle(uint index)
{
    uint emitter = PropertyBuffer[index].m_materialIndex & 255u;
    uint word = emitter >= 32u ? AffectorEmitterMask1 : AffectorEmitterMask0;
    return ((word >> (emitter & 31u)) & 1u) != 0u;
}

bool KillBoxInside(float4 positionLife)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(positionLife.xyz) < 0.0;
#else
    float3 local = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    return all(abs(local) < 1.0) && positionLife.w > -0.01;
#endif
}

[numthreads(64, 1, 1)]
void CS_GenerateAffectorVelocities(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x + id.y * DispatchGroupCount * 64;
    if (!KillBoxSlotInRange(index) || !KillBoxSelectsParticle(index))
        return;
    if (!(float(index & 4095u) < ParticleUseAmount * 4096.0))
        return;
    float4 positionLife = RWPositionLifeBuffer[index];
    bool inside = KillBoxInside(positionLife);
    if (inside != (KillMode == 0u))
        return;
    positionLife.w = KillOperation == 0u ? -1.0 : positionLife.w * 0.5 - 0.05;
    RWPositionLifeBuffer[index] = positionLife;
}

float4 KillBoxArrowVS(float3 position : POSITION) : SV_Position
{
    return mul(float4(position, 1.0), WorldViewProjection);
}

float4 KillBoxArrowPS() : SV_Target { return DebugRenderColour; }

BlendState KillBoxNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState KillBoxNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState KillBoxNoCull { CullMode = NONE; };

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, CS_GenerateAffectorVelocities())); }
}

technique11 RenderArrow
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, KillBoxArrowVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, KillBoxArrowPS()));
        SetBlendState(KillBoxNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(KillBoxNoDepth, 0);
        SetRasterizerState(KillBoxNoCull);
    }
}
