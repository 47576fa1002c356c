// Voxel cone tracing: the voxel trees built from a voxelised scene, and the
// passes that march cones through them for the deferred samples of a layer.
//
// Grid space spans [0, 1]^3 over the voxelised box; voxel (i, j, k) of an
// r^3 level covers [i, i + 1) / r on x and so on. The voxelisation writes two
// words per voxel: the colour (red, green, blue bytes) and the normal
// ((n x 0.5 + 0.5) x 255 per byte) with the coverage in the top byte; an
// empty voxel holds 0 in both.
//
// Trees are built level by level: level 0 from the voxel words, each
// further level from the one below (bound as VOXELTREELEVEL) into
// RWVOXELTREELEVEL, one thread per voxel of the level.
//   occlusion tree: level 0 holds n^2 x c per axis (n the voxel's normal, c
//     its coverage ramp saturate(2 (coverage - 0.1))): how much the voxel
//     blocks a ray along x, y and z. A further level keeps, per axis a, the
//     larger of the two voxels behind each other along a, averaged across
//     the other two axes with a 3 x 3 tent (1/4 centre, 1/8 edges, 1/16
//     corners) about the first voxel of the pair.
//   colour tree i (direction -X, +X, -Y, +Y, -Z, +Z): level 0 holds the
//     voxel's colour times w and w, with w = saturate(4 n . direction)
//     when the voxel is covered. A further level composites the pair along
//     the tree's axis, the one nearer the direction's side in front
//     (colour = lerp(back, front, front alpha), alpha the larger), then
//     tent-averages across with the colour premultiplied by alpha and
//     scaled by DISTANCEBOOST.
//
// Cones march front to back: at distance t the footprint is D = clamp(k t,
// MINVOXELDIAMETER, MAXVOXELDIAMETER), read at level log2(D /
// MINVOXELDIAMETER), and the next step lies D (1 + j L D) further (j a
// per-pixel hash in [0, 1)); every sample fades with 1 - (t' / MAXRAYDISTANCE)^2.
//   occlusion: six cones around the normal (k = CONERADIUS, 20 steps), each
//     accumulating o += saturate(tree . d^2) f (1 - o) and passing (1 - o)
//     of the sky (the environment cube's smallest level, white without
//     one); the mean of the six, times BRIGHTNESS, is added as light,
//     tinted by the albedo by MATERIALCOLOURBLENDAMOUNT.
//   diffuse bounce: per axis direction, the ten cone vectors of the normal's
//     frame that point along it (w > 0.05) march 12 steps through that
//     direction's colour tree with k = saturate((2 - w) 0.6); their colours,
//     weighted by min(4 w, 1), times 0.1 x BRIGHTNESS x DIFFUSEBRIGHTNESS x
//     albedo x (1 - metallicness), are added as light.

#include "DeferredTileWork.fxh"

// ---- the voxel words and the trees
Texture3D<uint> RenderedVoxels : RENDEREDVOXELBUFFER;
Texture3D<uint> RenderedVoxelColours : RENDEREDVOXELCOLOURBUFFER;
// The level below is read through its own writable view: the level being
// written belongs to the same texture, which a read view could not share.
RWTexture3D<float4> VoxelTreeLevel : RWVOXELTREELEVELBELOW;
RWTexture3D<float4> VoxelTreeLevelOut : RWVOXELTREELEVEL;
Texture3D<float4> VoxelTree : VOXELTREETEXTURE;
uint AxisSize : AXISSIZE;
uint AxisIndex : AXISINDEX;
float3 AxisVector : AXISVECTOR;
uint TargetLevelSize : TARGETLEVELSIZE;
float DistanceBoost : DISTANCEBOOST = 1.0;

// ---- tracing
float MinVoxelDiameter : MINVOXELDIAMETER = 0.001953125;
float MaxVoxelDiameter : MAXVOXELDIAMETER = 0.03125;
uint GridResolution : GRIDRESOLUTION = 256;
float4x4 WorldToGrid : WORLDTOGRIDTRANSFORM;
float4x4 GridToWorld : GRIDTOWORLDTRANSFORM;
float3 GridSpaceCameraPosition : GRIDSPACECAMERAPOSITION;
float ConeRadius : CONERADIUS = 0.4;
float RayStartOffset : RAYSTARTOFFSET = 4.0;
float MaxRayDistance : MAXRAYDISTANCE = 1.0;
float InvMaxRayDistance : INVMAXRAYDISTANCE = 1.0;
float Brightness : BRIGHTNESS = 1.0;
float DiffuseBrightness : DIFFUSEBRIGHTNESS = 1.0;
float EnvmapBrightness : ENVMAPBRIGHTNESS = 1.0;
float MaterialColourBlendAmount : MATERIALCOLOURBLENDAMOUNT = 1.0;
float4 ConeVectors[10] : CONEVECTORS;
uint RenderTargetWidth : RENDERTARGETWIDTH;
TextureCube CubeEnvmap : CUBEENVMAP;
uint CubeEnvmapPresent : CUBEENVMAPPRESENT = 0;

// ---- the debug view
float4x4 ViewProjection : VIEWPROJECTION;
int DebugMipLevel : DEBUGMIPLEVEL = 0;

SamplerState VoxelConeSampler {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = BORDER;
    AddressV = BORDER;
    AddressW = BORDER;
    BorderColor = float4(0, 0, 0, 0);
};
SamplerState VoxelConeCubeSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

// ---------------------------------------------------------------- trees

// A voxel word, 0 outside the volume.
uint VoxelWord(Texture3D<uint> volume, int3 p)
{
    uint w, h, d;
    volume.GetDimensions(w, h, d);
    if (any(p < 0) || any(p >= int3(w, h, d)))
        return 0;
    return volume.Load(int4(p, 0));
}

float3 VoxelNormal(uint word)
{
    float3 n = float3(word & 255, (word >> 8) & 255, (word >> 16) & 255) / 127.5 - 1.0;
    float l = length(n);
    return l > 1e-6 ? n / l : float3(0, 0, 0);
}

// The 3 x 3 x 3 voxels of the level below about q (0 outside it), index
// (x + 1) + 3 (y + 1) + 9 (z + 1): every voxel a further level reads.
struct Neighbourhood {
    float4 v[27];
};

Neighbourhood LevelBelowAbout(int3 q)
{
    Neighbourhood n;
    uint w, h, d;
    VoxelTreeLevel.GetDimensions(w, h, d);
    for (int i = 0; i < 27; ++i) {
        int3 p = q + int3(i % 3, (i / 3) % 3, i / 9) - 1;
        n.v[i] = any(p < 0) || any(p >= int3(w, h, d)) ? float4(0, 0, 0, 0) : VoxelTreeLevel[uint3(p)];
    }
    return n;
}

int NeighbourIndex(int3 o) { return (o.x + 1) + 3 * (o.y + 1) + 9 * (o.z + 1); }

// Tree passes run flat groups of 64 voxels in x-fastest order over the
// level: group (x, y) starts at voxel 64 (y TREEGROUPSPERROW + x). Groups
// of 4 x 4 x 4 half-fill the software rasteriser's vectors.
#define TREEGROUPSPERROW 32768

bool TreeVoxel(uint3 group, uint gi, out uint3 id)
{
    uint w, h, d;
    VoxelTreeLevelOut.GetDimensions(w, h, d);
    uint i = (group.y * TREEGROUPSPERROW + group.x) * 64 + gi;
    id = uint3(i % w, (i / w) % h, i / (w * h));
    return i < w * h * d;
}

static const float TentWeights[3] = {0.125, 0.25, 0.125};

int3 AxisStep(uint axis) { return int3(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0); }

[numthreads(64, 1, 1)]
void OcclusionLevel0RenderedCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint3 id;
    if (!TreeVoxel(group, gi, id))
        return;
    uint word = VoxelWord(RenderedVoxels, int3(id));
    if (word == 0) {
        VoxelTreeLevelOut[id] = float4(0, 0, 0, 0);
        return;
    }
    float3 n = VoxelNormal(word);
    float coverage = saturate(2.0 * (float(word >> 24) / 255.0 - 0.1));
    VoxelTreeLevelOut[id] = float4(n * n * coverage, 1.0);
}

[numthreads(64, 1, 1)]
void OcclusionMipCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint3 id;
    if (!TreeVoxel(group, gi, id))
        return;
    Neighbourhood n = LevelBelowAbout(int3(id) * 2);
    float3 value = float3(0, 0, 0);
    [unroll] for (uint a = 0; a < 3; ++a) {
        int3 ea = AxisStep(a), eu = AxisStep((a + 1) % 3), ev = AxisStep((a + 2) % 3);
        float sum = 0.0;
        for (int du = -1; du <= 1; ++du)
            for (int dv = -1; dv <= 1; ++dv) {
                int3 o = du * eu + dv * ev;
                sum += TentWeights[du + 1] * TentWeights[dv + 1] * 4.0 *
                       max(n.v[NeighbourIndex(o)][a], n.v[NeighbourIndex(o + ea)][a]);
            }
        value[a] = sum;
    }
    VoxelTreeLevelOut[id] = float4(value, 1.0);
}

[numthreads(64, 1, 1)]
void ColourLevel0RenderedCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint3 id;
    if (!TreeVoxel(group, gi, id))
        return;
    uint word = VoxelWord(RenderedVoxels, int3(id));
    float present = (word >> 24) > 0 ? 1.0 : 0.0;
    float weight = saturate(4.0 * dot(VoxelNormal(word), AxisVector)) * present;
    uint colour = VoxelWord(RenderedVoxelColours, int3(id));
    float3 c = float3(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255) / 255.0;
    VoxelTreeLevelOut[id] = float4(c * weight, weight);
}

[numthreads(64, 1, 1)]
void ColourMipCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint3 id;
    if (!TreeVoxel(group, gi, id))
        return;
    uint direction = min(AxisIndex, 5u), a = direction >> 1;
    bool positive = (direction & 1) != 0;
    int3 ea = AxisStep(a), eu = AxisStep((a + 1) % 3), ev = AxisStep((a + 2) % 3);
    Neighbourhood n = LevelBelowAbout(int3(id) * 2);
    float3 colour = float3(0, 0, 0);
    float alpha = 0.0;
    for (int du = -1; du <= 1; ++du)
        for (int dv = -1; dv <= 1; ++dv) {
            int3 o = du * eu + dv * ev;
            float4 front = n.v[NeighbourIndex(positive ? o : o + ea)], back = n.v[NeighbourIndex(positive ? o + ea : o)];
            float w = TentWeights[du + 1] * TentWeights[dv + 1] * 4.0;
            float a2 = max(front.a, back.a);
            colour += lerp(back.rgb, front.rgb, front.a) * a2 * w;
            alpha += a2 * w;
        }
    VoxelTreeLevelOut[id] = float4(colour * DistanceBoost, alpha);
}

// ---------------------------------------------------------------- trees from a point cache
//
// The colour trees' level 0 from a point cache's points (PBGIPoint: grid
// x | y << 16, grid z | material << 16 | object << 24 in 16-bit fixed
// point over the cache's box, 10:10:10 colour, 10:10:10 normal as
// n x 0.5 + 0.5) instead of a voxelisation. For each tree,
// "RenderVoxelTreeColourLevel0PointCache" (a thread a point) marks the
// voxel a point falls in (POINTTOVOXELTRANSFORM takes the cache's grid
// space to the tree's [0, 1]^3) with an interlocked maximum of (weight
// byte << 24) | (point index + 1): the point facing the tree's direction
// most wins the voxel. "GenerateVoxelTreeColourLevel0PointCache" then
// writes the winner's (colour x w, w): its light result (when the cache
// was lit) plus its colour, and w = ((1 -+ n_a) / 2)^2 for the tree's
// axis a and side.

struct ConeCachePoint { uint4 Value; };
struct ConeCacheLight { uint2 Value; };
StructuredBuffer<ConeCachePoint> CachePoints : POINTCACHEPOINTBUFFER;
StructuredBuffer<ConeCacheLight> CacheLights : POINTCACHELIGHTRESULTBUFFER;
ByteAddressBuffer CacheCount : POINTCACHECOUNTBUFFER;
uint CacheLightsPresent : POINTCACHELIGHTPRESENT = 0;
float4x4 PointToVoxel : POINTTOVOXELTRANSFORM;
RWTexture3D<uint> PointSplatOut : RWPOINTSPLATBUFFER;

uint CachePointTotal()
{
    uint n, stride;
    CachePoints.GetDimensions(n, stride);
    return min(CacheCount.Load(0), min(n, 0xFFFFFEu));
}

// How much point p faces the direction of tree AxisIndex.
float CachePointWeight(uint4 p)
{
    float3 n = float3(p.w & 1023u, (p.w >> 10) & 1023u, (p.w >> 20) & 1023u) * (2.0 / 1023.0) - 1.0;
    uint direction = min(AxisIndex, 5u);
    float side = (direction & 1) != 0 ? n[direction >> 1] : -n[direction >> 1];
    float w = (1.0 + side) * 0.5;
    return min(w * w, 1.0);
}

[numthreads(256, 1, 1)]
void SplatPointCacheCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= CachePointTotal())
        return;
    uint4 p = CachePoints[id.x].Value;
    float3 q = float3(p.x & 0xFFFFu, p.x >> 16, p.y & 0xFFFFu) / 65535.0 * 2.0 - 1.0;
    float3 g = mul(float4(q, 1.0), PointToVoxel).xyz;
    uint w, h, d;
    PointSplatOut.GetDimensions(w, h, d);
    int3 v = int3(floor(g * float3(w, h, d)));
    uint weight = uint(CachePointWeight(p) * 255.0 + 0.5);
    if (weight == 0 || any(v < 0) || any(v >= int3(w, h, d)))
        return;
    uint previous;
    InterlockedMax(PointSplatOut[v], (weight << 24) | (id.x + 1), previous);
}

[numthreads(64, 1, 1)]
void ColourLevel0PointCacheCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint3 id;
    if (!TreeVoxel(group, gi, id))
        return;
    uint index = VoxelWord(RenderedVoxels, int3(id)) & 0xFFFFFFu;
    if (index == 0 || index > CachePointTotal()) {
        VoxelTreeLevelOut[id] = float4(0, 0, 0, 0);
        return;
    }
    uint4 p = CachePoints[index - 1].Value;
    float3 c = float3(p.z & 1023u, (p.z >> 10) & 1023u, (p.z >> 20) & 1023u) / 1023.0;
    uint lights, stride;
    CacheLights.GetDimensions(lights, stride);
    if (CacheLightsPresent != 0 && index - 1 < lights) {
        uint2 l = CacheLights[index - 1].Value;
        c += float3(f16tof32(l.x & 0xFFFF), f16tof32(l.x >> 16), f16tof32(l.y & 0xFFFF));
    }
    float w = CachePointWeight(p);
    VoxelTreeLevelOut[id] = float4(max(c, 0.0) * w, w);
}

// ---------------------------------------------------------------- cone marching

float ConeJitter(uint n)
{
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    return float(n & 0x7FFFFFFFu) / 2147483648.0;
}

struct ConeFrame {
    float3 t, n, b;
};

ConeFrame FrameAround(float3 n)
{
    ConeFrame f;
    float3 u = abs(n.y) > 0.9 ? float3(0, 0, 1) : float3(0, 1, 0);
    f.n = n;
    f.t = normalize(cross(n, u));
    f.b = normalize(cross(n, f.t));
    return f;
}

float3 InFrame(ConeFrame f, float3 v) { return v.x * f.t + v.y * f.n + v.z * f.b; }

float4 TreeSample(float3 x, float diameter)
{
    float level = log2(max(diameter / MinVoxelDiameter, 1.0));
    return VoxelTree.SampleLevel(VoxelConeSampler, x, level);
}

float Falloff(float t) { float s = saturate(t * InvMaxRayDistance); return 1.0 - s * s; }

float StepLength(float k, float t, float jitter, out float diameter)
{
    diameter = clamp(k * t, MinVoxelDiameter, MaxVoxelDiameter);
    float level = log2(max(diameter / MinVoxelDiameter, 1.0));
    return diameter * (1.0 + jitter * level * diameter);
}

// How much of the cone is blocked, 0..1.
float OcclusionCone(float3 start, float3 d, float k, uint seed)
{
    float o = 0.0;
    float t = k * RayStartOffset * MinVoxelDiameter;
    float3 d2 = d * d;
    for (uint step = 0; step < 20; ++step) {
        float diameter;
        float next = t + StepLength(k, t, ConeJitter(seed + step), diameter);
        float s = saturate(dot(TreeSample(start + d * t, diameter).xyz, d2));
        o += s * Falloff(next) * (1.0 - o);
        t = next;
    }
    return o;
}

// The composited light along the cone (rgb) and its coverage (a).
float4 ColourCone(float3 start, float3 d, float k, uint steps, uint seed)
{
    float4 sum = float4(0, 0, 0, 0);
    float t = k * RayStartOffset * MinVoxelDiameter;
    for (uint step = 0; step < steps; ++step) {
        float diameter;
        float next = t + StepLength(k, t, ConeJitter(seed + step), diameter);
        float4 s = TreeSample(start + d * t, diameter);
        float f = Falloff(next);
        sum.rgb += s.rgb * f * (1.0 - sum.a);
        sum.a += s.a * f * (1.0 - sum.a);
        t = next;
    }
    return sum;
}

float3 SkyLight(float3 gridDirection)
{
    if (CubeEnvmapPresent == 0)
        return float3(1, 1, 1) * EnvmapBrightness;
    float3 world = normalize(mul(float4(gridDirection, 0.0), GridToWorld).xyz);
    return CubeEnvmap.SampleLevel(VoxelConeCubeSampler, world, 9.0).rgb * EnvmapBrightness;
}

// A world-space normal in grid space: the inverse transpose, i.e. the
// grid-to-world matrix's upper 3 x 3 applied from the other side.
float3 GridNormal(float3 world)
{
    float3 g = mul((float3x3)GridToWorld, world);
    float l = length(g);
    return l > 1e-8 ? g / l : float3(0, 1, 0);
}

// A sample's point and normal in grid space; false when it takes no cone
// light (no surface, material not lit, object not selected).
bool ConeSample(uint slot, uint2 pixel, uint k, out DecodedSurface d, out float3 p, out float3 n)
{
    d = DecodeSurface(WorkSurfaces[slot].Value, pixel);
    p = float3(0, 0, 0);
    n = float3(0, 1, 0);
    if (!(d.depth < 1.0))
        return false;
    if ((LoadMaterial(d.material).m_flag & MATERIAL_FLAG_LIT) == 0)
        return false;
    if (!WorkObjectSelected(WorkObjectIndex(pixel, k)))
        return false;
    p = mul(float4(d.s.position, 1.0), WorldToGrid).xyz;
    n = GridNormal(d.s.normal);
    return true;
}

static const float2 OcclusionConeOffsets[5] = {
    float2(0.0, 0.866), float2(0.823639, 0.267617), float2(0.59, -0.7006), float2(-0.509, -0.7006),
    float2(-0.823639, 0.267617),
};

// The record of a tile group and the pixel of a thread; false past the records.
bool ConeTilePixel(uint3 group, uint gi, out uint record, out uint2 pixel)
{
    record = group.x;
    pixel = uint2(0, 0);
    if (record >= WorkRecordCount())
        return false;
    pixel = WorkTileOrigin(record) + uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    return true;
}

[numthreads(8, 8, 1)]
void TraceOcclusionRaysCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record;
    uint2 pixel;
    if (!ConeTilePixel(group, gi, record, pixel))
        return;
    uint2 slots = WorkPixelSlots(record, gi);
    uint seed = (pixel.y * RenderTargetWidth + pixel.x) << 5;
    for (uint k = 0; k < slots.y; ++k) {
        DecodedSurface d;
        float3 p, n;
        if (!ConeSample(slots.x + k, pixel, k, d, p, n))
            continue;
        ConeFrame f = FrameAround(n);
        float3 start = p + 0.01 * n;
        float k0 = ConeRadius;
        float3 light = SkyLight(n) * (1.0 - OcclusionCone(start, n, k0, seed));
        for (uint c = 0; c < 5; ++c) {
            float3 dir = normalize(0.5 * n + OcclusionConeOffsets[c].x * f.t + OcclusionConeOffsets[c].y * f.b);
            light += SkyLight(dir) * (1.0 - OcclusionCone(start, dir, k0, seed + 20 * (c + 1)));
        }
        light *= Brightness / 6.0;
        light = lerp(light, light * d.s.albedo, MaterialColourBlendAmount);
        WorkAddLighting(slots.x + k, light);
    }
}

// The diffuse bounce of a grid-space point along AxisVector's colour tree:
// the cones of the normal's frame that point along the axis.
float3 DiffuseBounce(float3 p, float3 n, uint seed)
{
    ConeFrame f = FrameAround(n);
    float3 start = p + 0.005 * n;
    // The cones along the axis first, then a loop over them alone: a
    // skipped cone inside the loop would still be marched (masked) by
    // lanes that run in step, so it never enters it.
    uint along = 0;
    for (uint c = 0; c < 10; ++c)
        if (max(dot(AxisVector, normalize(InFrame(f, ConeVectors[c].xyz))), 0.0) > 0.05)
            along |= 1u << c;
    float3 sum = float3(0, 0, 0);
    [loop] while (along != 0) {
        uint c = firstbitlow(along);
        along &= along - 1;
        float3 dir = normalize(InFrame(f, ConeVectors[c].xyz));
        float w = max(dot(AxisVector, dir), 0.0);
        sum += ColourCone(start, dir, saturate((2.0 - w) * 0.6), 12, seed + 12 * c).rgb * min(4.0 * w, 1.0);
    }
    return sum * 0.1 * Brightness * DiffuseBrightness;
}

[numthreads(8, 8, 1)]
void TraceDiffuseRayCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record;
    uint2 pixel;
    if (!ConeTilePixel(group, gi, record, pixel))
        return;
    uint2 slots = WorkPixelSlots(record, gi);
    uint seed = (pixel.y * RenderTargetWidth + pixel.x) << 5;
    for (uint k = 0; k < slots.y; ++k) {
        DecodedSurface d;
        float3 p, n;
        if (!ConeSample(slots.x + k, pixel, k, d, p, n))
            continue;
        float3 light = DiffuseBounce(p, n, seed) * d.s.albedo *
                       (1.0 - LoadMaterial(d.material).m_metallicness * d.s.metallicness);
        WorkAddLighting(slots.x + k, light);
    }
}

// ---------------------------------------------------------------- glossy reflections
//
// "PreprocessGlossyRays" (a group per tile record, a thread per pixel)
// queues every sample of a reflecting material (REFLECTIONS flag) whose
// reflectivity spec x (m + (1 - m) F) is above 0.0001, by the octant of
// its reflection ray (bit 0: x < 0, bit 1: y < 0, bit 2: z < 0): entry
// o x MAXRAYSPERAXIS + the octant's count so far, holding the record in
// bits 0-21 and the pixel in the tile plus 64 x the sample in bits 22-31.
// Entries past an octant's room are dropped. "EvaluateGlossyRays" (64
// threads, one queued sample each, octant WORKLOADOFFSET / MAXRAYSPERAXIS)
// marches the reflection cone 90 steps through the three trees facing the
// ray (VOXELTREETEXTURE0..2, one per axis, read where the ray's squared
// component is above 0.05, weighted by min(3 r_a^2, 1)); what the voxels
// leave through takes the environment cube (none: black).

struct GlossyRayWord { uint Value; };
struct AxisCounterWord { uint Value; };
RWStructuredBuffer<GlossyRayWord> GlossyRaysOut : RWWORKLOADBUFFER;
StructuredBuffer<GlossyRayWord> GlossyRays : WORKLOADBUFFER;
RWStructuredBuffer<AxisCounterWord> AxisCountersOut : RWAXISCOUNTERSBUFFER;
StructuredBuffer<AxisCounterWord> AxisCounters : AXISCOUNTERSBUFFER;
uint MaxRaysPerAxis : MAXRAYSPERAXIS;
uint WorkloadOffset : WORKLOADOFFSET;
float ReflectionBrightness : REFLECTIONBRIGHTNESS = 1.0;
Texture3D<float4> VoxelTree0 : VOXELTREETEXTURE0;
Texture3D<float4> VoxelTree1 : VOXELTREETEXTURE1;
Texture3D<float4> VoxelTree2 : VOXELTREETEXTURE2;

struct GlossySurface {
    float3 p, n, r;
    float reflectivity;
    float fresnel;
    float metal;
};

// The reflection of a decoded sample in grid space; false when the sample
// reflects nothing.
bool GlossyRay(DecodedSurface d, out GlossySurface g)
{
    MaterialProperties m = LoadMaterial(d.material);
    g.p = mul(float4(d.s.position, 1.0), WorldToGrid).xyz;
    g.n = GridNormal(d.s.normal);
    float3 v = g.p - GridSpaceCameraPosition;
    float lv = length(v);
    v = lv > 1e-8 ? v / lv : float3(0, 0, 1);
    // The normal faces the viewer.
    if (dot(g.n, v) > 0.0)
        g.n = -g.n;
    g.r = reflect(v, g.n);
    g.metal = d.s.metallicness * m.m_metallicness;
    float facing = 1.0 - saturate(dot(g.n, -v));
    g.fresnel = facing * facing * facing * facing * (1.0 - m.m_specularity) + m.m_specularity;
    g.reflectivity = d.s.specularity * (g.metal + (1.0 - g.metal) * g.fresnel);
    return d.depth < 1.0 && (m.m_flag & MATERIAL_FLAG_REFLECTIONS) != 0 && g.reflectivity > 0.0001;
}

uint GlossyOctant(float3 r) { return (r.x < 0.0 ? 1u : 0u) | (r.y < 0.0 ? 2u : 0u) | (r.z < 0.0 ? 4u : 0u); }

[numthreads(8, 8, 1)]
void PreprocessGlossyRaysCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record;
    uint2 pixel;
    if (!ConeTilePixel(group, gi, record, pixel))
        return;
    uint2 slots = WorkPixelSlots(record, gi);
    uint rooms, stride;
    GlossyRaysOut.GetDimensions(rooms, stride);
    uint room = min(MaxRaysPerAxis, rooms / 8);
    // Sixteen samples of a pixel fit the entry.
    for (uint k = 0; k < min(slots.y, 16u); ++k) {
        GlossySurface g;
        if (!GlossyRay(DecodeSurface(WorkSurfaces[slots.x + k].Value, pixel), g))
            continue;
        uint o = GlossyOctant(g.r), previous;
        InterlockedAdd(AxisCountersOut[o].Value, 1u, previous);
        if (previous < room)
            GlossyRaysOut[o * room + previous].Value = (record & 0x3FFFFFu) | ((gi + 64 * k) << 22);
    }
}

float4 GlossyTreeSample(uint axis, float3 x, float level)
{
    if (axis == 0)
        return VoxelTree0.SampleLevel(VoxelConeSampler, x, level);
    if (axis == 1)
        return VoxelTree1.SampleLevel(VoxelConeSampler, x, level);
    return VoxelTree2.SampleLevel(VoxelConeSampler, x, level);
}

// The light the reflection cone gathers (rgb) and its coverage (a).
float4 GlossyCone(float3 start, float3 r, float k, uint seed)
{
    float3 r2 = r * r;
    float3 weight = min(3.0 * r2, 1.0);
    float4 sum = float4(0, 0, 0, 0);
    float t = k * RayStartOffset * 2.0 * MinVoxelDiameter;
    for (uint step = 0; step < 90; ++step) {
        float diameter;
        float next = t + StepLength(k, t, ConeJitter(seed + step), diameter);
        float level = log2(max(diameter / MinVoxelDiameter, 1.0));
        float3 x = start + r * t;
        float4 s = float4(0, 0, 0, 0);
        [unroll] for (uint a = 0; a < 3; ++a)
            if (r2[a] > 0.05)
                s += GlossyTreeSample(a, x, level) * weight[a];
        float f = Falloff(next);
        sum.rgb += s.rgb * f * (1.0 - sum.a);
        sum.a += s.a * f * (1.0 - sum.a);
        t = next;
    }
    return sum;
}

[numthreads(64, 1, 1)]
void EvaluateGlossyRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint rooms, stride;
    GlossyRays.GetDimensions(rooms, stride);
    uint room = min(MaxRaysPerAxis, rooms / 8);
    uint octant = MaxRaysPerAxis > 0 ? min(WorkloadOffset / MaxRaysPerAxis, 7u) : 0u;
    uint queued, cstride;
    AxisCounters.GetDimensions(queued, cstride);
    if (queued < 8 || id.x >= min(AxisCounters[octant].Value, room))
        return;
    uint entry = GlossyRays[octant * room + id.x].Value;
    uint record = entry & 0x3FFFFFu, local = entry >> 22, gi = local & 63u, k = local >> 6;
    if (record >= WorkRecordCount())
        return;
    uint2 slots = WorkPixelSlots(record, gi);
    if (k >= slots.y)
        return;
    uint2 pixel = WorkTileOrigin(record) + uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    DecodedSurface d = DecodeSurface(WorkSurfaces[slots.x + k].Value, pixel);
    GlossySurface g;
    if (!GlossyRay(d, g))
        return;
    MaterialProperties m = LoadMaterial(d.material);
    float rough = m.m_roughness * d.s.roughness;
    float cone = clamp(0.9 * rough + 0.1, 0.1, 1.0) * ConeRadius;
    float4 gathered = GlossyCone(g.p + 0.005 * g.n, g.r, cone, (pixel.y * RenderTargetWidth + pixel.x) << 5);
    float3 light = gathered.rgb;
    if (CubeEnvmapPresent != 0) {
        float3 world = normalize(mul(float4(g.r, 0.0), GridToWorld).xyz);
        light += (1.0 - saturate(gathered.a)) * CubeEnvmap.SampleLevel(VoxelConeCubeSampler, world, 9.0 * rough).rgb *
                 EnvmapBrightness;
    }
    float3 tint = m.m_specularColour.rgb * d.s.specularity * lerp(float3(g.fresnel, g.fresnel, g.fresnel), d.s.albedo, g.metal);
    WorkAddLighting(slots.x + k, light * Brightness * ReflectionBrightness * tint);
}

// ---------------------------------------------------------------- buffers of samples
//
// "TraceDiffuseRayBuffer" lights a buffer of points instead of a layer's
// samples: DeferredGBufferSample records (world position, material index,
// world normal, object index, albedo and specular values as half floats),
// or, with USEPBGIBUFFER, PBGIPoint records (position as half floats,
// albedo as bytes, octahedral normal). One thread a point; every axis pass
// keeps 0.95 of the light so far plus its own, and the fourth half of the
// entry as it was.

struct ConeBufferPoint { uint4 a; uint4 b; uint4 c; };
struct ConeBufferPBGIPoint { uint4 Value; };
StructuredBuffer<ConeBufferPoint> ConeBufferPoints : DEFERREDGBUFFER;
StructuredBuffer<ConeBufferPBGIPoint> ConeBufferPBGIPoints : DEFERREDPBGIGBUFFER;
ByteAddressBuffer ConeBufferCount : POINTCOUNTBUFFER;
uint UsePBGIBuffer : USEPBGIBUFFER;

float4 ConeHalf4(uint2 v)
{
    return float4(f16tof32(v.x & 0xFFFF), f16tof32(v.x >> 16), f16tof32(v.y & 0xFFFF), f16tof32(v.y >> 16));
}

// Point i of the buffer in the world: false past the count or for a point
// of a material that is not lit.
bool ConeBufferSurface(uint i, out float3 position, out float3 normal, out float3 albedo, out float metallicness)
{
    uint points, stride, slots;
    if (UsePBGIBuffer != 0)
        ConeBufferPBGIPoints.GetDimensions(points, stride);
    else
        ConeBufferPoints.GetDimensions(points, stride);
    WorkLighting.GetDimensions(slots, stride);
    position = float3(0, 0, 0);
    normal = float3(0, 1, 0);
    albedo = float3(0, 0, 0);
    metallicness = 0.0;
    if (i >= min(ConeBufferCount.Load(0), min(points, slots)))
        return false;
    if (UsePBGIBuffer != 0) {
        uint4 p = ConeBufferPBGIPoints[i].Value;
        position = ConeHalf4(p.xy).xyz;
        albedo = UnpackUnorm4(p.z).rgb;
        normal = UnpackNormal(p.w);
        return true;
    }
    ConeBufferPoint p = ConeBufferPoints[i];
    MaterialProperties m = LoadMaterial(p.a.w);
    if ((m.m_flag & MATERIAL_FLAG_LIT) == 0)
        return false;
    position = asfloat(p.a.xyz);
    float l = length(asfloat(p.b.xyz));
    normal = l > 1e-8 ? asfloat(p.b.xyz) / l : float3(0, 1, 0);
    albedo = ConeHalf4(p.c.xy).rgb;
    metallicness = m.m_metallicness * ConeHalf4(p.c.zw).g;
    return true;
}

[numthreads(256, 1, 1)]
void TraceDiffuseRayBufferCS(uint3 id : SV_DispatchThreadID)
{
    float3 position, normal, albedo;
    float metallicness;
    if (!ConeBufferSurface(id.x, position, normal, albedo, metallicness))
        return;
    float3 p = mul(float4(position, 1.0), WorldToGrid).xyz;
    float3 light = DiffuseBounce(p, GridNormal(normal), id.x) * albedo * (1.0 - metallicness);
    uint2 v = WorkLighting[id.x].Value;
    uint2 packed = PackLighting(0.95 * (UnpackLighting(v) + max(light, 0.0)));
    WorkLighting[id.x].Value = uint2(packed.x, (packed.y & 0xFFFFu) | (v.y & 0xFFFF0000u));
}

// ---------------------------------------------------------------- the debug view

static const float3 DebugCubeCorners[36] = {
    float3(0, 0, 0), float3(0, 1, 0), float3(1, 1, 0), float3(0, 0, 0), float3(1, 1, 0), float3(1, 0, 0),
    float3(1, 0, 1), float3(1, 1, 1), float3(0, 1, 1), float3(1, 0, 1), float3(0, 1, 1), float3(0, 0, 1),
    float3(0, 0, 1), float3(0, 1, 1), float3(0, 1, 0), float3(0, 0, 1), float3(0, 1, 0), float3(0, 0, 0),
    float3(1, 0, 0), float3(1, 1, 0), float3(1, 1, 1), float3(1, 0, 0), float3(1, 1, 1), float3(1, 0, 1),
    float3(0, 1, 0), float3(0, 1, 1), float3(1, 1, 1), float3(0, 1, 0), float3(1, 1, 1), float3(1, 1, 0),
    float3(0, 0, 1), float3(0, 0, 0), float3(1, 0, 0), float3(0, 0, 1), float3(1, 0, 0), float3(1, 0, 1),
};

struct DebugVoxelVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

DebugVoxelVertex VisualiseOctreeVS(uint vertex : SV_VertexID)
{
    DebugVoxelVertex o;
    uint level = uint(clamp(DebugMipLevel, 0, 31));
    uint n = max(GridResolution >> level, 1u);
    uint voxel = vertex / 36;
    uint3 v = uint3(voxel % n, (voxel / n) % n, voxel / (n * n));
    float4 value = VoxelTree.Load(int4(min(v, uint3(n - 1, n - 1, n - 1)), int(level)));
    float3 grid = (float3(v) + DebugCubeCorners[vertex % 36]) / float(n);
    float4 clip = mul(float4(mul(float4(grid, 1.0), GridToWorld).xyz, 1.0), ViewProjection);
    clip.z -= 0.0001 * clip.w;
    // Empty voxels leave the screen.
    o.position = value.a > 0.001 ? clip : float4(0, 0, -2, 1);
    o.colour = float4(value.rgb, 1.0);
    return o;
}

float4 VisualiseOctreePS(DebugVoxelVertex i) : SV_Target { return i.colour; }

RasterizerState VoxelConeCullBack { CullMode = BACK; };
DepthStencilState VoxelConeDepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
BlendState VoxelConeNoBlend { BlendEnable[0] = FALSE; };

technique11 GenerateVoxelTreeOcclusionLevel0Rendered { pass P0 { SetComputeShader(CompileShader(cs_5_0, OcclusionLevel0RenderedCS())); } }
technique11 GenerateVoxelTreeOcclusion { pass P0 { SetComputeShader(CompileShader(cs_5_0, OcclusionMipCS())); } }
technique11 GenerateVoxelTreeColourLevel0Rendered { pass P0 { SetComputeShader(CompileShader(cs_5_0, ColourLevel0RenderedCS())); } }
technique11 RenderVoxelTreeColourLevel0PointCache { pass P0 { SetComputeShader(CompileShader(cs_5_0, SplatPointCacheCS())); } }
technique11 GenerateVoxelTreeColourLevel0PointCache { pass P0 { SetComputeShader(CompileShader(cs_5_0, ColourLevel0PointCacheCS())); } }
technique11 GenerateVoxelTreeColour { pass P0 { SetComputeShader(CompileShader(cs_5_0, ColourMipCS())); } }
technique11 TraceOcclusionRays { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceOcclusionRaysCS())); } }
technique11 TraceDiffuseRay { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceDiffuseRayCS())); } }
technique11 PreprocessGlossyRays { pass P0 { SetComputeShader(CompileShader(cs_5_0, PreprocessGlossyRaysCS())); } }
technique11 EvaluateGlossyRays { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateGlossyRaysCS())); } }
technique11 TraceDiffuseRayBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceDiffuseRayBufferCS())); } }
technique11 VisualiseOctree
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualiseOctreeVS()));
        SetPixelShader(CompileShader(ps_5_0, VisualiseOctreePS()));
        SetBlendState(VoxelConeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VoxelConeDepthWrite, 0);
        SetRasterizerState(VoxelConeCullBack);
    }
}
