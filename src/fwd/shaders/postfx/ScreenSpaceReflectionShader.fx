// Screen-space reflections over a deferred layer's tiles.
//
// "DownsampleColourDepth" (one thread per tile record) writes the lit colour
// of every pixel with content (its first sample: its light plus the ambient
// on its albedo, or the albedo of unlit material). "AnalyseTiles" lists the
// tiles that hold material with reflections. "TraceScreenSpaceReflection"
// (one group per listed tile, one thread per pixel) marches the pixel's
// mirror ray in view space through the layer's depth, MARCHSTEPFACTOR
// pixels a step: the first step that passes behind a surface takes that
// surface's lit colour, faded towards grazing rays and the frame's edges;
// a ray that hits nothing takes the environment cube (black without one).
// It also writes every pixel's distance from the eye and material index.
// "ApplyScreenSpaceReflection" filters the reflections by roughness with
// 64 rotated disc taps (one for a smooth slot, whose taps all fall on its
// own texel), weighted to the same distance and material, and adds
// them to the samples' lighting by a Fresnel term and the specular colour.

#include "DeferredTileWork.fxh"
#include "SkyboxCubeLookup.fxh"

float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float MinReflectionDirZ : MINREFLECTIONDIRZ = 0.0;
float MarchStepFactor : MARCHSTEPFACTOR = 3.0;
float EnvmapBrightness : ENVMAPBRIGHTNESS = 1.0;
float NumEnvmapMips : NUMENVMAPMIPS = 0.0;
uint HasEnvmap : HASENVMAP = 0;
uint BaseRandomSeed : BASERANDOMSEED = 0;
float2 InvTargetSize : INVTARGETSIZE;
float4 TotalAmbientColour : TOTALAMBIENTCOLOUR;
float4 SSRDiscSamples[64] : SSRDISCSAMPLES;
Texture2DArray<float4> EnvmapCubeMap : ENVMAPCUBEMAP;
RWTexture2D<float4> LitColourOut : RWDOWNSAMPLEDCOLOURTARGET;
Texture2D<float4> LitColour : DOWNSAMPLEDCOLOURTARGET;
RWTexture2D<float4> ReflectionOut : RWSSRBUFFER;
RWTexture2D<float2> WeightsOut : RWSSRWEIGHTSBUFFER;
Texture2D<float4> Reflection : SSRBUFFER;
Texture2D<float2> Weights : SSRWEIGHTSBUFFER;

SamplerState SsrLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

static const uint SsrMaxSteps = 500;

uint SsrHash(uint x)
{
    x = (x << 13) ^ x;
    return (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The device depth of a pixel's first sample; 1 (nothing) off the frame.
float SsrDepth(int2 p)
{
    if (any(p < 0) || any(p >= int2(LayerSize)))
        return 1.0;
    return GBufferSamples > 1 ? DepthBufferMS.Load(p, 0).r : DepthBuffer.Load(int3(p, 0)).r;
}

// (u, v, device depth) of a view-space point.
float3 SsrProject(float3 v)
{
    float4 c = mul(float4(v, 1.0), Projection);
    c.xyz /= c.w;
    return float3(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5, c.z);
}

// The view depth of a device depth.
float SsrViewZ(float d)
{
    return (d * Projection[3][3] - Projection[3][2]) / (Projection[2][2] - d * Projection[2][3]);
}

// ---- the lit colour

[numthreads(64, 1, 1)]
void DownsampleColourDepthCS(uint3 id : SV_DispatchThreadID)
{
    uint record = id.x;
    if (record >= WorkRecordCount())
        return;
    uint2 origin = WorkTileOrigin(record);
    for (uint p = 0; p < DEFERRED_TILE_PIXELS; ++p) {
        uint2 slots = WorkPixelSlots(record, p);
        uint2 pixel = origin + uint2(p % DEFERRED_TILE_SIZE, p / DEFERRED_TILE_SIZE);
        if (slots.y == 0 || any(pixel >= uint2(LayerSize)))
            continue;
        DecodedSurface d = DecodeSurface(WorkSurfaces[slots.x].Value, pixel);
        MaterialProperties m = LoadMaterial(d.material);
        float3 c = (m.m_flag & MATERIAL_FLAG_LIT) ? UnpackLighting(WorkLighting[slots.x].Value) + TotalAmbientColour.rgb * d.s.albedo
                                                  : d.s.albedo;
        LitColourOut[pixel] = float4(c, 1.0);
    }
}

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= WorkRecordCount() || !WorkRecordHasMaterial(id.x, MATERIAL_FLAG_REFLECTIONS))
        return;
    ActiveTileWord w;
    w.Value = id.x;
    ActiveTilesOut.Append(w);
}

// ---- the march

bool SsrReceives(DecodedSurface d, MaterialProperties m, uint2 pixel, uint k)
{
    return d.depth < 1.0 && (m.m_flag & MATERIAL_FLAG_REFLECTIONS) != 0 && WorkObjectSelected(WorkObjectIndex(pixel, k));
}

float3 SsrEnvironment(float3 worldDirection, float roughness)
{
    if (HasEnvmap == 0)
        return float3(0, 0, 0);
    float level = saturate(roughness) * max(NumEnvmapMips - 1.0, 0.0);
    return EnvmapCubeMap.SampleLevel(SsrLinearClamp, CubeCoordinates(worldDirection), level).rgb * EnvmapBrightness;
}

float3 SsrMarch(float3 v, float3 r, uint2 pixel, float roughness)
{
    float3 worldR = normalize(mul(float4(r, 0.0), ViewInverse).xyz);
    if (r.z <= MinReflectionDirZ)
        return SsrEnvironment(worldR, roughness);
    float3 start = SsrProject(v);
    float3 delta = SsrProject(v + r) - start;
    float width = LayerSize.x;
    float screenLength = length(delta.xy);
    if (screenLength < 1e-8)
        return SsrEnvironment(worldR, roughness);
    float jitter = 1.0 + 0.05 * (float(SsrHash(pixel.y * uint(width) + pixel.x)) / 1073741824.0 - 1.0);
    float3 step = delta * (MarchStepFactor / width / screenLength) * jitter;
    // Steps until the ray leaves the unit cube of (u, v, depth).
    float toLeave = 1e30;
    [unroll] for (int c = 0; c < 3; ++c)
        if (abs(step[c]) > 1e-12)
            toLeave = min(toLeave, ((step[c] > 0.0 ? 1.0 : 0.0) - start[c]) / step[c]);
    uint steps = uint(clamp(min(floor(toLeave), floor(width / MarchStepFactor)), 0.0, float(SsrMaxSteps)));
    float3 previous = start;
    for (uint i = 1; i <= steps; ++i) {
        float3 p = start + step * float(i);
        int2 at = int2(floor(p.xy * LayerSize));
        float d = SsrDepth(at);
        // The ray passed behind the surface during this step, or lies
        // behind it by less than four steps' depth (a surface whose front
        // it passed over elsewhere on the screen) or 1 % of its distance.
        float behind = SsrViewZ(p.z) - SsrViewZ(d);
        float thickness = 4.0 * abs(SsrViewZ(p.z) - SsrViewZ(previous.z)) + 0.01 * abs(SsrViewZ(p.z));
        if (d < p.z && (d > min(previous.z, p.z - 0.0001) || behind < thickness)) {
            float along = saturate((d - previous.z) / max(step.z, 1e-12));
            float2 uv = previous.xy + along * step.xy;
            float fadeAngle = 1.0 - (r.z - MinReflectionDirZ) / max(1.0 - MinReflectionDirZ, 1e-6);
            float2 edge = saturate(2.0 * abs(uv - 0.5));
            float fadeEdge = max(edge.x * edge.x, edge.y * edge.y);
            return LitColour.Load(int3(at, 0)).rgb * (1.0 - max(saturate(fadeAngle), fadeEdge));
        }
        previous = p;
    }
    return SsrEnvironment(worldR, roughness);
}

[numthreads(8, 8, 1)]
void TraceScreenSpaceReflectionCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record;
    if (!WorkActiveRecord(group.x, record))
        return;
    uint2 pixel = WorkTileOrigin(record) + uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint2 slots = WorkPixelSlots(record, gi);
    if (slots.y == 0 || any(pixel >= uint2(LayerSize)))
        return;
    DecodedSurface d = DecodeSurface(WorkSurfaces[slots.x].Value, pixel);
    MaterialProperties m = LoadMaterial(d.material);
    float3 v = mul(float4(d.s.position, 1.0), View).xyz;
    WeightsOut[pixel] = float2(length(d.s.position - EyePosition), float(d.material) / 255.0);
    if (!SsrReceives(d, m, pixel, 0)) {
        ReflectionOut[pixel] = float4(0, 0, 0, 0);
        return;
    }
    // The incident direction from the eye (any projection).
    float3 incident = normalize(mul(float4(-d.s.view, 0.0), View).xyz);
    float3 n = normalize(mul(float4(d.s.normal, 0.0), View).xyz);
    float3 r = normalize(reflect(incident, n));
    ReflectionOut[pixel] = float4(SsrMarch(v, r, pixel, d.s.roughness), 1.0);
}

// ---- the filter and the apply

[numthreads(8, 8, 1)]
void ApplyScreenSpaceReflectionCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record;
    if (!WorkActiveRecord(group.x, record))
        return;
    uint2 pixel = WorkTileOrigin(record) + uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint2 slots = WorkPixelSlots(record, gi);
    if (any(pixel >= uint2(LayerSize)))
        return;
    float2 centre = (float2(pixel) + 0.5) * InvTargetSize;
    float2 own = Weights.Load(int3(pixel, 0));
    for (uint k = 0; k < slots.y; ++k) {
        uint slot = slots.x + k;
        DecodedSurface d = DecodeSurface(WorkSurfaces[slot].Value, pixel);
        MaterialProperties m = LoadMaterial(d.material);
        if (!SsrReceives(d, m, pixel, k))
            continue;
        float radius = 0.07 * saturate(d.s.roughness);
        // A smooth slot's taps all land on its own texel: one of them is
        // the whole filter (a tile of such slots leaves the loop at once).
        float angle = float(SsrHash((pixel.y * 4095u + pixel.x) * 17u + k)) * 2.9383227e-9;
        float ca = cos(angle), sa = sin(angle);
        float3 sum = float3(0, 0, 0);
        float total = 0.00001;
        uint taps = radius > 0.0 ? 64u : 1u;
        for (uint i = 0; i < taps; ++i) {
            float2 e = SSRDiscSamples[i].xy;
            float2 uv = centre + float2(ca * e.x - sa * e.y, sa * e.x + ca * e.y) * radius;
            float4 s = Reflection.SampleLevel(SsrLinearClamp, uv, 0);
            float2 w = Weights.Load(int3(clamp(int2(floor(uv * LayerSize)), int2(0, 0), int2(LayerSize) - 1), 0));
            float weight = s.a * (1.0 - min(10.0 * abs(w.x - own.x) + 10000.0 * abs(w.y - own.y), 1.0));
            sum += s.rgb * weight;
            total += weight;
        }
        float3 reflected = sum / total;
        float m3 = m.m_specularity;
        float fresnel = pow(1.0 - saturate(dot(d.s.normal, d.s.view)), 4.0) * (1.0 - m3) + m3;
        float metal = d.s.metallicness;
        WorkAddLighting(slot, m.m_specularColour.rgb * reflected * (fresnel + metal * (1.0 - fresnel)));
    }
}

technique11 DownsampleColourDepth { pass P0 { SetComputeShader(CompileShader(cs_5_0, DownsampleColourDepthCS())); } }
technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 TraceScreenSpaceReflection { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceScreenSpaceReflectionCS())); } }
technique11 ApplyScreenSpaceReflection { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyScreenSpaceReflectionCS())); } }
