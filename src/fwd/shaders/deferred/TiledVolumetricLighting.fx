// Tiled volumetric lighting: light scattered by smoke in front of a render
// layer's surfaces.
//
// The view frustum up to MaxDepth is cut into cells of 8 x 8 pixels by 8
// depth slices. Per light a cull pass (4 x 4 x 4 threads, one per cell)
// appends the cells that the light's volume touches and that lie in front
// of the deepest surface of their footprint; the accumulate pass (8 x 8
// threads, one group per appended cell, one thread per pixel) marches the
// pixel's ray through the cell's eight slices and adds the light it
// gathers, in fixed point (x 60000), into the pixel's accumulation word.
// A mesh area light brings its frame's list of generated lights: a cell
// is appended when any of them reaches it, and the march sums them all,
// each in its own colour.
// At composition the words become a texture, which is filtered with
// respect for depth edges and added to (or taken from) the composite.
//
// Smokiness is a quarter-resolution volume over the same slices: 1 is clear
// air, less is denser smoke, drifting with time.
#include "DeferredLightingCommon.h"
#include "GpuLightList.h"
#include "ShadowMapSampling.h"

cbuffer CurrentLightBuffer
{
    DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;
};

float MaxDepth : MAXDEPTH;
uint NumDepthSlices : NUMDEPTHSLICES;
uint TargetWidth : TARGETWIDTH;
float2 InvTargetSize : INVTARGETSIZE;
float SmokeDensity : SMOKEDENSITY;
float SmokeScale : SMOKESCALE;
float ShadowNoise : SHADOWNOISE;
float SampleDensity : SAMPLEDENSITY;
float3 SmokeUVScale : SMOKEUVSCALE;
float UniformAmount : UNIFORMAMOUNT;
float CurrentTime : CURRENTTIME;
float4x4 View : VIEW;
uint LayerSamples : RENDERLAYERNUMMULTISAMPLES;
// The slices of the whole volume (the cull pass's NUMDEPTHSLICES counts
// cells of eight slices instead).
uint SliceCount;

Texture2D<float4> HashNoise : HASHNOISETEXTURE;
Texture3D<float4> Noise3D : NOISE3DTEXTURE;
RWTexture3D<float> SmokinessOut : RWSMOKINESSTEXTURE;
Texture3D<float> Smokiness : SMOKINESSTEXTURE;
SamplerState WrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; AddressW = WRAP; };
SamplerState ProjectionSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState ClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

// The light's shadow maps (spot: depth or variance map; omni: the six
// depth slices or their variance maps) and its projected image.
Texture2D<float> ShadowMap : SHADOWMAPBUFFER;
Texture2D<float4> VarianceMap : VARIANCESHADOWMAPBUFFER;
Texture2DArray<float> PointShadowMap : POINTSHADOWMAPBUFFER;
Texture2DArray<float4> VariancePointMap : POINTVARIANCESHADOWMAPBUFFER;
float4x4 CubeFaceMatrices[6];
float2 PointNearFar;
float4 BackProject : LIGHTBACKPROJECTPROPERTIES;
float2 EvsmExponents : EVSMEXPONENTS;
uint LightIsOrthoProjection : LIGHTISORTHOPROJECTION;
Texture2D ProjectLightTexture : PROJECTLIGHTTEXTURE;
uint ProjectedTextureEnabled : PROJECTEDTEXTUREENABLED;
float4x4 TextureProjectionTransform : TEXTUREPROJECTIONTRANSFORM;
float TextureProjectionAmount : TEXTUREPROJECTIONAMOUNT;

struct CellEntry { uint Value; };
struct AccumWord { uint4 Value; };
AppendStructuredBuffer<CellEntry> ActiveCellsOut : RWACTIVETILEBUFFER;
StructuredBuffer<CellEntry> ActiveCells : ACTIVETILEBUFFER;
RWStructuredBuffer<AccumWord> AccumOut : RWACCUMBUFFER;
StructuredBuffer<AccumWord> Accum : ACCUMBUFFER;

Texture2D<float4> AccumulationTexture : ACCUMULATIONTEXTURE;
Texture2D<float4> AccumulationTexture2 : ACCUMULATIONTEXTURE2;

static const float kFixedPointScale = 60000.0;
static const float kFixedPointInverse = 1.67e-05;
static const float kMaxAddition = 1000.0;

// ---- the camera

float SceneDepth(int2 pixel)
{
    int2 size = int2(LayerSize);
    pixel = clamp(pixel, int2(0, 0), max(size - 1, int2(0, 0)));
    return LayerSamples > 1 ? DepthBufferMS.Load(pixel, 0) : DepthBuffer.Load(int3(pixel, 0)).r;
}

float3 CameraForward() { return normalize(float3(ViewInverse[2][0], ViewInverse[2][1], ViewInverse[2][2])); }

// The unit ray from the eye through a point of the layer (in pixels).
float3 PixelRay(float2 pixel)
{
    return normalize(WorldPosition(pixel, 0.5) - EyePosition);
}

// The world point of a ray at a view depth (distance along the camera's
// forward axis).
float3 PointAtViewDepth(float3 ray, float depth)
{
    return EyePosition + ray * (depth / max(dot(ray, CameraForward()), 1e-4));
}

// The view depth of a pixel's surface; far away where it has none.
float SurfaceViewDepth(int2 pixel)
{
    float depth = SceneDepth(pixel);
    if (depth >= 1.0)
        return 3.0e38;
    return mul(float4(WorldPosition(float2(pixel) + 0.5, depth), 1.0), View).z;
}

// ---- smokiness

// Value noise from the hash texture: the red channel holds a cell's value,
// the green one the value of the cell above it in z.
float ValueNoise(float3 q)
{
    float3 c = floor(q);
    float3 f = q - c;
    float3 s = f * f * (3.0 - 2.0 * f);
    uint w, h;
    HashNoise.GetDimensions(w, h);
    float2 corners[4] = {float2(0, 0), float2(1, 0), float2(0, 1), float2(1, 1)};
    float2 values[4];
    [unroll] for (int k = 0; k < 4; ++k) {
        int2 t = int2(c.xy + corners[k] + float2(37.0, 17.0) * c.z);
        t = int2(uint2(t) % uint2(max(w, 1u), max(h, 1u)));
        values[k] = HashNoise.Load(int3(t, 0)).rg;
    }
    float2 lower = lerp(lerp(values[0], values[1], s.x), lerp(values[2], values[3], s.x), s.y);
    return lerp(lower.x, lower.y, s.z);
}

[numthreads(4, 4, 4)]
void GenerateSmokinessCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    SmokinessOut.GetDimensions(w, h, d);
    if (any(id >= uint3(w, h, d)))
        return;
    float2 pixel = (float2(id.xy) + 0.5) * 4.0;
    float depth = float(id.z) / max(float(NumDepthSlices), 1.0) * MaxDepth;
    float3 p = PointAtViewDepth(PixelRay(pixel), depth);
    p.x += CurrentTime * 0.5;
    float2 a = 2.0 * Noise3D.SampleLevel(WrapSampler, p * 0.125, 0).xy - 1.0;
    float angle = (2.0 * Noise3D.SampleLevel(WrapSampler, p / 72.0, 0).x - 1.0) * 6.282;
    p += a.y * sin(angle) + a.x * cos(angle);
    float3 q = p * SmokeScale;
    float n = 0.5 * ValueNoise(q + 20.0) + 0.25 * ValueNoise(2.0 * q + 20.0) + 0.125 * ValueNoise(4.0 * q + 20.0);
    SmokinessOut[id] = saturate(1.0 - n * SmokeDensity);
}

// ---- culling

uint PackCell(uint3 c) { return (c.x & 0xFFF) | ((c.y & 0xFFF) << 12) | ((c.z & 0xFF) << 24); }
uint3 UnpackCell(uint v) { return uint3(v & 0xFFF, (v >> 12) & 0xFFF, v >> 24); }

// The view depths a cell of eight slices covers.
float2 CellDepthRange(uint z)
{
    float slice = MaxDepth / max(float(SliceCount), 1.0);
    return float2(8.0 * z * slice, 8.0 * (z + 1) * slice);
}

struct Cell {
    float3 corners[8];
    float3 lo, hi;
};

Cell CellCorners(uint3 c)
{
    Cell cell;
    float2 range = CellDepthRange(c.z);
    float2 p0 = float2(c.xy) * 8.0;
    cell.lo = float3(3.0e38, 3.0e38, 3.0e38);
    cell.hi = -cell.lo;
    [unroll] for (int k = 0; k < 8; ++k) {
        float2 corner = p0 + float2(k & 1, (k >> 1) & 1) * 8.0;
        float3 p = PointAtViewDepth(PixelRay(corner), (k & 4) ? range.y : range.x);
        cell.corners[k] = p;
        cell.lo = min(cell.lo, p);
        cell.hi = max(cell.hi, p);
    }
    return cell;
}

// Whether any surface of the cell's footprint lies behind the cell's front.
bool CellInFrontOfSurfaces(uint3 c)
{
    float deepest = 0.0;
    for (uint k = 0; k < 64; ++k)
        deepest = max(deepest, SurfaceViewDepth(int2(c.xy * 8 + uint2(k & 7, k >> 3))));
    return CellDepthRange(c.z).x < deepest;
}

bool CellInLayer(uint3 c)
{
    uint tx = (uint(LayerSize.x) + 7) / 8, ty = (uint(LayerSize.y) + 7) / 8;
    uint tz = (SliceCount + 7) / 8;
    return c.x < tx && c.y < ty && c.z < tz;
}

bool BoxWithin(float3 lo, float3 hi, float3 centre, float radius)
{
    float3 delta = clamp(centre, lo, hi) - centre;
    return dot(delta, delta) < radius * radius;
}

bool SpotTouchesCell(DeferredLight light, Cell cell)
{
    uint outside[6] = {0, 0, 0, 0, 0, 0};
    [unroll] for (int k = 0; k < 8; ++k) {
        float4 c = mul(float4(cell.corners[k], 1.0), light.m_viewProjectionTransform);
        outside[0] += c.x <= -c.w ? 1u : 0u;
        outside[1] += c.x >= c.w ? 1u : 0u;
        outside[2] += c.y <= -c.w ? 1u : 0u;
        outside[3] += c.y >= c.w ? 1u : 0u;
        outside[4] += c.z <= 0.0 ? 1u : 0u;
        outside[5] += c.z >= c.w ? 1u : 0u;
    }
    [unroll] for (int j = 0; j < 6; ++j)
        if (outside[j] == 8)
            return false;
    return true;
}

void AppendCell(uint3 c)
{
    CellEntry e;
    e.Value = PackCell(c);
    ActiveCellsOut.Append(e);
}

[numthreads(4, 4, 4)]
void CullPointLightCS(uint3 id : SV_DispatchThreadID)
{
    if (!CellInLayer(id) || !CellInFrontOfSurfaces(id))
        return;
    Cell cell = CellCorners(id);
    if (BoxWithin(cell.lo, cell.hi, CurrentDeferredLight.m_position, CurrentDeferredLight.m_attenuationOuter))
        AppendCell(id);
}

[numthreads(4, 4, 4)]
void CullSpotLightCS(uint3 id : SV_DispatchThreadID)
{
    if (!CellInLayer(id) || !CellInFrontOfSurfaces(id))
        return;
    Cell cell = CellCorners(id);
    if (BoxWithin(cell.lo, cell.hi, CurrentDeferredLight.m_position, CurrentDeferredLight.m_attenuationOuter) &&
        SpotTouchesCell(CurrentDeferredLight, cell))
        AppendCell(id);
}

[numthreads(4, 4, 4)]
void CullAreaLightCS(uint3 id : SV_DispatchThreadID)
{
    if (!CellInLayer(id) || !CellInFrontOfSurfaces(id))
        return;
    Cell cell = CellCorners(id);
    float reach = CurrentDeferredLight.m_attenuationOuter + length(CurrentDeferredLight.m_areaLightScale.xy);
    if (BoxWithin(cell.lo, cell.hi, CurrentDeferredLight.m_position, reach))
        AppendCell(id);
}

// A mesh area light's list: a cell that any light of the list reaches.
[numthreads(4, 4, 4)]
void CullLightListCS(uint3 id : SV_DispatchThreadID)
{
    if (!CellInLayer(id) || !CellInFrontOfSurfaces(id))
        return;
    Cell cell = CellCorners(id);
    uint n = GpuLightCount();
    for (uint k = 0; k < n; ++k) {
        DeferredLight light = GPULightBuffer[k];
        if (BoxWithin(cell.lo, cell.hi, light.m_position, light.m_attenuationOuter + length(light.m_areaLightScale.xy))) {
            AppendCell(id);
            return;
        }
    }
}

// ---- accumulation

static const uint kPoint = 0;
static const uint kSpot = 1;
static const uint kArea = 2;
static const uint kLightList = 3; // every light of the GPU list, each in its own colour
static const uint kUnshadowed = 0;
static const uint kShadowMap = 1;
static const uint kVarianceMap = 2;

float PointAttenuation(float d, float range)
{
    float r = d / max(range, 1e-4);
    float a = saturate(1.0 - r * r * r * r);
    a = a * a / (d * d + 1.0);
    return LinearSpaceLighting ? pow(a, 1.1) : a;
}

// The nearest point of an area light's rectangle (its local x and y
// extents, z = 0) to a world point.
float3 NearestOnArea(DeferredLight light, float3 p)
{
    float3 local = mul(float4(p, 1.0), light.m_viewToLocalTransform).xyz;
    local.xy = clamp(local.xy, -light.m_areaLightScale.xy, light.m_areaLightScale.xy);
    local.z = 0.0;
    return mul(float4(local, 1.0), light.m_worldTransform).xyz;
}

float Attenuation(DeferredLight light, uint kind, float3 p)
{
    float3 from = kind == kArea ? NearestOnArea(light, p) : light.m_position;
    float3 toLight = from - p;
    float d = length(toLight);
    float a = PointAttenuation(d, light.m_attenuationOuter);
    if (kind == kSpot)
        a *= SpotCone(light, toLight / max(d, 1e-4));
    return a;
}

// The light reaching a point of the air: the light's colour by its
// attenuation (rgb), and the attenuation alone (a) for the step count.
float4 Gathered(DeferredLight light, uint kind, float3 p)
{
    if (kind != kLightList) {
        float a = Attenuation(light, kind, p);
        return float4(light.m_colour.rgb * a, a);
    }
    float4 sum = float4(0, 0, 0, 0);
    uint n = GpuLightCount();
    for (uint k = 0; k < n; ++k) {
        DeferredLight l = GPULightBuffer[k];
        float a = PointAttenuation(length(NearestOnLightRectangle(l, p) - p), l.m_attenuationOuter);
        sum += float4(l.m_colour.rgb * a, a);
    }
    return sum;
}

float SpotShadow(DeferredLight light, float3 p, uint shadows, float jitter)
{
    float4 s = mul(float4(p, 1.0), light.m_shadowTransform);
    if (s.w <= 0.0)
        return 1.0;
    s.xyz /= s.w;
    if (any(s.xy < 0.0) || any(s.xy > 1.0) || s.z > 1.0)
        return 1.0;
    uint w, h, levels;
    if (shadows == kVarianceMap) {
        VarianceMap.GetDimensions(0, w, h, levels);
        int2 t = clamp(int2(s.xy * float2(w, h) + jitter), int2(0, 0), int2(w, h) - 1);
        return EvsmVisibility(VarianceMap.Load(int3(t, 0)), LinearShadowDistance(s.z, BackProject), EvsmExponents);
    }
    ShadowMap.GetDimensions(0, w, h, levels);
    int2 t = clamp(int2(s.xy * float2(w, h) + jitter), int2(0, 0), int2(w, h) - 1);
    return ShadowMap.Load(int3(t, 0)) < s.z ? 0.0 : 1.0;
}

float PointShadow(float3 p, uint shadows)
{
    uint w, h, slices, levels;
    if (shadows == kVarianceMap)
        VariancePointMap.GetDimensions(0, w, h, slices, levels);
    else
        PointShadowMap.GetDimensions(0, w, h, slices, levels);
    [unroll] for (uint face = 0; face < 6; ++face) {
        float4 c = mul(float4(p, 1.0), CubeFaceMatrices[face]);
        if (c.w <= 0.0)
            continue;
        float2 xy = c.xy / c.w;
        if (any(abs(xy) > 1.0))
            continue;
        int2 t = clamp(int2((xy * float2(0.5, -0.5) + 0.5) * float2(w, h)), int2(0, 0), int2(w, h) - 1);
        int4 at = int4(t, min(face, max(slices, 1u) - 1), 0);
        if (shadows == kVarianceMap)
            return EvsmVisibility(VariancePointMap.Load(at), saturate(c.w * 0.98 / max(PointNearFar.y, 1e-6)),
                                  EvsmExponents);
        float stored = PointShadowMap.Load(at);
        if (stored >= 1.0)
            return 1.0;
        return CubeFaceDistance(stored, PointNearFar) < c.w * 0.98 ? 0.0 : 1.0;
    }
    return 1.0;
}

float3 ProjectedColour(float3 p)
{
    float4 t = mul(float4(p, 1.0), TextureProjectionTransform);
    if (t.w <= 0.0)
        return float3(0, 0, 0);
    float3 c = ProjectLightTexture.SampleLevel(ProjectionSampler, t.xy / t.w, 0).rgb;
    return lerp(float3(1, 1, 1), c, saturate(TextureProjectionAmount));
}

uint Hash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

void AccumulateCell(uint3 group, uint3 thread, uint kind, uint shadows, bool projected)
{
    uint entries, stride;
    ActiveCells.GetDimensions(entries, stride);
    if (group.x >= entries)
        return;
    uint3 c = UnpackCell(ActiveCells[group.x].Value);
    int2 pixel = int2(c.xy * 8 + thread.xy);
    if (any(pixel >= int2(LayerSize)))
        return;
    float surface = SurfaceViewDepth(pixel);
    uint n = max(NumDepthSlices, 1u);
    float thickness = 8.0 * MaxDepth / float(n);
    float t0 = float(8 * c.z) / float(n) * MaxDepth;
    if (t0 >= surface)
        return;
    DeferredLight light = CurrentDeferredLight;
    float3 ray = PixelRay(float2(pixel) + 0.5);
    float a0 = Gathered(light, kind, PointAtViewDepth(ray, t0)).a;
    float a1 = Gathered(light, kind, PointAtViewDepth(ray, t0 + thickness)).a;
    uint steps = max(2u, (uint)(max(4.0, 30.0 * max(a0, a1)) * SampleDensity));
    steps = min(steps, 256u);
    float step = thickness / float(steps);
    uint seed = uint(pixel.x) * 1973u + uint(pixel.y) * 9277u + c.z * 26699u;
    float3 sum = float3(0, 0, 0);
    for (uint i = 0; i <= steps; ++i) {
        float t = t0 + step * float(i);
        float3 p = PointAtViewDepth(ray, t);
        float4 a = Gathered(light, kind, p);
        if (a.a <= 0.0)
            continue;
        float visible = saturate((surface - t) / max(step, 1e-6));
        float smoke = Smokiness.SampleLevel(ClampSampler,
                                            float3(float2(pixel) + 0.5, 8.0 * c.z + 8.0 * i / steps) * SmokeUVScale, 0);
        float3 value = a.rgb * (visible * smoke);
        if (shadows != kUnshadowed) {
            float jitter = (float(Hash(seed + i)) / 2147483648.0 * 2.0 - 1.0) * ShadowNoise * 10.0;
            value *= kind == kPoint ? PointShadow(p, shadows) : SpotShadow(light, p, shadows, jitter);
        }
        if (projected)
            value *= ProjectedColour(p);
        sum += value;
    }
    float3 light3 = sum * (8.0 / float(steps + 1)) * light.m_scatterAmount;
    if (all(light3 <= 0.0))
        return;
    // Bounded so that one addition never wraps a word on its own.
    uint3 fixedPoint = uint3(min(light3, kMaxAddition) * kFixedPointScale + 0.5);
    uint index = uint(pixel.y) * TargetWidth + uint(pixel.x);
    uint count, accumStride;
    AccumOut.GetDimensions(count, accumStride);
    if (index >= count)
        return;
    uint previous;
    InterlockedAdd(AccumOut[index].Value.x, fixedPoint.x, previous);
    InterlockedAdd(AccumOut[index].Value.y, fixedPoint.y, previous);
    InterlockedAdd(AccumOut[index].Value.z, fixedPoint.z, previous);
}

#define ACCUMULATE(name, kind, shadows, projected)                                                              \
    [numthreads(8, 8, 1)] void name(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)                \
    {                                                                                                          \
        AccumulateCell(group, thread, kind, shadows, projected);                                               \
    }

ACCUMULATE(AccumulatePointCS, kPoint, kUnshadowed, false)
ACCUMULATE(AccumulateSpotCS, kSpot, kUnshadowed, false)
ACCUMULATE(AccumulateSpotProjectedCS, kSpot, kUnshadowed, true)
ACCUMULATE(AccumulateAreaCS, kArea, kUnshadowed, false)
ACCUMULATE(AccumulateAreaProjectedCS, kArea, kUnshadowed, true)
ACCUMULATE(AccumulateSpotShadowCS, kSpot, kShadowMap, false)
ACCUMULATE(AccumulateSpotShadowProjectedCS, kSpot, kShadowMap, true)
ACCUMULATE(AccumulateSpotVarianceCS, kSpot, kVarianceMap, false)
ACCUMULATE(AccumulateSpotVarianceProjectedCS, kSpot, kVarianceMap, true)
ACCUMULATE(AccumulatePointShadowCS, kPoint, kShadowMap, false)
ACCUMULATE(AccumulatePointVarianceCS, kPoint, kVarianceMap, false)
ACCUMULATE(AccumulateLightListCS, kLightList, kUnshadowed, false)

// ---- composition

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 AccumulatePassPS(float4 position : SV_Position) : SV_Target
{
    uint count, stride;
    Accum.GetDimensions(count, stride);
    uint index = uint(position.y) * TargetWidth + uint(position.x);
    if (index >= count)
        return float4(0, 0, 0, 0);
    return float4(float3(Accum[index].Value.xyz) * kFixedPointInverse, 0.0);
}

float4 CompositePS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    uint w, h, levels;
    AccumulationTexture.GetDimensions(0, w, h, levels);
    float depth = SceneDepth(pixel);
    float3 sum = AccumulationTexture.Load(int3(pixel, 0)).rgb;
    float weights = 1.0;
    int2 around[4] = {int2(1, 0), int2(-1, 0), int2(0, 1), int2(0, -1)};
    [unroll] for (int k = 0; k < 4; ++k) {
        int2 q = clamp(pixel + around[k], int2(0, 0), int2(w, h) - 1);
        float weight = 0.25 * (1.0 - saturate(abs(SceneDepth(q) - depth) * 10000.0));
        sum += AccumulationTexture.Load(int3(q, 0)).rgb * weight;
        weights += weight;
    }
    float3 c = sum / weights * UniformAmount;
    if (!LinearSpaceLighting)
        c = pow(max(c, 0.0), 1.0 / 2.2);
    return float4(c, 1.0);
}

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };
BlendState AddColour
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    RenderTargetWriteMask[0] = 7;
};
BlendState SubtractColour
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = REV_SUBTRACT;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    RenderTargetWriteMask[0] = 7;
};

#define COMPUTE_TECHNIQUE(name, shader) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, shader())); } }
COMPUTE_TECHNIQUE(GenerateSmokiness, GenerateSmokinessCS)
COMPUTE_TECHNIQUE(CullPointLight, CullPointLightCS)
COMPUTE_TECHNIQUE(CullSpotLight, CullSpotLightCS)
COMPUTE_TECHNIQUE(CullAreaLight, CullAreaLightCS)
COMPUTE_TECHNIQUE(AccumulatePointLight, AccumulatePointCS)
COMPUTE_TECHNIQUE(AccumulateSpotLight, AccumulateSpotCS)
COMPUTE_TECHNIQUE(AccumulateSpotLightProjectTexture, AccumulateSpotProjectedCS)
COMPUTE_TECHNIQUE(AccumulateAreaLight, AccumulateAreaCS)
COMPUTE_TECHNIQUE(AccumulateAreaLightProjectedTexture, AccumulateAreaProjectedCS)
COMPUTE_TECHNIQUE(AccumulateSpotLightShadow, AccumulateSpotShadowCS)
COMPUTE_TECHNIQUE(AccumulateSpotLightShadowProjectTexture, AccumulateSpotShadowProjectedCS)
COMPUTE_TECHNIQUE(AccumulateSpotLightVarianceShadow, AccumulateSpotVarianceCS)
COMPUTE_TECHNIQUE(AccumulateSpotLightVarianceShadowProjectTexture, AccumulateSpotVarianceProjectedCS)
COMPUTE_TECHNIQUE(AccumulatePointLightShadow, AccumulatePointShadowCS)
COMPUTE_TECHNIQUE(AccumulatePointLightVarianceShadow, AccumulatePointVarianceCS)
COMPUTE_TECHNIQUE(CullLightList, CullLightListCS)
COMPUTE_TECHNIQUE(AccumulateLightList, AccumulateLightListCS)

technique11 AccumulatePass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, AccumulatePassPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(AddColour, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 CompositeToScreen
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CompositePS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(AddColour, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 CompositeToScreenSubtractive
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CompositePS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(SubtractColour, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
