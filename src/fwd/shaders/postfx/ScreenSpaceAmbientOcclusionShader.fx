// Screen-space ambient occlusion over the deferred renderer's tiles: every
// sample slot of the layer is tested with 36 points of a hemisphere around
// its normal against a half-resolution image of view depths, and its
// lighting (the light, the ambient half or both) is scaled by what is left
// open.
//
// For a slot at view position p with normal n, p' = p + n x ZBIAS. Each
// hemisphere point s (its z is its height D above the tangent plane) goes
// through a tangent frame turned about n by a per-pixel random angle, is
// projected and the stored depth there read (bilinear over four texels,
// clamped at the borders; a point projected outside the image is left
// out, so the frame's edges are not darkened). The scene point on the eye ray at that depth
// stands at height h above p's tangent plane; r = (D - h) / D, occlusion
// o = saturate(1 - r), range weight w = saturate(1 + r x RAYLENGTH) (an
// occluder far above the point counts less). AO = min(sum o w / sum w, 1),
// the slot keeps saturate(1 - AO x BLENDAMOUNT) of what the apply mode
// names: 0 light and ambient, 1 the ambient only, 2 the light only.
#include "AmbientOcclusionTiles.fxh"

#define SSAO_SAMPLES 36

float4 SphereSamples[SSAO_SAMPLES] : SPHERESAMPLES;
// For override effects: the samples' heights four to an entry and their
// reciprocals.
float4 SphereSampleDistances[10] : SPHERESAMPLEDISTANCES;
float4 SphereSampleInvDistances[10] : SPHERESAMPLEINVDISTANCES;
float ZBias : ZBIAS;
float RayLength : RAYLENGTH;
float BlendAmount : BLENDAMOUNT;
uint ApplyMode : APPLYMODE;
uint BaseRandomSeed : BASERANDOMSEED;
uint NumMultiViewsX : NUMMULTIVIEWSX;
uint NumMultiViewsY : NUMMULTIVIEWSY;
float2 MultiViewScale : MULTIEWVIEWSCALE;
uint LayerWidth : RENDERLAYERWIDTH;

Texture2D<float> SsaoDepth : SSAODEPTHTEXTURE;

struct ActiveTileWord { uint Value; };
AppendStructuredBuffer<ActiveTileWord> ActiveTilesOut : RWACTIVETILEBUFFER;
StructuredBuffer<ActiveTileWord> ActiveTiles : ACTIVETILEBUFFER;

// ---- the half-resolution view depth

float4 ResolveDepthVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }

// Texel (i, j) takes the depth of full-resolution pixel (2i, 2j), sample 0.
float ResolveDepthPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy) * 2;
    float depth = AoLayerSamples > 1 ? DepthBufferMS.Load(pixel, 0).r : DepthBuffer.Load(int3(pixel, 0)).r;
    return AoViewPosition((float2(pixel) + 0.5) / LayerSize, depth).z;
}

// ---- the tiles

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= AoTileRecords())
        return;
    ActiveTileWord w;
    w.Value = id.x;
    ActiveTilesOut.Append(w);
}

// Bilinear over the four nearest texels, clamped to the image: the
// sampler's linear filter with clamped addressing.
SamplerState SsaoLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

// The random turn of the tangent frame for a pixel and sample.
float SsaoAngle(uint2 pixel, uint s)
{
    uint m = ((pixel.y * LayerWidth + pixel.x) * 32u) | ((s & 15u) << 1);
    m = m ^ (m << 13);
    m = m * (m * m * 15731u + 789221u) + 1376312589u;
    return float(m & 0x7FFFFFFFu) * 2.8917566e-9;
}

// The part of the hemisphere above the view-space point that is open.
float SsaoVisibility(float3 p, float3 n, uint2 pixel, uint s)
{
    float3 origin = p + n * ZBias;
    float3 helper = abs(n.y) < 0.9 ? float3(0, 1, 0) : float3(1, 0, 0);
    float3 t0 = normalize(cross(helper, n));
    float3 b0 = cross(n, t0);
    float theta = SsaoAngle(pixel, s);
    float3 t = t0 * cos(theta) + b0 * sin(theta);
    float3 b = cross(n, t);
    bool orthographic = AoProjection._44 >= 0.9;
    float plane = dot(n, origin);
    // Clip coordinates are linear in the point: a sample's are the origin's
    // plus the frame's axes' scaled by its coordinates.
    float4 clipOrigin = mul(float4(origin, 1.0), AoProjection);
    float4 clipT = mul(float4(t, 0.0), AoProjection), clipB = mul(float4(b, 0.0), AoProjection);
    float4 clipN = mul(float4(n, 0.0), AoProjection);
    float occluded = 0.0004, weights = 0.0004;
    for (uint i = 0; i < SSAO_SAMPLES; ++i) {
        float4 s4 = SphereSamples[i];
        float3 q = origin + t * s4.x + b * s4.y + n * s4.z;
        float4 clip = clipOrigin + clipT * s4.x + clipB * s4.y + clipN * s4.z;
        if (abs(clip.w) < 1e-8)
            continue;
        float2 uv = float2(clip.x / clip.w * 0.5 + 0.5, 0.5 - clip.y / clip.w * 0.5);
        // Outside the image nothing is known: the point does not count.
        if (any(uv < 0.0) || any(uv > 1.0))
            continue;
        float depth = SsaoDepth.SampleLevel(SsaoLinearClamp, uv, 0);
        float3 scene = orthographic ? float3(q.xy, depth) : q * (depth / q.z);
        float h = dot(n, scene) - plane;
        float D = s4.z;
        if (abs(D) < 1e-8)
            continue;
        float r = (D - h) / D;
        float o = saturate(1.0 - r);
        float w = saturate(1.0 + r * RayLength);
        occluded += o * w;
        weights += w;
    }
    float ao = min(occluded / weights, 1.0);
    return saturate(1.0 - ao * BlendAmount);
}

[numthreads(8, 8, 1)]
void ScreenSpaceAmbientOcclusionCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint active, stride;
    ActiveTiles.GetDimensions(active, stride);
    if (group.x >= active)
        return;
    uint2 pixel;
    uint first, count;
    if (!AoPixelSlots(ActiveTiles[group.x].Value, gi, pixel, first, count))
        return;
    for (uint k = 0; k < count; ++k) {
        uint slot = first + k;
        DecodedSurface d = DecodeSurface(AoSurfaces[slot].Value, pixel);
        if (!(d.depth < 1.0))
            continue;
        float3 p = mul(float4(d.s.position, 1.0), AoView).xyz;
        float3 n = normalize(mul(float4(d.s.normal, 0.0), AoView).xyz);
        float f = SsaoVisibility(p, n, pixel, count > 1 ? k : 0u);
        uint2 v = AoLighting[slot].Value;
        if (ApplyMode != 1)
            v = AoScaleLight(v, f);
        if (ApplyMode <= 1)
            v = WithAmbientVisibility(v, AmbientVisibility(v) * f);
        AoLighting[slot].Value = v;
    }
}

DepthStencilState SsaoNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState SsaoNoBlend { BlendEnable[0] = FALSE; };
RasterizerState SsaoNoCull { CullMode = NONE; };

technique11 ResolveDepthBuffer
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ResolveDepthVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ResolveDepthPS()));
        SetDepthStencilState(SsaoNoDepth, 0);
        SetBlendState(SsaoNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(SsaoNoCull);
    }
}
technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 ScreenSpaceAmbientOcclusion { pass P0 { SetComputeShader(CompileShader(cs_5_0, ScreenSpaceAmbientOcclusionCS())); } }
