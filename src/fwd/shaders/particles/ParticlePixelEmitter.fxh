// What the pixel emitters (image and screen) share: the buffers a birth
// writes, and the count pyramid: per-pixel
// counts of the step, summed 2 x 2 into a base level and then level by
// level up to a 1 x 1 top holding the step's total T. All levels lie in one
// buffer, the base first. A birth picks the key-th of the T particles and
// walks the pyramid down to its pixel, so pixels are chosen in proportion
// to their counts.
//
// The including effect writes its own "CountParticlesPerPixel" (it fills
// RWPARTICLECOUNTBUFFER, one count per pixel of IMAGEWIDTH x IMAGEHEIGHT)
// and its own "EmitParticles"; the two summing passes, the descent, the
// hash, the emission colour and the writes of a birth are here. The
// emission counter's pass (ParticleEmissionCounter.fxh) may follow. Every index read from a buffer is
// bounded by that buffer's length: GL neither drops nor zeroes
// out-of-range storage reads and writes.

#ifndef PARTICLE_PIXEL_EMITTER_FXH
#define PARTICLE_PIXEL_EMITTER_FXH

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

struct PixelCountElement { uint v; };
struct PyramidElement { uint v; };
struct PixelEmissionElement { uint v; };

RWStructuredBuffer<PixelCountElement> RWParticleCountBuffer : RWPARTICLECOUNTBUFFER;
StructuredBuffer<PixelCountElement> ParticleCountBuffer : PARTICLECOUNTBUFFER;
RWStructuredBuffer<PyramidElement> RWHistopyramidBuffer : RWHISTOPYRAMIDBUFFER;
StructuredBuffer<PyramidElement> HistopyramidBuffer : HISTOPYRAMIDBUFFER;
RWStructuredBuffer<PixelEmissionElement> RWPixelEmissionCounterBuffer : RWPIXELEMISSIONCOUNTERBUFFER;

Texture2D EmissionColourTexture : EMISSIONCOLOURTEXTURE;
SamplerState PyramidLinearWrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

uint FrameEmissionCount : FRAMEEMISSIONCOUNT;
uint MaxSpawnCount : MAXSPAWNCOUNT;
uint ParticleMaterialIndex : PARTICLEMATERIALINDEX;
uint RespawnEnabled : RESPAWNEANBLED;
float4 EmissionColour : EMISSIONCOLOUR;
float EmissionColourParameter : EMISSIONCOLOURPARAMETER;
uint EmissionColourMode : EMISSIONCOLOURMODE;
int MaxEmissionsPerPixel : MAXEMISSIONSPERPIXEL;
uint ImageWidth : IMAGEWIDTH;
uint ImageHeight : IMAGEHEIGHT;
uint PyramidWidth : PYRAMIDWIDTH;
uint PyramidHeight : PYRAMIDHEIGHT;
uint PyramidLevels : PYRAMIDLEVELS;
uint PyramidLevel : PYRAMIDLEVEL;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;

#define PYRAMID_LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
PYRAMID_LENGTH_OF(RWPositionLifeBuffer)
PYRAMID_LENGTH_OF(RWVelocityTimeBuffer)
PYRAMID_LENGTH_OF(RWColourBuffer)
PYRAMID_LENGTH_OF(RWPropertyBuffer)
PYRAMID_LENGTH_OF(RWEmissionPositionBuffer)
PYRAMID_LENGTH_OF(RWParticleNormalBuffer)
PYRAMID_LENGTH_OF(RespawnListBuffer)
PYRAMID_LENGTH_OF(CounterBuffer)
PYRAMID_LENGTH_OF(RWParticleCountBuffer)
PYRAMID_LENGTH_OF(ParticleCountBuffer)
PYRAMID_LENGTH_OF(RWHistopyramidBuffer)
PYRAMID_LENGTH_OF(HistopyramidBuffer)
PYRAMID_LENGTH_OF(RWPixelEmissionCounterBuffer)

// ---- random numbers: the integer hash, 31 bits
uint ImageHash(uint n)
{
    uint m = (n << 13) ^ n;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// Four halves in the packed layout the renderers read: (x, z) in the first
// word, (y, w) in the second, low half first.
uint2 PackHalf4(float4 c)
{
    return uint2(f32tof16(c.x) | (f32tof16(c.z) << 16), f32tof16(c.y) | (f32tof16(c.w) << 16));
}

float4 UnpackHalf4(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFFu), f16tof32(w.y & 0xFFFFu), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

uint ParticleCount()
{
    return min(min(Length_RWPositionLifeBuffer(), Length_RWVelocityTimeBuffer()), Length_RWPropertyBuffer());
}

// Writes the birth into slot p: position and life, velocity, colour and
// normal; its properties name the emitter's material and count the spawn.
void WritePixelBirth(uint p, float3 position, float life, float3 velocity, float4 colour, float3 normal)
{
    RWPositionLifeBuffer[p].v = float4(position, life);
    if (p < Length_RWEmissionPositionBuffer()) RWEmissionPositionBuffer[p].v = float4(position, life);
    RWVelocityTimeBuffer[p].v = float4(velocity, life);
    ParticlePropertiesElement prop = RWPropertyBuffer[p];
    prop.m_materialIndex = ParticleMaterialIndex;
    prop.m_lineIndex = 0xFFFFFFFFu;
    prop.m_spawnCount = prop.m_spawnCount + 1u;
    prop.m_trailSourceParticleIndex = 0u;
    RWPropertyBuffer[p] = prop;
    if (p < Length_RWColourBuffer()) RWColourBuffer[p].v = PackHalf4(colour);
    if (p < Length_RWParticleNormalBuffer()) RWParticleNormalBuffer[p].v = PackHalf4(float4(normal, 1.0));
}

// Thread i of a pass dispatched over a count with DispatchOverParticles.
uint ThreadIndex(uint3 group, uint3 thread)
{
    return group.y * DispatchGroupCount * 64u + group.x * 64u + thread.x;
}

// The four random values of a birth in slot p: three in [-1, 1), one in [0, 1).
float4 PixelBirthRandoms(uint p)
{
    return float4(float(ImageHash(p)) * (1.0 / 1073741824.0) - 1.0,
                  float(ImageHash(p + 1970176u)) * (1.0 / 1073741824.0) - 1.0,
                  float(ImageHash(p + 4938752u)) * (1.0 / 1073741824.0) - 1.0,
                  float(ImageHash(p + 1268736u)) * (1.0 / 2147483648.0));
}

// The colour control's colour for a birth of this seed.
float4 PixelEmissionColour(uint seed)
{
    if (EmissionColourMode == 0u) return EmissionColour;
    float u = EmissionColourMode == 3u ? float(ImageHash(seed)) * (1.0 / 2147483648.0) : EmissionColourParameter;
    return EmissionColourTexture.SampleLevel(PyramidLinearWrapSampler, float2(u, 0.5), 0);
}

uint PixelLimit()
{
    return uint(max(MaxEmissionsPerPixel, 0));
}

// ---- the levels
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

// The pixel of pass-over thread i, false past the image or the count buffer.
bool CountedPixel(uint i, out uint2 pixel)
{
    pixel = uint2(0, 0);
    if (i >= ImageWidth * ImageHeight || i >= Length_RWParticleCountBuffer()) return false;
    pixel = uint2(i % ImageWidth, i / ImageWidth);
    return true;
}

// Writes the count of pixel i: a failing pixel (count 0) resets its
// emission counter, a pixel at its limit counts 0.
void WritePixelCount(uint i, uint count)
{
    bool counted = i < Length_RWPixelEmissionCounterBuffer();
    if (count == 0u) {
        if (counted) RWPixelEmissionCounterBuffer[i].v = 0u;
        RWParticleCountBuffer[i].v = 0u;
        return;
    }
    uint emitted = counted ? RWPixelEmissionCounterBuffer[i].v : 0u;
    RWParticleCountBuffer[i].v = emitted < PixelLimit() ? count : 0u;
}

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

// ---- the descent

// The step's total T (0 without a pyramid).
uint PyramidTotal()
{
    return PyramidLevels == 0u ? 0u : PyramidCell(PyramidLevels - 1u, uint2(0, 0));
}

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

// The pixel of the key-th particle of the step (T > 0); key becomes the
// layer within that pixel.
uint2 FindPyramidPixel(inout uint key)
{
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
    for (uint c = 0u; c < 4u; ++c) {
        uint2 candidate = base + uint2(c & 1u, c >> 1u);
        uint count = PixelCount(candidate);
        if (key < count) return candidate;
        key -= count;
    }
    return base;
}

// The key of the birth of this seed among T particles (T > 0).
uint PyramidKey(uint seed, uint maxSpawnCount, uint T)
{
    uint k = uint(float(seed) / float(maxSpawnCount + 1u) * float(T));
    return (k + ImageHash(seed)) % T;
}

// Counts a birth on the pixel; false when the pixel was at its limit.
bool CountPixelBirth(uint2 pixel)
{
    uint pixelIndex = pixel.y * ImageWidth + pixel.x;
    uint c0 = 0u;
    if (pixelIndex < Length_RWPixelEmissionCounterBuffer())
        InterlockedAdd(RWPixelEmissionCounterBuffer[pixelIndex].v, 1u, c0);
    return c0 < PixelLimit();
}

// The dead slot that birth i of this step fills; false when there is none
// (past the step's count or the respawn list, a live slot, no pyramid
// total). T: the step's total.
bool PixelBirthSlot(uint3 group, uint3 thread, out uint p, out uint T)
{
    p = 0u;
    T = 0u;
    uint n = Length_CounterBuffer() > 1u ? CounterBuffer[0].v : 0u;
    uint i = FoldedItem(group, thread, n);
    if (i >= n) return false;
    uint o = CounterBuffer[1].v;
    if (o + i >= Length_RespawnListBuffer() || PyramidLevels == 0u) return false;
    p = RespawnListBuffer[o + i].v;
    if (p >= ParticleCount() || RWPositionLifeBuffer[p].v.w > 0.0) return false;
    T = PyramidTotal();
    return T != 0u;
}

#endif
