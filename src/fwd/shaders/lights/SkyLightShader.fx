// The sky light's own passes. "ClearShadowDepth" resets one cell of the
// depth atlas (the viewport) to the far plane before the cell's direction is
// drawn again: a triangle over the viewport at depth 1, always written.
float4 ClearShadowDepthVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 1, 1);
}

void ClearShadowDepthPS() {}

DepthStencilState WriteDepthAlways { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
RasterizerState NoCull { CullMode = NONE; };
BlendState NoColour { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 0; };

technique11 ClearShadowDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ClearShadowDepthVS()));
        SetPixelShader(CompileShader(ps_5_0, ClearShadowDepthPS()));
        SetDepthStencilState(WriteDepthAlways, 0);
        SetBlendState(NoColour, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

// ---- omnidirectional sky
// The sky's directions are drawn from the environment itself: a pyramid of
// its brightness (the CDF texture, one slice per face, each level the mean
// of the one below) is walked from a face down to one texel of level 0,
// picking each step among four children by their weight. Every direction
// then gets an "imperfect" shadow map: the surface points of a point cache
// splatted, one texel each, into a slice of the atlas.
uint CubeMapSize : CUBEMAPSIZE;
uint NumCubeEnvMapCDFLevels : NUMCUBEENVMAPCDFLEVELS;
uint NumShadowMaps : NUMSHADOWMAPS;
uint ShadowMapSize : SHADOWMAPSIZE;
uint ShadowMapIndexOffset : SHADOWMAPINDEXOFFSET;
uint SampleSeed : SAMPLESEED;
float SkyDomeRadius : SKYDOMERADIUS;
float4x4 PointGridToWorld : POINTGRIDTOWORLD;
float4x4 WorldToSky : WORLDTOSKY;

Texture2DArray<float4> CubeEnvMapArray : CUBEENVMAPARRAY;
Texture2DArray<float4> CubeEnvMap : CUBEENVMAP;
RWTexture2DArray<float2> RWDstTexture : RWDSTTEXTURE;
Texture2DArray<float2> CubeEnvMapCDF : CUBEENVMAPCDF;
RWTexture2DArray<uint> RWImperfectShadowMapAtlas : RWIMPERFECTSHADOWMAPATLAS;

struct SkySampleFloat4 { float4 Value; };
struct SkySampleTransform { float4 r0, r1, r2, r3; };
struct PBGIPoint { uint2 Position; uint Colour; uint Normal; };
RWStructuredBuffer<SkySampleFloat4> RWSamplePositions : RWSAMPLEPOSITIONBUFFER;
RWStructuredBuffer<SkySampleFloat4> RWSampleColours : RWSAMPLECOLOURBUFFER;
StructuredBuffer<SkySampleFloat4> SamplePositions : SAMPLEPOSITIONBUFFER;
RWStructuredBuffer<SkySampleTransform> RWSampleTransforms : RWSAMPLETRANSFORMBUFFER;
StructuredBuffer<SkySampleTransform> SampleTransforms : SAMPLETRANSFORMBUFFER;
StructuredBuffer<PBGIPoint> Points : POINTBUFFER;
StructuredBuffer<uint> PointCount : POINTCOUNTBUFFER;

SamplerState CubeSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

// Faces +x, -x, +y, -y, +z, -z: the normal and the axes of texture u and v.
static const float3 CubeNormals[6] = { float3(1, 0, 0), float3(-1, 0, 0), float3(0, 1, 0),
                                       float3(0, -1, 0), float3(0, 0, 1), float3(0, 0, -1) };
static const float3 CubeUs[6] = { float3(0, 0, -1), float3(0, 0, 1), float3(1, 0, 0),
                                  float3(1, 0, 0), float3(1, 0, 0), float3(-1, 0, 0) };
static const float3 CubeVs[6] = { float3(0, -1, 0), float3(0, -1, 0), float3(0, 0, 1),
                                  float3(0, 0, -1), float3(0, -1, 0), float3(0, -1, 0) };

float HashRandom(inout uint n)
{
    n = (n << 13) ^ n;
    uint v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    n += 1u;
    return float(v) / 2147483648.0;
}

// Solid angle of the face area from the centre to the corner (x, y), both
// over [-1, 1].
float CornerArea(float x, float y) { return atan2(x * y, sqrt(x * x + y * y + 1.0)); }

[numthreads(8, 8, 1)]
void CalculateCDFLevel0CS(uint3 id : SV_DispatchThreadID)
{
    uint size = max(CubeMapSize, 1u);
    if (id.x >= size || id.y >= size)
        return;
    float inv = 2.0 / size;
    float x0 = id.x * inv - 1.0, y0 = id.y * inv - 1.0, x1 = x0 + inv, y1 = y0 + inv;
    float solid = CornerArea(x0, y0) - CornerArea(x0, y1) - CornerArea(x1, y0) + CornerArea(x1, y1);
    float a = solid / (4.0 / float(size * size));
    for (uint f = 0; f < 6; ++f) {
        float3 c = CubeEnvMapArray.Load(int4(id.xy, f, 0)).rgb;
        float w = min(max(c.r, max(c.g, c.b)), 8192.0) * a;
        RWDstTexture[uint3(id.xy, f)] = float2(w, a);
    }
}

[numthreads(64, 1, 1)]
void GenerateSamplePointsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumShadowMaps)
        return;
    uint levels = max(NumCubeEnvMapCDFLevels, 1u);
    uint seed = i * (levels + 3u) + SampleSeed;
    // The face, by the means of the six top levels.
    float total = 0.0;
    for (uint f = 0; f < 6; ++f)
        total += CubeEnvMapCDF.Load(int4(0, 0, f, levels - 1)).x;
    float pick = HashRandom(seed) * total;
    uint face = 5;
    for (uint g = 0; g < 6; ++g) {
        float w = CubeEnvMapCDF.Load(int4(0, 0, g, levels - 1)).x;
        if (pick < w) { face = g; break; }
        pick -= w;
    }
    // Down the pyramid, one of four children at a time.
    uint2 texel = uint2(0, 0);
    for (int level = int(levels) - 2; level >= 0; --level) {
        uint w0, h0, s0, m0;
        CubeEnvMapCDF.GetDimensions(uint(level), w0, h0, s0, m0);
        float weights[4];
        float sum = 0.0;
        for (uint c = 0; c < 4; ++c) {
            uint2 child = min(texel * 2u + uint2(c & 1u, c >> 1), uint2(w0 - 1, h0 - 1));
            weights[c] = CubeEnvMapCDF.Load(int4(child, face, level)).x;
            sum += weights[c];
        }
        float p = HashRandom(seed) * sum;
        uint chosen = 3;
        for (uint k = 0; k < 4; ++k) {
            if (p < weights[k]) { chosen = k; break; }
            p -= weights[k];
        }
        texel = min(texel * 2u + uint2(chosen & 1u, chosen >> 1), uint2(w0 - 1, h0 - 1));
    }
    uint w, h, slices, mips;
    CubeEnvMapCDF.GetDimensions(0, w, h, slices, mips);
    float2 st = (float2(texel) + float2(HashRandom(seed), HashRandom(seed))) / float2(w, h);
    float3 direction = normalize(CubeNormals[face] + (st.x * 2.0 - 1.0) * CubeUs[face] + (st.y * 2.0 - 1.0) * CubeVs[face]);
    float2 wa = CubeEnvMapCDF.Load(int4(texel, face, 0));
    float3 colour = min(CubeEnvMap.SampleLevel(CubeSampler, float3(st, face), 0).rgb, 8192.0) * wa.y;
    RWSamplePositions[i].Value = float4(direction, wa.x);
    RWSampleColours[i].Value = float4(colour, 1.0);
}

// Orthographic over the dome, looking along -direction: rows (t, b, d) / R.
[numthreads(64, 1, 1)]
void GenerateImperfectShadowMapTransformsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumShadowMaps)
        return;
    float3 d = -normalize(SamplePositions[i].Value.xyz);
    float3 up = abs(d.y) > 0.999 ? float3(0, 0, 1) : float3(0, 1, 0);
    float3 t = normalize(cross(up, d));
    float3 b = cross(d, t);
    float r = max(SkyDomeRadius, 1e-4);
    SkySampleTransform m;
    m.r0 = float4(t / r, 0.0);
    m.r1 = float4(b / r, 0.0);
    m.r2 = float4(d / r, 0.0);
    m.r3 = float4(0, 0, 0, 1);
    RWSampleTransforms[i] = m;
}

[numthreads(8, 8, 1)]
void ClearImperfectShadowMapCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, slices;
    RWImperfectShadowMapAtlas.GetDimensions(w, h, slices);
    if (id.x >= ShadowMapSize || id.y >= ShadowMapSize)
        return;
    for (uint s = 0; s < NumShadowMaps && ShadowMapIndexOffset + s < slices; ++s)
        RWImperfectShadowMapAtlas[uint3(id.xy, ShadowMapIndexOffset + s)] = asuint(1.0);
}

// A point's world position from its grid position, and its normal.
float3 PointPosition(PBGIPoint p)
{
    float3 q = float3(p.Position.x & 0xFFFFu, p.Position.x >> 16, p.Position.y & 0xFFFFu) / 65535.0 * 2.0 - 1.0;
    return mul(float4(q, 1.0), PointGridToWorld).xyz;
}

float3 PointNormal(PBGIPoint p)
{
    float3 n = float3(p.Normal & 1023u, (p.Normal >> 10) & 1023u, (p.Normal >> 20) & 1023u) * (2.0 / 1023.0) - 1.0;
    return normalize(n + float3(0, 0, 1e-6));
}

// World to the sky's own space (the node's transform undone).
float3 ToSky(float3 world) { return mul((float3x3)WorldToSky, world - WorldToSky[3].xyz); }

[numthreads(256, 1, 1)]
void RasteriseImperfectShadowMapCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    Points.GetDimensions(count, stride);
    if (id.x >= min(PointCount[0], count))
        return;
    PBGIPoint surface = Points[id.x];
    float3 p = ToSky(PointPosition(surface));
    float3 n = mul((float3x3)WorldToSky, PointNormal(surface));
    uint transforms;
    SampleTransforms.GetDimensions(transforms, stride);
    for (uint s = 0; s < NumShadowMaps; ++s) {
        uint map = ShadowMapIndexOffset + s;
        if (map >= transforms)
            break;
        SkySampleTransform m = SampleTransforms[map];
        if (dot(n, m.r2.xyz) <= 0.0)
            continue;
        float z = dot(p, m.r2.xyz);
        if (z <= -1.0 || z >= 1.0)
            continue;
        float2 uv = float2(dot(p, m.r0.xyz), dot(p, m.r1.xyz)) * 0.5 + 0.5;
        if (any(uv < 0.0) || any(uv >= 1.0))
            continue;
        uint2 texel = uint2(uv * ShadowMapSize);
        uint previous;
        InterlockedMin(RWImperfectShadowMapAtlas[uint3(texel, map)], asuint(z * 0.5 + 0.5), previous);
    }
}

technique11 CalculateCDFLevel0 { pass P0 { SetComputeShader(CompileShader(cs_5_0, CalculateCDFLevel0CS())); } }
technique11 GenerateSamplePoints { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateSamplePointsCS())); } }
technique11 GenerateImperfectShadowMapTransforms
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateImperfectShadowMapTransformsCS())); }
}
technique11 ClearImperfectShadowMap { pass P0 { SetComputeShader(CompileShader(cs_5_0, ClearImperfectShadowMapCS())); } }
technique11 RasteriseImperfectShadowMap
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, RasteriseImperfectShadowMapCS())); }
}
