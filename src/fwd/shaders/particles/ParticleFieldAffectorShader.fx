// Field affector: carries particles along the velocity texture of a linked
// field. A particle's position maps into the field's box (the cube [-1, 1]
// of World's space) as uv = local x 0.5 + 0.5, is traced through the field
// for 20 small steps, and the traced offset, turned back to particle space,
// is added as a displacement (ApplyMode 0) or to the particle's velocity
// (ApplyMode 1). The strength fades to 0 within 0.05 outside the box.

#include "ParticleAffectorCommon.fxh"

float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
int EdgeBehaviour : EDGEBEHAVIOUR;
int ApplyMode : APPLYMODE;
Texture2D<float4> FieldVelocity2DTexture : FIELDVELOCITY2DTEXTURE;
Texture3D<float4> FieldVelocity3DTexture : FIELDVELOCITY3DTEXTURE;
RWStructuredBuffer<float4> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;

SamplerState FieldLinearClampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

// The kernels read the velocities through RWVelocityTimeBuffer: the forces
// mode writes them, and a buffer bound for writing cannot be read through
// VelocityTimeBuffer as well.
bool FieldSlotInRange(uint index)
{
    uint positions, velocities, properties, output, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    RWVelocityTimeBuffer.GetDimensions(velocities, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    RWAffectorVelocityBuffer.GetDimensions(output, stride);
    return index < MaxNumParticles && index < positions && index < velocities && index < properties
           && index < output;
}

float FieldRandomFactor(uint seed) { return 1.0 + Randomness * (AffectorUnitRandom(AffectorHash(seed)) - 1.0); }

// The traced offset of a 2D field in the field's local units, and the edge
// fade at the start.
float2 FieldTrace2D(float3 position, out float fade)
{
    float2 l = mul(float4(position, 1.0), WorldInverse).xy;
    float2 uv = l * 0.5 + 0.5;
    float e = min(min(uv.x, 1.0 - uv.x), min(uv.y, 1.0 - uv.y));
    fade = 1.0 - saturate(-20.0 * e);
    [loop] for (int k = 0; k < 20; ++k)
        uv += FieldVelocity2DTexture.SampleLevel(FieldLinearClampSampler, uv, 0).xy * TimeDelta * 0.05;
    return (2.0 * uv - 1.0) - l;
}

float3 FieldTrace3D(float3 position, out float fade)
{
    float3 l = mul(float4(position, 1.0), WorldInverse).xyz;
    float3 uvw = l * 0.5 + 0.5;
    float3 inner = min(uvw, 1.0 - uvw);
    fade = 1.0 - saturate(-20.0 * min(inner.x, min(inner.y, inner.z)));
    [loop] for (int k = 0; k < 20; ++k)
        uvw += FieldVelocity3DTexture.SampleLevel(FieldLinearClampSampler, uvw, 0).xyz * float3(1.0, -1.0, 1.0)
               * TimeDelta * 0.05;
    return (2.0 * uvw - 1.0) - l;
}

float3 FieldTurn2D(float2 d) { return d.x * World[0].xyz + d.y * World[1].xyz; }

void FieldApply(uint index, float3 displacement)
{
    if (ApplyMode == 0) {
        RWAffectorVelocityBuffer[index] += float4(displacement, 0.0);
        return;
    }
    RWVelocityTimeBuffer[index] = RWVelocityTimeBuffer[index] + float4(displacement, 0.0);
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocities2DCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!FieldSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = RWVelocityTimeBuffer[index];
    float fade;
    float2 d = FieldTrace2D(positionLife.xyz, fade);
    float factor = AffectorLifeFactor(positionLife, velocityTime) * AffectorMaskFactor(positionLife.xyz) * fade;
    FieldApply(index, factor * VelocityScale * FieldRandomFactor(index) * FieldTurn2D(d));
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocities3DCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!FieldSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = RWVelocityTimeBuffer[index];
    float fade;
    float3 d = FieldTrace3D(positionLife.xyz, fade);
    float factor = AffectorLifeFactor(positionLife, velocityTime) * AffectorMaskFactor(positionLife.xyz) * fade;
    FieldApply(index, factor * VelocityScale * FieldRandomFactor(index) * mul(d, (float3x3)World));
}

[numthreads(64, 1, 1)]
void GenerateTrailAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!AffectorTrailPointInRange(index))
        return;
    float4 trailPoint = RWTrailPositionBuffer[index];
    float fade;
    float2 d = FieldTrace2D(trailPoint.xyz, fade);
    trailPoint.xyz += fade * AffectorMaskFactor(trailPoint.xyz) * VelocityScale * FieldRandomFactor(index) * FieldTurn2D(d);
    RWTrailPositionBuffer[index] = trailPoint;
}

float4 GenerateField2DVelocitiesPS(AffectorFieldVertex v) : SV_Target
{
    float fade;
    float2 d = FieldTrace2D(AffectorFieldPosition2D(v.m_clip), fade);
    return float4(VelocityScale * FieldTurn2D(d), 1.0);
}

technique11 GenerateAffectorVelocities2D
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocities2DCS())); }
}

technique11 GenerateAffectorVelocities3D
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocities3DCS())); }
}

technique11 GenerateTrailAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateTrailAffectorVelocitiesCS())); }
}

technique11 GenerateField2DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectorFieldVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, GenerateField2DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
