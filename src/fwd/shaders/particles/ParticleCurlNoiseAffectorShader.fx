// Curl noise affector: moves particles along the curl of a gradient-noise
// potential, a flow without sources or sinks, inside a sphere. The three
// potential components take their lattice gradients from the three columns
// of the flow noise texture, whose vectors the affector turns slowly over
// time.

#include "ParticleAffectorCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;
float NoiseScale : NOISESCALE;
float CurlNoiseAmount : CURLNOISEAMOUNT;
float PositionRandomness : POSTIIONRANDOMESS;
float4x4 AffectorVelocityTransform : AFFECTORVELOCITYTRANSFORM;
// 4 x 256 texels: columns 0-2 the gradients of the three components.
Texture2D<float4> FlowNoiseTexture : FLOWNOISETEXTURE;

ModulatorRecord CurlNoiseAmountModulator : CURLNOISEAMOUNTMODULATOR;
uint CurlNoiseAmountModulatorEnabled : CURLNOISEAMOUNTMODULATORENABLED;
Texture2D<float4> CurlNoiseAmountModulatorTexture : CURLNOISEAMOUNTMODULATORTEXTURE;
ModulatorRecord NoiseScaleModulator : NOISESCALEMODULATOR;
uint NoiseScaleModulatorEnabled : NOISESCALEMODULATORENABLED;
Texture2D<float4> NoiseScaleModulatorTexture : NOISESCALEMODULATORTEXTURE;

float CurlCorner(float3 f, float3 corner, uint row, int column)
{
    return dot(f - corner, FlowNoiseTexture.Load(int3(column, int(row & 255u), 0)).xyz);
}

// Gradient noise of one potential component at c (lattice cells wrap
// every 1024 cells); corners with the same coordinate sum share a gradient.
// The fraction comes from the unwrapped coordinate, so that points just
// below 0 keep their precision; only the whole cell index wraps.
float CurlPotential(float3 c, float scale, int column)
{
    float3 p = c * scale;
    float3 whole = floor(p);
    float3 f = p - whole;
    float3 cell = whole - 1024.0 * floor(whole / 1024.0);
    float3 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    uint base = uint(cell.x) + uint(cell.y) + uint(cell.z);
    float n000 = CurlCorner(f, float3(0, 0, 0), base, column);
    float n100 = CurlCorner(f, float3(1, 0, 0), base + 1u, column);
    float n010 = CurlCorner(f, float3(0, 1, 0), base + 1u, column);
    float n110 = CurlCorner(f, float3(1, 1, 0), base + 2u, column);
    float n001 = CurlCorner(f, float3(0, 0, 1), base + 1u, column);
    float n101 = CurlCorner(f, float3(1, 0, 1), base + 2u, column);
    float n011 = CurlCorner(f, float3(0, 1, 1), base + 2u, column);
    float n111 = CurlCorner(f, float3(1, 1, 1), base + 3u, column);
    return lerp(lerp(lerp(n000, n100, u.x), lerp(n010, n110, u.x), u.y),
                lerp(lerp(n001, n101, u.x), lerp(n011, n111, u.x), u.y), u.z);
}

// The curl of the potential at affector-space q, by central differences.
float3 CurlAt(float3 q, float scale)
{
    const float h = 0.0001;
    float3 c = q * 0.5 + 0.5;
    float3 dx = float3(h, 0, 0), dy = float3(0, h, 0), dz = float3(0, 0, h);
    float dN1dx = (CurlPotential(c + dx, scale, 1) - CurlPotential(c - dx, scale, 1)) * 5000.0;
    float dN2dx = (CurlPotential(c + dx, scale, 2) - CurlPotential(c - dx, scale, 2)) * 5000.0;
    float dN0dy = (CurlPotential(c + dy, scale, 0) - CurlPotential(c - dy, scale, 0)) * 5000.0;
    float dN2dy = (CurlPotential(c + dy, scale, 2) - CurlPotential(c - dy, scale, 2)) * 5000.0;
    float dN0dz = (CurlPotential(c + dz, scale, 0) - CurlPotential(c - dz, scale, 0)) * 5000.0;
    float dN1dz = (CurlPotential(c + dz, scale, 1) - CurlPotential(c - dz, scale, 1)) * 5000.0;
    return float3(dN2dy - dN1dz, dN0dz - dN2dx, dN1dx - dN0dy);
}

float CurlFalloff(float3 q) { return saturate(1.0 - length(q) / AffectorRadius); }

float3 CurlRandomOffset(uint index)
{
    return PositionRandomness
           * float3(AffectorUnitRandom(AffectorHash(index)), AffectorUnitRandom(AffectorHash(index * 13u + 1337u)),
                    AffectorUnitRandom(AffectorHash(index * 19u + 11983u)));
}

float3 CurlTurn(float3 v) { return mul(v, (float3x3)AffectorVelocityTransform); }

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float3 q = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float s = CurlFalloff(q) * AffectorCommonFactor(index, positionLife, velocityTime);
    float age = 1.0 - saturate(velocityTime.w != 0.0 ? positionLife.w / velocityTime.w : 0.0);
    if (!(s > 0.0) || positionLife.w <= 0.001 || velocityTime.w <= 0.001 || age <= 0.0001 || age >= 0.999)
        return;
    q += CurlRandomOffset(index);
    float scale = NoiseScale;
    if (NoiseScaleModulatorEnabled != 0u)
        scale *= EvaluateModulator(NoiseScaleModulator, NoiseScaleModulatorTexture, positionLife.xyz,
                                   velocityTime.xyz, positionLife.w, velocityTime.w);
    float amount = CurlNoiseAmount;
    if (CurlNoiseAmountModulatorEnabled != 0u)
        amount *= EvaluateModulator(CurlNoiseAmountModulator, CurlNoiseAmountModulatorTexture, positionLife.xyz,
                                    velocityTime.xyz, positionLife.w, velocityTime.w);
    float3 d = CurlTurn(s * amount * TimeDelta * CurlAt(q, scale));
    RWAffectorVelocityBuffer[index] += float4(d, 0.0);
}

[numthreads(64, 1, 1)]
void GenerateTrailAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!AffectorTrailPointInRange(index))
        return;
    float4 trailPoint = RWTrailPositionBuffer[index];
    if (trailPoint.w <= 0.001)
        return;
    float3 q = mul(float4(trailPoint.xyz, 1.0), WorldInverse).xyz;
    float f = CurlFalloff(q);
    trailPoint.xyz += CurlTurn(f * CurlNoiseAmount * TimeDelta * CurlAt(q + CurlRandomOffset(index), NoiseScale));
    RWTrailPositionBuffer[index] = trailPoint;
}

float4 GenerateField2DVelocitiesPS(AffectorFieldVertex v) : SV_Target
{
    float3 q = mul(float4(AffectorFieldPosition2D(v.m_clip), 1.0), WorldInverse).xyz;
    float3 d = CurlTurn(CurlFalloff(q) * CurlNoiseAmount * TimeDelta * CurlAt(q, NoiseScale));
    return AffectorFieldVelocity2D(d);
}

float4 GenerateField3DVelocitiesPS(AffectorVolumeTarget v) : SV_Target
{
    float3 q = mul(float4(AffectorFieldPosition3D(v.m_clip), 1.0), WorldInverse).xyz;
    float3 d = CurlTurn(CurlFalloff(q) * CurlNoiseAmount * TimeDelta * CurlAt(q, NoiseScale));
    return float4(d, 0.0);
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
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

technique11 GenerateField3DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectorVolumeVS()));
        SetGeometryShader(CompileShader(gs_5_0, AffectorVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, GenerateField3DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
