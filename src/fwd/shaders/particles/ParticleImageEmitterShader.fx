// The image emitter's passes: particles born on the pixels of an image.
//
// "CountParticlesPerPixel" (one thread per image pixel) culls each pixel by
// alpha, luminance or both against the threshold and writes how many
// particles it is worth this step (its thickness layers, or 1); a pixel that
// fails resets its emission counter, a pixel at its emission limit counts 0.
// "GenerateImageCellCounts" sums 2 x 2 blocks of the per-pixel counts into
// the base level of the count pyramid (pixels beyond the image count 0),
// "GenerateLevelCellCounts" sums 2 x 2 blocks of one level into the next,
// up to a 1 x 1 top holding the step's total T. All levels lie in one
// buffer, the base first. "EmitParticles" takes birth t to a dead slot,
// picks the key-th of the T particles and walks the pyramid down to its
// pixel, so pixels are chosen in proportion to their counts.
//
// Every index read from a buffer is bounded by that buffer's length: GL
// neither drops nor zeroes out-of-range storage reads and writes.

#include "ShaderSharedStructures.h"
#include "ParticleDispatch.fxh"

struct PositionLifeElement { float4 v; };
struct VelocityTimeElement { float4 v; };
struct ColourElement { uint2 v; };
struct EmissionPositionElement { float4 v; };
struct ParticleNormalElement { uint2 v; };
struct RespawnListElement { uint v; };
struct EmissionCounterElement { uint v; };
struct CounterElement { uint v; };
struct DrawCallElement { uint v; };
struct EmitterCountElement { uint v; };
struct RespawnOffsetElement { uint v; };
struct PixelCountElement { uint v; };
struct PyramidElement { uint v; };
struct PixelEmissionElement { uint v; };

RWStructuredBuffer<PositionLifeElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<VelocityTimeElement> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ColourElement> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<EmissionPositionElement> RWEmissionPositionBuffer : RWEMISSIONPOSITIONBUFFER;
RWStructuredBuffer<ParticleNormalElement> RWParticleNormalBuffer : RWPARTICLENORMALBUFFER;
StructuredBuffer<RespawnListElement> RespawnListBuffer : RESPAWNLISTBUFFER;
StructuredBuffer<CounterElement> CounterBuffer : COUNTERBUFFER;
RWStructuredBuffer<EmissionCounterElement> RWEmissionCounterBuffer : RWEMISSIONCOUNTERBUFFER;
RWStructuredBuffer<CounterElement> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<DrawCallElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;
StructuredBuffer<EmitterCountElement> EmitterParticleCountsBuffer : EMITTERPARTICLECOUNTSBUFFER;
RWStructuredBuffer<RespawnOffsetElement> RWRespawnOffsetBuffer : RWRESPAWNOFFSETBUFFER;
ByteAddressBuffer RespawnCountBuffer : RESPAWNCOUNTBUFFER;

RWStructuredBuffer<PixelCountElement> RWParticleCountBuffer : RWPARTICLECOUNTBUFFER;
StructuredBuffer<PixelCountElement> ParticleCountBuffer : PARTICLECOUNTBUFFER;
RWStructuredBuffer<PyramidElement> RWHistopyramidBuffer : RWHISTOPYRAMIDBUFFER;
StructuredBuffer<PyramidElement> HistopyramidBuffer : HISTOPYRAMIDBUFFER;
RWStructuredBuffer<PixelEmissionElement> RWPixelEmissionCounterBuffer : RWPIXELEMISSIONCOUNTERBUFFER;

Texture2D ImageTexture : IMAGETEXTURE;
Texture2D AlphaImageTexture : ALPHAIMAGETEXTURE;
Texture2D EmissionColourTexture : EMISSIONCOLOURTEXTURE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearWrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
uint MaxSpawnCount : MAXSPAWNCOUNT;
int UseAlphaImage : USEALPHAIMAGE;
float4x4 World : WORLD;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
uint UseThickness : USETHICKNESS;
float ImageAlphaThreshold : IMAGEALPHATHRESHOLD;
float LuminanceOffsetScale : LUMINANCEOFFSETSCALE;
float Thickness : THICKNESS;
uint RespawnEnabled : RESPAWNEANBLED;
int PixelCullMode : PIXELCULLMODE;
int UseImageAlpha : USEIMAGEALPHA;
int MaxEmissionsPerPixel : MAXEMISSIONSPERPIXEL;
float ImageAspect : IMAGEASPECT;
float4 EmissionColour : EMISSIONCOLOUR;
float EmissionColourParameter : EMISSIONCOLOURPARAMETER;
uint EmissionColourMode : EMISSIONCOLOURMODE;
uint Deterministic : DETERMINISTIC;
uint ImageWidth : IMAGEWIDTH;
uint ImageHeight : IMAGEHEIGHT;
uint PyramidWidth : PYRAMIDWIDTH;
uint PyramidHeight : PYRAMIDHEIGHT;
uint PyramidLevels : PYRAMIDLEVELS;
uint PyramidLevel : PYRAMIDLEVEL;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(RWPositionLifeBuffer)
LENGTH_OF(RWVelocityTimeBuffer)
LENGTH_OF(RWColourBuffer)
LENGTH_OF(RWPropertyBuffer)
LENGTH_OF(RWEmissionPositionBuffer)
LENGTH_OF(RWParticleNormalBuffer)
LENGTH_OF(RespawnListBuffer)
LENGTH_OF(CounterBuffer)
LENGTH_OF(RWParticleCountBuffer)
LENGTH_OF(ParticleCountBuffer)
LENGTH_OF(RWHistopyramidBuffer)
LENGTH_OF(HistopyramidBuffer)
LENGTH_OF(RWPixelEmissionCounterBuffer)

// ---- random numbers: the integer hash, 31 bits
uint ImageHash(uint n)
{
    uint m = (n << 13) ^ n;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

uint2 PackHalf4(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.g) << 16), f32tof16(c.b) | (f32tof16(c.a) << 16));
}

uint ParticleCount()
{
    return min(min(Length_RWPositionLifeBuffer(), Length_RWVelocityTimeBuffer()), Length_RWPropertyBuffer());
}

uint ThreadIndex(uint3 group, uint3 thread)
{
    return group.y * DispatchGroupCount * 64u + group.x * 64u + thread.x;
}

// ---- the pyramid's levels in one buffer: the base (level 0) first
uint2 LevelSize(uint level)
{
    return uint2(max(PyramidWidth >> level, 1u), max(PyramidHeight >> level, 1u));
}

uint LevelOffset(uint level)
{
    uint offset = 0u;
    for (uint i = 0u; i < level; ++i) {
        uint2 s = LevelSize(i);
        offset += s.x * s.y;
    }
    return offset;
}

uint PyramidCell(uint level, uint2 cell)
{
    uint2 s = LevelSize(level);
    if (cell.x >= s.x || cell.y >= s.y) return 0u;
    uint index = LevelOffset(level) + cell.y * s.x + cell.x;
    return index < Length_HistopyramidBuffer() ? HistopyramidBuffer[index].v : 0u;
}

uint PixelCount(uint2 pixel)
{
    if (pixel.x >= ImageWidth || pixel.y >= ImageHeight) return 0u;
    uint index = pixel.y * ImageWidth + pixel.x;
    return index < Length_ParticleCountBuffer() ? ParticleCountBuffer[index].v : 0u;
}

// ---- per-pixel counts

float PixelAlpha(float4 c, float2 uv)
{
    if (UseAlphaImage != 0) {
        float4 a = AlphaImageTexture.SampleLevel(LinearClampSampler, uv, 0);
        return (a.r + a.g + a.b) / 3.0;
    }
    return c.a;
}

[numthreads(64, 1, 1)]
void CountParticlesPerPixelCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    if (i >= ImageWidth * ImageHeight || i >= Length_RWParticleCountBuffer()) return;
    uint2 pixel = uint2(i % ImageWidth, i / ImageWidth);
    // The pixel's corner, not its centre.
    float2 uv = float2(pixel) / float2(ImageWidth, ImageHeight);
    float4 c = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    float a = PixelAlpha(c, uv);
    float l = (c.r + c.g + c.b) * 0.3333;
    float value = PixelCullMode == 0 ? a : (PixelCullMode == 1 ? l : a * l);
    float t = max(0.0, (value - ImageAlphaThreshold) * Thickness);
    uint count = UseThickness != 0u ? uint(t) : (t > 0.0 ? 1u : 0u);
    bool counted = i < Length_RWPixelEmissionCounterBuffer();
    if (count == 0u) {
        if (counted) RWPixelEmissionCounterBuffer[i].v = 0u;
        RWParticleCountBuffer[i].v = 0u;
        return;
    }
    uint emitted = counted ? RWPixelEmissionCounterBuffer[i].v : 0u;
    RWParticleCountBuffer[i].v = emitted < uint(max(MaxEmissionsPerPixel, 0)) ? count : 0u;
}

// ---- the pyramid

[numthreads(64, 1, 1)]
void GenerateImageCellCountsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    uint2 s = LevelSize(0u);
    if (i >= s.x * s.y || i >= Length_RWHistopyramidBuffer()) return;
    uint2 cell = uint2(i % s.x, i / s.x);
    uint2 p = cell * 2u;
    uint sum = 0u;
    if (p.x < ImageWidth && p.y < ImageHeight)
        sum = PixelCount(p) + PixelCount(p + uint2(0, 1)) + PixelCount(p + uint2(1, 0)) + PixelCount(p + uint2(1, 1));
    RWHistopyramidBuffer[i].v = sum;
}

uint WrittenCell(uint level, uint2 cell)
{
    uint2 s = LevelSize(level);
    if (cell.x >= s.x || cell.y >= s.y) return 0u;
    uint index = LevelOffset(level) + cell.y * s.x + cell.x;
    return index < Length_RWHistopyramidBuffer() ? RWHistopyramidBuffer[index].v : 0u;
}

[numthreads(64, 1, 1)]
void GenerateLevelCellCountsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    if (PyramidLevel == 0u) return;
    uint2 s = LevelSize(PyramidLevel);
    if (i >= s.x * s.y) return;
    uint index = LevelOffset(PyramidLevel) + i;
    if (index >= Length_RWHistopyramidBuffer()) return;
    uint2 p = uint2(i % s.x, i / s.x) * 2u;
    uint below = PyramidLevel - 1u;
    RWHistopyramidBuffer[index].v = WrittenCell(below, p) + WrittenCell(below, p + uint2(1, 0)) +
                                    WrittenCell(below, p + uint2(0, 1)) + WrittenCell(below, p + uint2(1, 1));
}

// ---- emission

// Picks the child of the four of `cell` that holds `key`, passing over
// (and subtracting) the counts of the children before it.
uint2 DescendCell(uint level, uint2 cell, inout uint key, out bool found)
{
    uint2 base = cell * 2u;
    found = false;
    for (uint c = 0u; c < 4u; ++c) {
        uint2 child = base + uint2(c & 1u, c >> 1u);
        uint n = PyramidCell(level, child);
        if (key < n) {
            found = true;
            return child;
        }
        key -= n;
    }
    return base;
}

[numthreads(64, 1, 1)]
void EmitParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint n = Length_CounterBuffer() > 1u ? CounterBuffer[0].v : 0u;
    uint i = FoldedItem(group, thread, n);
    if (i >= n) return;
    uint o = CounterBuffer[1].v;
    if (o + i >= Length_RespawnListBuffer() || PyramidLevels == 0u) return;
    uint p = RespawnListBuffer[o + i].v;
    if (p >= ParticleCount() || RWPositionLifeBuffer[p].v.w > 0.0) return;
    uint T = PyramidCell(PyramidLevels - 1u, uint2(0, 0));
    if (T == 0u) return;

    uint e;
    InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, e);
    uint seed = Deterministic != 0u ? p : e;
    uint k = uint(float(seed) / float(MaxSpawnCount + 1u) * float(T));
    uint key = (k + ImageHash(seed)) % T;

    uint2 cell = uint2(0, 0);
    for (int level = int(PyramidLevels) - 2; level >= 0; --level) {
        bool found;
        cell = DescendCell(uint(level), cell, key, found);
        if (!found) {
            cell = uint2(0, 0);
            key = 0u;
        }
    }
    uint2 base = cell * 2u;
    uint2 pixel = base;
    for (uint c = 0u; c < 4u; ++c) {
        uint2 candidate = base + uint2(c & 1u, c >> 1u);
        uint count = PixelCount(candidate);
        if (key < count) {
            pixel = candidate;
            break;
        }
        key -= count;
    }
    if (pixel.x >= ImageWidth || pixel.y >= ImageHeight) return;
    uint layer = key;

    float2 uv = float2(pixel) / float2(ImageWidth, ImageHeight);
    float3 position = float3(2.0 * float(pixel.x) * ImageAspect / float(ImageWidth) - 1.0,
                             2.0 * float(pixel.y) / float(ImageHeight) - 1.0, float(layer) / 255.0);

    uint pixelIndex = pixel.y * ImageWidth + pixel.x;
    uint c0 = 0u;
    if (pixelIndex < Length_RWPixelEmissionCounterBuffer())
        InterlockedAdd(RWPixelEmissionCounterBuffer[pixelIndex].v, 1u, c0);

    float4 emission = EmissionColour;
    if (EmissionColourMode != 0u) {
        float u = EmissionColourMode == 3u ? float(ImageHash(seed)) * (1.0 / 2147483648.0) : EmissionColourParameter;
        emission = EmissionColourTexture.SampleLevel(LinearWrapSampler, float2(u, 0.5), 0);
    }
    if (c0 >= uint(max(MaxEmissionsPerPixel, 0))) return;

    float r1 = float(ImageHash(p)) * (1.0 / 1073741824.0) - 1.0;
    float r2 = float(ImageHash(p + 1970176u)) * (1.0 / 1073741824.0) - 1.0;
    float r3 = float(ImageHash(p + 4938752u)) * (1.0 / 1073741824.0) - 1.0;
    float r4 = float(ImageHash(p + 1268736u)) * (1.0 / 2147483648.0);

    float4 c = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    float l = (c.r + c.g + c.b) * 0.33333;
    c.a = saturate(PixelAlpha(c, uv));
    c.rgb = saturate(c.rgb);

    position += float3(2.0 * Randomness * r1, 2.0 * Randomness * r2, Randomness * r3 + LuminanceOffsetScale * l);
    position = mul(float4(position, 1.0), World).xyz;
    float life = Life * (1.0 - LifeRandomness) + r4 * Life * LifeRandomness;
    float4 colour = emission * c;
    if (UseImageAlpha == 0) colour.a = 1.0;

    RWPositionLifeBuffer[p].v = float4(position, life);
    if (p < Length_RWEmissionPositionBuffer()) RWEmissionPositionBuffer[p].v = float4(position, life);
    RWVelocityTimeBuffer[p].v = float4(0, 0, 0, life);
    ParticlePropertiesElement prop = RWPropertyBuffer[p];
    prop.m_materialIndex = ParticleMaterialIndex;
    prop.m_lineIndex = 0xFFFFFFFFu;
    prop.m_spawnCount = prop.m_spawnCount + 1u;
    prop.m_trailSourceParticleIndex = 0u;
    RWPropertyBuffer[p] = prop;
    if (p < Length_RWColourBuffer()) RWColourBuffer[p].v = PackHalf4(colour);
    if (p < Length_RWParticleNormalBuffer()) RWParticleNormalBuffer[p].v = PackHalf4(float4(0, 0, 1, 1));
}

#include "ParticleEmissionCounter.fxh"

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(CountParticlesPerPixel)
COMPUTE_TECHNIQUE(GenerateImageCellCounts)
COMPUTE_TECHNIQUE(GenerateLevelCellCounts)
COMPUTE_TECHNIQUE(EmitParticles)
COMPUTE_TECHNIQUE(IncrementEmissionCounter)
