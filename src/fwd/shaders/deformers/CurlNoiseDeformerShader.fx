// The curl noise deformer. The noise n at q: s = q x NOISESCALE, cell
// floor(s), f = s - floor(s); the corner k (components 0 or 1) takes the
// gradient of row (F + 1 + k.x + k.y + k.z) mod 256 of the flow-noise
// texture (texel 0), F = the sum of the cell's coordinates; corner values
// dot(f - k, g) are blended with the quintic fade along x, then y, then z.
// The field C(q) = 5000 (Dy - Dz, Dz - Dx, Dx - Dy) with D the central
// differences of n over 2 x 0.0001.
//   ApplyDisplacement          vertices: d = the point in deformer space,
//                              moved by C(0.5 d + 0.5) x the falloff x
//                              DISPLACEMENTAMOUNT x the weight-map factor;
//   ApplyParticleDisplacement  particles: C at the local point halved and
//                              offset, times a linear falloff and the amount;
//   ApplyDisplacement2D        images: the source blended towards the source
//                              read at uv + C.xy x the amount (masked) by
//                              BLENDAMOUNT.
#include "DeformerCommon.fxh"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float NoiseScale : NOISESCALE;
float MaskTextureAmount : MASKTEXTUREAMOUNT;
Texture2D<float4> FlowNoiseTexture : FLOWNOISETEXTURE;
Texture2D MaskTexture : MASKTEXTURE;

SamplerState CurlLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

static const float CurlEpsilon = 0.0001;
static const float CurlStrength = 5000.0;

float3 CurlGradient(int row)
{
    return FlowNoiseTexture.Load(int3(0, row & 255, 0)).xyz;
}

float CurlNoise(float3 q)
{
    float3 s = q * NoiseScale;
    float3 cell = floor(s);
    float3 f = s - cell;
    int sum = int(cell.x) + int(cell.y) + int(cell.z) + 1;
    float3 w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    // Corners with the same number of unit components share a gradient.
    float3 g0 = CurlGradient(sum), g1 = CurlGradient(sum + 1), g2 = CurlGradient(sum + 2), g3 = CurlGradient(sum + 3);
    float v000 = dot(f, g0);
    float v100 = dot(f - float3(1, 0, 0), g1);
    float v010 = dot(f - float3(0, 1, 0), g1);
    float v110 = dot(f - float3(1, 1, 0), g2);
    float v001 = dot(f - float3(0, 0, 1), g1);
    float v101 = dot(f - float3(1, 0, 1), g2);
    float v011 = dot(f - float3(0, 1, 1), g2);
    float v111 = dot(f - float3(1, 1, 1), g3);
    float y0 = lerp(lerp(v000, v100, w.x), lerp(v010, v110, w.x), w.y);
    float y1 = lerp(lerp(v001, v101, w.x), lerp(v011, v111, w.x), w.y);
    return lerp(y0, y1, w.z);
}

float3 CurlDifferences(float3 q)
{
    return float3(CurlNoise(q + float3(CurlEpsilon, 0, 0)) - CurlNoise(q - float3(CurlEpsilon, 0, 0)),
                  CurlNoise(q + float3(0, CurlEpsilon, 0)) - CurlNoise(q - float3(0, CurlEpsilon, 0)),
                  CurlNoise(q + float3(0, 0, CurlEpsilon)) - CurlNoise(q - float3(0, 0, CurlEpsilon)));
}

float3 CurlField(float3 q)
{
    float3 d = CurlDifferences(q);
    return CurlStrength * float3(d.y - d.z, d.z - d.x, d.x - d.y);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    DeformerPoint p;
    if (!DeformerMeshPoint(id.x, p))
        return;
    float a = DeformerFalloff(p.q) * DisplacementAmount * p.weight;
    if (abs(a) <= 0.00000001)
        return;
    float3 d = DeformerSpacePoint(p.q);
    float3 moved = d + CurlField(d * 0.5 + 0.5) * a;
    DeformerMoveVertex(id.x, p, DeformerSpaceDelta(moved, p.q));
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i))
        return;
    float3 x = DeformerParticlePoint(i);
    float3 local = mul(float4(x, 1.0), WorldInverse).xyz;
    // The range is kept away from 0: no division by zero.
    float range = max(abs(FalloffRange), 0.001);
    float h = max(1.0 - length(mul(float4(x, 1.0), FalloffTransform).xyz) / range, 0.0);
    if (FalloffRange < 0.0)
        h = 1.0 - h;
    DeformerMoveParticle(i, CurlField(local * 0.5 + 0.5) * h * DisplacementAmount);
}

float4 ApplyDisplacement2DPS(DeformerScreenVertex v) : SV_Target
{
    float2 uv = DeformerPixelUV(v);
    float3 p = mul(float4(uv, 0.5, 1.0), WorldInverse).xyz;
    float3 d = CurlDifferences(p);
    float2 c = CurlStrength * float2(d.y - d.z, d.z - d.x);
    float mask = MaskTexture.SampleLevel(DeformerLinearWrap, uv, 0).r;
    float k = DisplacementAmount * (1.0 + MaskTextureAmount * (mask - 1.0));
    float4 source = SourceTexture.SampleLevel(CurlLinearClamp, uv, 0);
    float4 moved = DeformerSource(uv + c * k);
    return lerp(source, moved, BlendAmount);
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
DEFORMER_2D_TECHNIQUE(ApplyDisplacement2D, ApplyDisplacement2DPS)
