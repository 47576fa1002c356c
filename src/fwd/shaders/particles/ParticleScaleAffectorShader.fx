// Scale affector: drives the per-particle scale, kept in the fourth half of
// the particle normal buffer (x | z << 16 in the first word, y | w << 16 in
// the second), towards a target near the affector (blend, max, min) or
// grows and shrinks it over time (add, subtract). The falloff is spherical,
// about the local X axis or about the local XY plane.

#include "ParticleAffectorCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;
float AffectorInnerRadius : AFFECTORINNERRADIUS;
float ScaleAmount : SCALEAMOUNT;
float Randomness : RANDOMNESS;
int AffectorFalloffShape : AFFECTORFALLOFFSHAPE; // 0 point, 1 line, 2 plane
int AffectorBlendMode : AFFECTORBLENDMODE;       // 0 blend, 1 add, 2 subtract, 3 max, 4 min

ModulatorRecord ScaleAmountModulator : SCALEAMOUNTMODULATOR;
uint ScaleAmountModulatorEnabled : SCALEAMOUNTMODULATORENABLED;
Texture2D<float4> ScaleAmountModulatorTexture : SCALEAMOUNTMODULATORTEXTURE;

RWStructuredBuffer<uint2> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;

float ScaleFalloff(float3 p)
{
    float d = length(p);
    if (AffectorFalloffShape == 1)
        d = length(p.yz);
    else if (AffectorFalloffShape == 2)
        d = abs(p.z);
    return saturate(1.0 - (d - AffectorInnerRadius) / (AffectorRadius - AffectorInnerRadius));
}

float ScaleBlend(float c, float target, float factor)
{
    if (AffectorBlendMode == 0)
        return c + (target - c) * factor;
    if (AffectorBlendMode == 1)
        return c + factor * target * TimeDelta;
    if (AffectorBlendMode == 2)
        return c - factor * target * TimeDelta;
    if (AffectorBlendMode == 3)
        return c + (max(target, c) - c) * factor;
    if (AffectorBlendMode == 4)
        return c + (min(target, c) - c) * factor;
    return c;
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    uint normals, stride;
    RWParticleNormalBuffer.GetDimensions(normals, stride);
    if (!AffectorSlotInRange(index) || index >= normals || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float target = ScaleAmount * (1.0 + Randomness * (AffectorUnitRandom(AffectorHash(index)) - 1.0));
    if (ScaleAmountModulatorEnabled != 0u)
        target *= EvaluateModulator(ScaleAmountModulator, ScaleAmountModulatorTexture, positionLife.xyz,
                                    velocityTime.xyz, positionLife.w, velocityTime.w);
    float3 p = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float factor = saturate(ScaleFalloff(p) * AffectorCommonFactor(index, positionLife, velocityTime));
    uint2 entry = RWParticleNormalBuffer[index];
    float c = f16tof32(entry.y >> 16);
    float scale = max(ScaleBlend(c, max(target, 0.0), factor), 0.0);
    entry.y = (entry.y & 0xFFFFu) | (f32tof16(scale) << 16);
    RWParticleNormalBuffer[index] = entry;
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}
