// Voxel global illumination: one bounce of diffuse light carried through
// six axis volumes built from a triangle octree's light cache.
//
// - "GenerateVoxelIlluminationTexture" / "...Half": injection. Every voxel
//   of the R^3 volume covers VOXELCELLSCALE^3 fine octree cells (1 at
//   R = 256, 2 at 128, 4 at 64); it takes the mean, over its cells that
//   have a light-cache texel, of the cell's light (direct plus the last
//   frame's bounce) times how much the cell faces the advection direction
//   (saturate(dot(-n, d))), alpha 1; empty voxels are 0. The full variant
//   clamps light to 1, the half variant to 10.
// - "GenerateVoxelIlluminationTexturesHalf": the half variant for all six
//   directions in one pass, stacked along z in a volume of R x R x 6R.
// - "VoxelIlluminationAdvectIterativeX/Y/YHalf": the persistent volume moves
//   one voxel along -d per update, blurred sideways and attenuated by 0.92;
//   occupied voxels put back their own light.
// - "SampleVoxelIlluminationAxisMaps": the six gathers below in one pass
//   over each target (one read of the surface, one write).
// - "SampleVoxelIlluminationAxisMap": light arriving at a surface from one
//   direction: the volume sampled (trilinear) just off the surface, times
//   saturate((dot(d, m) + 0.2) x 5) for the grid-space normal m; added
//   into the target. Surfaces come from the screen's G-buffer or the light
//   cache's world positions.
// - "CarryCellBounce": the bounce each light-cache cell sent last frame,
//   moved to the texel the cell holds this frame (an octree built again
//   lists its cells anew): the texel's cell is looked up in last frame's
//   cell map (PREVIOUSBRICKINDEXTEXTURE, PREVIOUSCELLPIXELOFFSETTEXTURE) and
//   its bounce read there; a cell new to the octree starts dark.
// - "BlendVoxelIllumination": the bounce the light cache gives back: the
//   gathered light times the cell's albedo, mixed with the last bounce by
//   PREVIOUSFRAMEWEIGHT.
// - "MarkCellTexels": a depth mask over the light-cache atlas, the quad's
//   depth where a texel holds a cell, the cleared far depth elsewhere. The
//   carry, the gathers and the blend test it (equal depth) when it is
//   bound over the atlas: a texel without a cell keeps what its target
//   was cleared to, which is all these passes would give it, and a CPU
//   rasteriser skips the shading of every block without a cell (after a
//   discard it still shades the whole block). Targets drawn without the
//   mask (the screen) pass the test everywhere.
// - "OutputVoxelIllumination": the lit picture: indirect light times the
//   albedo plus the layer's direct lighting plus the material's own
//   luminosity. Pixels without a surface keep the composite as it was.

#include "DeferredLightingCommon.h"
#include "TriangleOctreeIntersection.h"
#include "VoxelGlobalIlluminationCommon.fxh"

uint UseWorldSpacePositionBuffer : USEWORLDSPACEPOSITIONBUFFER;
float PreviousFrameWeight : PREVIOUSFRAMEWEIGHT;
uint AffectingObjectMask : AFFECTINGOBJECTMASK;
uint LightMapWidth : LIGHTMAPWIDTH;
uint LightMapHeight : LIGHTMAPHEIGHT;
uint AmbientOcclusionOnly : AMBIENTOCCLUSIONONLY;
uint VoxelCellScale : VOXELCELLSCALE;
int3 AdvectAxisDirection : ADVECTAXISDIRECTION;
float3 AdvectDirection : ADVECTDIRECTION;
float DirectIlluminationScale : DIRECTILLUMINATIONSCALE;
float IndirectIlluminationScale : INDIRECTILLUMINATIONSCALE;

Texture2D<float4> WorldSpacePositionBuffer : WORLDSPACEPOSITIONBUFFER;
Texture2D<float4> CurrentLightMap : CURRENTLIGHTMAP;
Texture2D<float4> PreviousResultLightMap : PREVIOUSRESULTLIGHTMAP;
Texture2D<float4> PhotonMap : PHOTONMAP;
Texture2D<float4> IndirectLightMap : INDIRECTLIGHTMAP;
Texture2D<float4> LightingBuffer0 : LIGHTINGBUFFER0;
Texture3D<float4> VoxelIllumination : VOXELILLUMINATIONTEXTURE;
Texture3D<uint> PreviousBrickIndexTexture : PREVIOUSBRICKINDEXTEXTURE;
Texture2D<uint> PreviousCellPixelOffsetTexture : PREVIOUSCELLPIXELOFFSETTEXTURE;
RWTexture3D<float4> RWVoxelIllumination : RWVOXELILLUMINATIONTEXTURE;
SamplerState VoxelIlluminationSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

// ---- the light cache seen from the voxels

// The light-cache texel of a fine cell, false for an empty cell.
bool CellLightCacheTexel(uint3 cell, uint location, out int2 texel)
{
    texel = int2(0, 0);
    uint value = CellPixelOffsetTexture.Load(int3(OctreeBrickTexel(cell, location, 4), 0));
    if (value == 0xFFFFFFFF)
        return false;
    texel = int2(value & 0xFFFF, value >> 16);
    return true;
}

// The light a cell sends along -d: its light (or 1 when only occlusion is
// wanted) times its facing weight.
float3 CellEmission(int2 texel, float limit)
{
    float3 n = NormalBuffer.Load(int3(texel, 0)).xyz;
    float f = dot(n, n) > 0.0 ? saturate(dot(-normalize(n), AdvectDirection)) : 0.0;
    if (AmbientOcclusionOnly)
        return float3(f, f, f);
    float3 light = PhotonMap.Load(int3(texel, 0)).rgb + IndirectLightMap.Load(int3(texel, 0)).rgb;
    return clamp(light, 0.0, limit) * f;
}

// Cell i of a voxel of `scale` cells an edge (1, 2 or 4), x fastest, then y,
// then z; by shifts, since a CPU rasteriser divides each lane on its own.
uint3 VoxelCell(uint i, uint scale)
{
    const uint shift = firstbithigh(scale);
    return uint3(i & (scale - 1u), (i >> shift) & (scale - 1u), i >> (2u * shift));
}

SamplerState VoxelCellMapSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

// The occupied cells of a voxel that is a whole brick (four cells an edge)
// as VoxelOccupiedCells below gives them: the brick's 16 x 4 entries of the
// cell map (cell (x, y, z) at (x + 4 z, y)) in sixteen gathers of 2 x 2,
// each taken at the corner its four texels share, in place of 64 loads.
uint2 BrickOccupiedCells(uint location)
{
    uint2 size;
    CellPixelOffsetTexture.GetDimensions(size.x, size.y);
    const float2 base = float2(location & 0xFFFF, location >> 16);
    uint2 bits = uint2(0, 0);
    for (uint b = 0; b < 16; ++b) {
        const uint x0 = (b & 7u) * 2u, y0 = (b >> 3) * 2u;
        // x (x0, y0 + 1), y (x0 + 1, y0 + 1), z (x0 + 1, y0), w (x0, y0).
        const uint4 v = CellPixelOffsetTexture.Gather(VoxelCellMapSampler,
                                                      (base + float2(x0 + 1u, y0 + 1u)) / float2(max(size, uint2(1, 1))));
        const uint4 x = uint4(x0, x0 + 1u, x0 + 1u, x0), y = uint4(y0 + 1u, y0 + 1u, y0, y0);
        const uint4 i = (x & 3u) + 4u * y + 16u * (x >> 2);
        [unroll] for (uint c = 0; c < 4; ++c) {
            const uint bit = v[c] != 0xFFFFFFFF ? 1u << (i[c] & 31u) : 0u;
            bits |= i[c] < 32 ? uint2(bit, 0) : uint2(0, bit);
        }
    }
    return bits;
}

// The occupied cells of a voxel (at most 4^3) as bits, cell i at bit i: the
// cell map is read first, so that the cells' light is then loaded for the
// occupied cells alone. A CPU rasteriser runs a vector's lanes in step and
// every skipped iteration masked, so a loop over all the cells loaded the
// light of every cell; a loop over the bits ends with its busiest lane.
uint2 VoxelOccupiedCells(uint3 first, uint scale, uint location)
{
    if (scale == 4)
        return BrickOccupiedCells(location);
    uint2 bits = uint2(0, 0);
    const uint count = scale * scale * scale;
    for (uint i = 0; i < count; ++i) {
        const bool occupied =
                CellPixelOffsetTexture.Load(int3(OctreeBrickTexel(first + VoxelCell(i, scale), location, 4), 0)) != 0xFFFFFFFF;
        const uint bit = occupied ? 1u << (i & 31u) : 0u;
        bits |= i < 32 ? uint2(bit, 0) : uint2(0, bit);
    }
    return bits;
}

// The lowest occupied cell of the bits, taken off them: the cells come in
// the order of a walk over x, then y, then z, as the sums always took them.
uint NextOccupiedCell(inout uint2 bits)
{
    const bool low = bits.x != 0;
    const uint word = low ? bits.x : bits.y;
    const uint rest = word & (word - 1u);
    bits = low ? uint2(rest, bits.y) : uint2(0, rest);
    return firstbitlow(word) + (low ? 0u : 32u);
}

// The first cell and the brick of a voxel; false when its brick is empty.
bool VoxelBrick(uint3 voxel, out uint3 first, out uint location, out uint scale)
{
    scale = clamp(VoxelCellScale, 1u, 4u);
    first = voxel * scale;
    location = OCTREE_EMPTY_BRICK;
    if (any(first >= uint3(256, 256, 256)))
        return false;
    // A voxel never spans two bricks (scale divides the brick size).
    location = OctreeBrickLocation(int3(first / 4));
    return location != OCTREE_EMPTY_BRICK;
}

// Sum and count of the occupied cells of a voxel.
float3 VoxelCells(uint3 voxel, float limit, out uint occupied)
{
    occupied = 0;
    uint3 first;
    uint location, scale;
    if (!VoxelBrick(voxel, first, location, scale))
        return float3(0, 0, 0);
    float3 sum = float3(0, 0, 0);
    uint2 cells = VoxelOccupiedCells(first, scale, location);
    while (any(cells != 0)) {
        int2 texel;
        CellLightCacheTexel(first + VoxelCell(NextOccupiedCell(cells), scale), location, texel);
        sum += CellEmission(texel, limit);
        ++occupied;
    }
    return sum;
}

void InjectVoxel(uint3 voxel, float limit)
{
    uint3 size;
    RWVoxelIllumination.GetDimensions(size.x, size.y, size.z);
    if (any(voxel >= size))
        return;
    uint occupied;
    float3 sum = VoxelCells(voxel, limit, occupied);
    RWVoxelIllumination[voxel] = occupied > 0 ? float4(sum / float(occupied), 1.0) : float4(0, 0, 0, 0);
}

// All six directions of a voxel at once into a volume of R x R x 6R,
// direction k of the direction table at depth k R: the cells are read
// once for the six.
void InjectVoxelAllDirections(uint3 voxel, float limit)
{
    uint3 size;
    RWVoxelIllumination.GetDimensions(size.x, size.y, size.z);
    const uint r = size.x;
    if (any(voxel >= uint3(r, r, r)) || size.z < 6 * r)
        return;
    float3 sums[6] = {float3(0, 0, 0), float3(0, 0, 0), float3(0, 0, 0), float3(0, 0, 0), float3(0, 0, 0),
                      float3(0, 0, 0)};
    uint occupied = 0;
    uint3 first;
    uint location, scale;
    uint2 cells = VoxelBrick(voxel, first, location, scale) ? VoxelOccupiedCells(first, scale, location) : uint2(0, 0);
    while (any(cells != 0)) {
        int2 texel;
        CellLightCacheTexel(first + VoxelCell(NextOccupiedCell(cells), scale), location, texel);
        ++occupied;
        float3 n = NormalBuffer.Load(int3(texel, 0)).xyz;
        n = dot(n, n) > 0.0 ? normalize(n) : float3(0, 0, 0);
        float3 light = float3(1, 1, 1);
        if (AmbientOcclusionOnly == 0)
            light = clamp(PhotonMap.Load(int3(texel, 0)).rgb + IndirectLightMap.Load(int3(texel, 0)).rgb, 0.0, limit);
        // saturate(dot(-n, d)) for d = -x, +x, -y, +y, -z, +z.
        sums[0] += light * saturate(n.x);
        sums[1] += light * saturate(-n.x);
        sums[2] += light * saturate(n.y);
        sums[3] += light * saturate(-n.y);
        sums[4] += light * saturate(n.z);
        sums[5] += light * saturate(-n.z);
    }
    [unroll] for (uint k = 0; k < 6; ++k)
        RWVoxelIllumination[voxel + uint3(0, 0, k * r)] =
                occupied > 0 ? float4(sums[k] / float(occupied), 1.0) : float4(0, 0, 0, 0);
}

// Flat groups of 64 voxels along x, dispatched (R x R / 64, R, 1): a row
// of groups covers a z layer.
uint3 InjectionVoxel(uint3 id)
{
    uint3 size;
    RWVoxelIllumination.GetDimensions(size.x, size.y, size.z);
    const uint w = max(size.x, 1u);
    return uint3(id.x % w, id.x / w, id.y);
}

[numthreads(64, 1, 1)]
void GenerateVoxelIlluminationTextureCS(uint3 id : SV_DispatchThreadID) { InjectVoxel(InjectionVoxel(id), 1.0); }
[numthreads(64, 1, 1)]
void GenerateVoxelIlluminationTextureHalfCS(uint3 id : SV_DispatchThreadID) { InjectVoxel(InjectionVoxel(id), 10.0); }
[numthreads(64, 1, 1)]
void GenerateVoxelIlluminationTexturesHalfCS(uint3 id : SV_DispatchThreadID)
{
    InjectVoxelAllDirections(InjectionVoxel(id), 10.0);
}

// ---- the iterative update

float3 IterativeBlur(int3 voxel, int3 offset, int3 axis, uint3 size)
{
    float3 sum = float3(0, 0, 0);
    for (int j = -3; j <= 3; ++j) {
        int3 p = voxel + offset + j * axis;
        if (VoxelInside(p, size))
            sum += VoxelBlurWeights[j + 3] * VoxelIllumination.Load(int4(p, 0)).rgb;
    }
    return sum;
}

[numthreads(8, 8, 1)]
void VoxelIlluminationAdvectIterativeXCS(uint3 id : SV_DispatchThreadID)
{
    uint3 size;
    RWVoxelIllumination.GetDimensions(size.x, size.y, size.z);
    if (any(id >= size))
        return;
    RWVoxelIllumination[id] = float4(IterativeBlur(int3(id), AdvectAxisDirection, LatDirection, size), 1.0);
}

void IterativeY(uint3 id, bool half)
{
    uint3 size;
    RWVoxelIllumination.GetDimensions(size.x, size.y, size.z);
    if (any(id >= size))
        return;
    float3 c = VOXEL_ILLUMINATION_ATTENUATION * IterativeBlur(int3(id), int3(0, 0, 0), UpDirection, size);
    uint occupied;
    float3 sum = VoxelCells(id, half ? 10.0 : 1.0, occupied);
    if (half) {
        // Half the cells of a voxel count as a full voxel.
        uint cells = clamp(VoxelCellScale, 1u, 4u);
        float full = max(float(cells * cells * cells) * 0.5, 1.0);
        c += min(float(occupied) / full, 1.0) * (sum / full - c);
    } else if (occupied > 0) {
        c = sum / float(occupied);
    }
    RWVoxelIllumination[id] = float4(c, 1.0);
}

[numthreads(8, 8, 1)]
void VoxelIlluminationAdvectIterativeYCS(uint3 id : SV_DispatchThreadID) { IterativeY(id, false); }
[numthreads(8, 8, 1)]
void VoxelIlluminationAdvectIterativeYHalfCS(uint3 id : SV_DispatchThreadID) { IterativeY(id, true); }

// ---- gathering

float4 ScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

// The grid-space point and normal of the surface under a target pixel;
// false where there is none.
bool AxisMapSurface(float4 position, out float3 g, out float3 m)
{
    int3 pixel = int3(position.xy, 0);
    float3 p, n;
    g = float3(0, 0, 0);
    m = float3(0, 0, 0);
    if (UseWorldSpacePositionBuffer != 0) {
        float4 world = WorldSpacePositionBuffer.Load(pixel);
        if (world.w < 0.5)
            return false;
        p = world.xyz;
        n = NormalBuffer.Load(pixel).xyz;
    } else {
        float depth = DepthBuffer.Load(pixel).r;
        if (depth >= 1.0)
            return false;
        float2 size = float2(max(LightMapWidth, 1u), max(LightMapHeight, 1u));
        float2 ndc = float2(position.x / size.x * 2.0 - 1.0, 1.0 - position.y / size.y * 2.0);
        float4 world = mul(float4(ndc, depth, 1.0), ViewProjectionInverse);
        p = world.xyz / world.w;
        n = mul(float4(NormalBuffer.Load(pixel).xyz, 0.0), ViewInverse).xyz;
    }
    if (dot(n, n) <= 0.0)
        return false;
    g = mul(float4(p, 1.0), WorldToGridTransform).xyz;
    m = mul(float4(normalize(n), 0.0), WorldToGridTransform).xyz;
    m = dot(m, m) > 0.0 ? normalize(m) : float3(0, 0, 0);
    return true;
}

// The light of one axis volume arriving from direction d at the surface.
float3 AxisMapLight(Texture3D<float4> volume, float3 d, float3 g, float3 m)
{
    float w = saturate((dot(d, m) + 0.2) * 5.0);
    return volume.SampleLevel(VoxelIlluminationSampler, g + 0.008 * m, 0).rgb * w;
}

// Pixels without a surface add nothing: they are left alone.
float4 SampleVoxelIlluminationAxisMapPS(float4 position : SV_Position) : SV_Target
{
    float3 g, m;
    if (!AxisMapSurface(position, g, m))
        discard;
    return float4(AxisMapLight(VoxelIllumination, AdvectDirection, g, m), 1.0);
}

// All six directions in one pass (VOXELILLUMINATIONTEXTURE0..5, bit k of
// VOXELILLUMINATIONPRESENT set when volume k exists): the sum of what the
// pass above adds for each, with alpha the number of volumes.
Texture3D<float4> VoxelIllumination0 : VOXELILLUMINATIONTEXTURE0;
Texture3D<float4> VoxelIllumination1 : VOXELILLUMINATIONTEXTURE1;
Texture3D<float4> VoxelIllumination2 : VOXELILLUMINATIONTEXTURE2;
Texture3D<float4> VoxelIllumination3 : VOXELILLUMINATIONTEXTURE3;
Texture3D<float4> VoxelIllumination4 : VOXELILLUMINATIONTEXTURE4;
Texture3D<float4> VoxelIllumination5 : VOXELILLUMINATIONTEXTURE5;
uint VoxelIlluminationPresent : VOXELILLUMINATIONPRESENT;

float4 SampleVoxelIlluminationAxisMapsPS(float4 position : SV_Position) : SV_Target
{
    float3 g, m;
    if (!AxisMapSurface(position, g, m) || VoxelIlluminationPresent == 0)
        discard;
    float4 sum = float4(0, 0, 0, 0);
    if (VoxelIlluminationPresent & 1u) sum += float4(AxisMapLight(VoxelIllumination0, float3(-1, 0, 0), g, m), 1.0);
    if (VoxelIlluminationPresent & 2u) sum += float4(AxisMapLight(VoxelIllumination1, float3(1, 0, 0), g, m), 1.0);
    if (VoxelIlluminationPresent & 4u) sum += float4(AxisMapLight(VoxelIllumination2, float3(0, -1, 0), g, m), 1.0);
    if (VoxelIlluminationPresent & 8u) sum += float4(AxisMapLight(VoxelIllumination3, float3(0, 1, 0), g, m), 1.0);
    if (VoxelIlluminationPresent & 16u) sum += float4(AxisMapLight(VoxelIllumination4, float3(0, 0, -1), g, m), 1.0);
    if (VoxelIlluminationPresent & 32u) sum += float4(AxisMapLight(VoxelIllumination5, float3(0, 0, 1), g, m), 1.0);
    return sum;
}

float4 CarryCellBouncePS(float4 position : SV_Position) : SV_Target
{
    int3 pixel = int3(position.xy, 0);
    float4 world = WorldSpacePositionBuffer.Load(pixel);
    if (world.w < 0.5)
        return float4(0, 0, 0, 0);
    float3 g = mul(float4(world.xyz, 1.0), WorldToGridTransform).xyz;
    if (any(g < 0.0) || any(g >= 1.0))
        return float4(0, 0, 0, 0);
    uint3 cell = min(uint3(g * 256.0), uint3(255, 255, 255));
    uint3 bricks;
    PreviousBrickIndexTexture.GetDimensions(bricks.x, bricks.y, bricks.z);
    if (any(cell / 4 >= bricks))
        return float4(0, 0, 0, 0);
    uint location = PreviousBrickIndexTexture.Load(int4(cell / 4, 0));
    if (location == OCTREE_EMPTY_BRICK)
        return float4(0, 0, 0, 0);
    uint2 texels;
    PreviousCellPixelOffsetTexture.GetDimensions(texels.x, texels.y);
    uint2 entry = OctreeBrickTexel(cell, location, 4);
    if (any(entry >= texels))
        return float4(0, 0, 0, 0);
    uint value = PreviousCellPixelOffsetTexture.Load(int3(entry, 0));
    if (value == 0xFFFFFFFF)
        return float4(0, 0, 0, 0);
    return PreviousResultLightMap.Load(int3(value & 0xFFFF, value >> 16, 0));
}

void MarkCellTexelsPS(float4 position : SV_Position)
{
    if (WorldSpacePositionBuffer.Load(int3(position.xy, 0)).w < 0.5)
        discard;
}

float4 BlendVoxelIlluminationPS(float4 position : SV_Position) : SV_Target
{
    int3 pixel = int3(position.xy, 0);
    float3 gathered = CurrentLightMap.Load(pixel).rgb;
    float3 bounce = AmbientOcclusionOnly != 0 ? float3(0, 0, 0) : gathered * ColourBuffer.Load(pixel).rgb;
    float3 previous = IndirectLightMap.Load(pixel).rgb;
    return float4(lerp(bounce, previous, saturate(PreviousFrameWeight)), 1.0);
}

float4 OutputVoxelIlluminationPS(float4 position : SV_Position) : SV_Target
{
    int3 pixel = int3(position.xy, 0);
    if (DepthBuffer.Load(pixel).r >= 1.0)
        discard;
    float3 albedo = ColourBuffer.Load(pixel).rgb;
    MaterialProperties material = LoadMaterial(uint(NormalBuffer.Load(pixel).w * 255.0 + 0.5));
    if ((material.m_flag & MATERIAL_FLAG_LIT) == 0)
        return float4(albedo * max(material.m_luminosity, 1.0), 1.0);
    float3 indirect = CurrentLightMap.Load(pixel).rgb;
    if (AmbientOcclusionOnly != 0) {
        float3 open = saturate(1.0 - indirect);
        indirect = open * open;
    }
    float3 direct = LightingBuffer0.Load(pixel).rgb * DirectIlluminationScale;
    return float4(indirect * IndirectIlluminationScale * albedo + direct + albedo * material.m_luminosity, 1.0);
}

DepthStencilState VoxelIlluminationNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState VoxelIlluminationCellTexels { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = EQUAL; };
DepthStencilState VoxelIlluminationMarkCells { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
RasterizerState VoxelIlluminationNoCull { CullMode = NONE; };
BlendState VoxelIlluminationNoBlend { BlendEnable[0] = FALSE; };
BlendState VoxelIlluminationAdd { BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD; SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD; };

#define VOXEL_COMPUTE_TECHNIQUE(name, cs) \
    technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, cs())); } }
#define VOXEL_DRAW_TECHNIQUE(name, ps, blend, depth)                                       \
    technique11 name                                                                       \
    {                                                                                      \
        pass P0                                                                            \
        {                                                                                  \
            SetVertexShader(CompileShader(vs_5_0, ScreenVS()));                           \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                   \
            SetDepthStencilState(depth, 0);                                                \
            SetRasterizerState(VoxelIlluminationNoCull);                                   \
            SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF);                          \
        }                                                                                  \
    }

VOXEL_COMPUTE_TECHNIQUE(GenerateVoxelIlluminationTexture, GenerateVoxelIlluminationTextureCS)
VOXEL_COMPUTE_TECHNIQUE(GenerateVoxelIlluminationTextureHalf, GenerateVoxelIlluminationTextureHalfCS)
VOXEL_COMPUTE_TECHNIQUE(GenerateVoxelIlluminationTexturesHalf, GenerateVoxelIlluminationTexturesHalfCS)
VOXEL_COMPUTE_TECHNIQUE(VoxelIlluminationAdvectIterativeX, VoxelIlluminationAdvectIterativeXCS)
VOXEL_COMPUTE_TECHNIQUE(VoxelIlluminationAdvectIterativeY, VoxelIlluminationAdvectIterativeYCS)
VOXEL_COMPUTE_TECHNIQUE(VoxelIlluminationAdvectIterativeYHalf, VoxelIlluminationAdvectIterativeYHalfCS)
VOXEL_DRAW_TECHNIQUE(SampleVoxelIlluminationAxisMap, SampleVoxelIlluminationAxisMapPS, VoxelIlluminationAdd,
                     VoxelIlluminationCellTexels)
VOXEL_DRAW_TECHNIQUE(SampleVoxelIlluminationAxisMaps, SampleVoxelIlluminationAxisMapsPS, VoxelIlluminationAdd,
                     VoxelIlluminationCellTexels)
VOXEL_DRAW_TECHNIQUE(MarkCellTexels, MarkCellTexelsPS, VoxelIlluminationNoBlend, VoxelIlluminationMarkCells)
VOXEL_DRAW_TECHNIQUE(CarryCellBounce, CarryCellBouncePS, VoxelIlluminationNoBlend, VoxelIlluminationCellTexels)
VOXEL_DRAW_TECHNIQUE(BlendVoxelIllumination, BlendVoxelIlluminationPS, VoxelIlluminationNoBlend,
                     VoxelIlluminationCellTexels)
VOXEL_DRAW_TECHNIQUE(OutputVoxelIllumination, OutputVoxelIlluminationPS, VoxelIlluminationNoBlend,
                     VoxelIlluminationNoDepth)
