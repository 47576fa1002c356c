// HD ambient occlusion over the deferred renderer's tiles: a sample counts
// as occluded by a pair of 2 x 2 depth blocks mirrored through its pixel
// when both sides stand in front of it by more than the accept radius and
// less than the reject radius (a valley seen by the camera), over twenty
// offsets of a fixed pattern that scales with the layer (one unit a pixel
// at 512 x 384), four lanes each with their own weight. A second test does
// the same with every depth pushed along its stored normal's z by the
// normal scale. A neighbour-normal factor e (0.5 to 1.5, from four pairs of
// mirrored normals) weighs the sum, and e of 0.5 (all four pairs within the
// accept angle) turns the sample's occlusion off. The slot's light keeps
// 1 - saturate(S x intensity / 74.809); 74.809 is the largest S.
#include "AmbientOcclusionTiles.fxh"

float HdaoNormalScale : HDAONORMALSCALE;
float HdaoRejectRadius : HDAOREJECTRADIUS;
float HdaoAcceptRadius : HDAOACCEPTRADIUS;
float HdaoIntensity : HDAOINTENSITY;
float HdaoAcceptAngle : HDAOACCEPTANGLE;
uint HdaoGroupsX : NUMTILESX;

static const float2 HdaoPattern[20] = {
    float2(1, -1), float2(0, 1),  float2(0, 3),  float2(2, 1),  float2(3, -1),  float2(1, -3), float2(1, -5),
    float2(3, -3), float2(5, -1), float2(4, 1),  float2(2, 3),  float2(0, 5),   float2(0, 7),  float2(2, 5),
    float2(4, 3),  float2(6, 1),  float2(7, -1), float2(5, -3), float2(3, -5),  float2(1, -7)};
static const float4 HdaoWeights[20] = {
    float4(1, 0.5, 0.44721, 0.70711),          float4(0.5, 0.44721, 0.70711, 1),
    float4(0.3, 0.29104, 0.37947, 0.4),        float4(0.42426, 0.33282, 0.37947, 0.53666),
    float4(0.4, 0.3, 0.29104, 0.37947),        float4(0.53666, 0.42426, 0.33282, 0.37947),
    float4(0.3153, 0.29069, 0.2414, 0.25495),  float4(0.36056, 0.29069, 0.26, 0.30641),
    float4(0.26, 0.21667, 0.21372, 0.25495),   float4(0.29069, 0.2414, 0.25495, 0.3153),
    float4(0.29069, 0.26, 0.30641, 0.36056),   float4(0.21667, 0.21372, 0.25495, 0.26),
    float4(0.175, 0.17365, 0.19799, 0.2),      float4(0.22136, 0.2087, 0.2401, 0.25997),
    float4(0.24749, 0.21864, 0.2401, 0.28),    float4(0.22136, 0.1923, 0.19799, 0.23016),
    float4(0.2, 0.175, 0.17365, 0.19799),      float4(0.25997, 0.22136, 0.2087, 0.2401),
    float4(0.28, 0.24749, 0.21864, 0.2401),    float4(0.23016, 0.22136, 0.1923, 0.19799)};
static const int2 HdaoNormalOffsets[4] = {int2(1, 8), int2(8, -1), int2(5, 4), int2(4, -4)};

bool HdaoInside(int2 t) { return all(t >= 0) && all(t < int2(LayerSize)); }

// Sample s of the G-buffer at a texel. Outside the layer there is nothing:
// the far plane's depth (1, as cleared, so it never stands in front of the
// sample) and a zero normal.
float HdaoStoredDepth(int2 t, uint s)
{
    if (!HdaoInside(t))
        return 1.0;
    return AoLayerSamples > 1 ? DepthBufferMS.Load(t, s).r : DepthBuffer.Load(int3(t, 0)).r;
}
float3 HdaoNormal(int2 t, uint s)
{
    if (!HdaoInside(t))
        return float3(0, 0, 0);
    return AoLayerSamples > 1 ? NormalBufferMS.Load(t, s).xyz : NormalBuffer.Load(int3(t, 0)).xyz;
}
float HdaoViewDepth(int2 t, uint s)
{
    return AoViewPosition((float2(t) + 0.5) / LayerSize, HdaoStoredDepth(t, s)).z;
}

// Every pixel's view depth and stored normal z (sample 0), made once
// before the occlusion, which reads each of them many times over. The image
// stands HDAODEPTHNORMALMARGIN texels beyond the layer on every side,
// holding there what lies off the layer (the far plane's depth, no normal),
// so a neighbour is one load whichever side of the edge it falls.
Texture2D<float2> HdaoDepthNormalZ : HDAODEPTHNORMALZ;
uint2 HdaoMarginTexels : HDAODEPTHNORMALMARGIN;
#define HdaoMargin int2(HdaoMarginTexels)

float4 ResolveDepthNormalVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }

float2 ResolveDepthNormalPS(float4 position : SV_Position) : SV_Target
{
    int2 t = int2(position.xy) - HdaoMargin;
    return float2(HdaoViewDepth(t, 0), HdaoNormal(t, 0).z);
}

// The view depths and normal z of the 2 x 2 block whose first texel is t
// (texels (0, 0), (1, 0), (0, 1), (1, 1) in x, y, z, w), one gather each:
// they sample at the block's middle corner, so the footprint is the block
// itself. The margin covers every block of the pattern; the clamp only
// keeps a gather inside the image.
SamplerState HdaoPointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

void HdaoBlock(int2 t, float2 invSize, out float4 depth, out float4 normalZ)
{
    int2 last = int2(LayerSize) + 2 * HdaoMargin - 2;
    float2 uv = (float2(clamp(t + HdaoMargin, int2(0, 0), last)) + 1.0) * invSize;
    depth = HdaoDepthNormalZ.GatherRed(HdaoPointClamp, uv).wzxy;
    normalZ = HdaoDepthNormalZ.GatherGreen(HdaoPointClamp, uv).wzxy;
}

bool HdaoPasses(float2 delta)
{
    return HdaoAcceptRadius < delta.x && delta.x < HdaoRejectRadius && HdaoAcceptRadius < delta.y &&
           delta.y < HdaoRejectRadius;
}

float HdaoNeighbourFactor(int2 p)
{
    int2 hi = int2(LayerSize) - 1;
    float sum = 0.0;
    [unroll] for (uint i = 0; i < 4; ++i) {
        int2 a = clamp(p + HdaoNormalOffsets[i], int2(0, 0), hi);
        int2 b = clamp(p - HdaoNormalOffsets[i] - int2(1, 1), int2(0, 0), hi);
        float c = dot(HdaoNormal(a, 0), HdaoNormal(b, 0));
        sum += c > HdaoAcceptAngle ? 0.0 : 1.0 - 0.25 * abs(c);
    }
    return 0.5 + 0.25 * sum;
}

float HdaoOcclusion(int2 p, uint s)
{
    float e = HdaoNeighbourFactor(p);
    if (!(e > 0.5))
        return 0.0;
    float z = HdaoViewDepth(p, s);
    float zn = z + HdaoNormal(p, s).z * HdaoNormalScale;
    // Texels of a block: (0, 0), (1, 0), (0, 1), (1, 1); lane k pairs
    // plus[first[k]] with minus[second[k]].
    const uint first[4] = {2, 3, 1, 0};
    const uint second[4] = {1, 0, 2, 3};
    float2 invSize = 1.0 / (LayerSize + 2.0 * float2(HdaoMargin));
    float sum = 0.0;
    [unroll] for (uint i = 0; i < 20; ++i) {
        float2 u = float2(HdaoPattern[i].x * LayerSize.x / 512.0 + 1.0, HdaoPattern[i].y * LayerSize.y / 384.0 + 1.0);
        float4 plusDepth, plusNormalZ, minusDepth, minusNormalZ;
        HdaoBlock(int2(float2(p) + u), invSize, plusDepth, plusNormalZ);
        HdaoBlock(int2(float2(p) - u + 1.0), invSize, minusDepth, minusNormalZ);
        [unroll] for (uint k = 0; k < 4; ++k) {
            float da = plusDepth[first[k]], db = minusDepth[second[k]];
            float weight = HdaoWeights[i][k] * e;
            if (HdaoPasses(float2(z - da, z - db)))
                sum += weight;
            float dan = da + plusNormalZ[first[k]] * HdaoNormalScale, dbn = db + minusNormalZ[second[k]] * HdaoNormalScale;
            if (HdaoPasses(float2(zn - dan, zn - dbn)))
                sum += weight;
        }
    }
    return saturate(sum * HdaoIntensity * 0.013367346);
}

// One group per tile record, one thread per pixel of it.
[numthreads(8, 8, 1)]
void ApplyHDAOCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    if (group.x >= HdaoGroupsX)
        return;
    uint2 pixel;
    uint first, count;
    if (!AoPixelSlots(group.y * HdaoGroupsX + group.x, gi, pixel, first, count))
        return;
    for (uint k = 0; k < count; ++k) {
        uint slot = first + k;
        float ao = HdaoOcclusion(int2(pixel), count > 1 ? k : 0u);
        // The ambient half goes back to 0 (nothing occluded) with the write.
        AoLighting[slot].Value = PackLighting(UnpackLighting(AoLighting[slot].Value) * (1.0 - ao));
    }
}

DepthStencilState HdaoNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState HdaoNoBlend { BlendEnable[0] = FALSE; };
RasterizerState HdaoNoCull { CullMode = NONE; };

technique11 ResolveDepthNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ResolveDepthNormalVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ResolveDepthNormalPS()));
        SetDepthStencilState(HdaoNoDepth, 0);
        SetBlendState(HdaoNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(HdaoNoCull);
    }
}
technique11 ApplyHDAO { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyHDAOCS())); } }
