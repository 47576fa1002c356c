// Growth times for the uber shader's fertilizer permutation: for every
// vertex the number of mesh edges to the nearest seed vertex, normalised by
// the largest such number plus one, written into w of its position (and,
// for inspection, into its colour: red to white with the time, blue where
// no seed reaches).
//
// Seeds (by technique): one vertex by index, vertices picked by an integer
// hash below AMOUNT, vertices whose weight in the selected weight map or
// whose image brightness lies above AMOUNT; or the image gives the times
// directly. A seeded vertex gets time 0 and goes on the vertex stack; one
// group of 1024 threads then relaxes the neighbours of the stack's top
// entries until the stack is empty (breadth-first order of edges, with an
// atomic minimum so that concurrent relaxations of one vertex are safe).
// Appends past the stack's end are dropped, and so is everything after
// 10,000 rounds: RWGROWSTATUSBUFFER records either so that the node can
// report it.
#include "DeformerCommon.fxh"
#include "VertexColourWords.fxh"

DEFORMER_READ_BUFFER(float4, GrowVertexElement, VertexBuffer, VERTEXBUFFER)
DEFORMER_WRITE_BUFFER(uint, GrowTimeElement, RWTimeBuffer, RWTIMEBUFFER)
DEFORMER_READ_BUFFER(uint, GrowTimeReadElement, TimeBuffer, TIMEBUFFER)
DEFORMER_WRITE_BUFFER(uint, GrowStackElement, RWVertexStack, RWVERTEXSTACK)
DEFORMER_READ_BUFFER(uint, GrowStackCountElement, StackCountBuffer, STACKCOUNTBUFFER)
DEFORMER_READ_BUFFER(uint2, GrowNeighbourListElement, ConnectedVertexOffsetCountBuffer, CONNECTEDVERTEXOFFSETCOUNTBUFFER)
DEFORMER_READ_BUFFER(uint, GrowNeighbourElement, ConnectedVertexIndexBuffer, CONNECTEDVERTEXINDEXBUFFER)
DEFORMER_WRITE_BUFFER(uint, GrowMaxElement, RWMaxTimeBuffer, RWMAXTIMEBUFFER)
DEFORMER_READ_BUFFER(uint, GrowMaxReadElement, MaxTimeBuffer, MAXTIMEBUFFER)
// Packed colour words (objects) or float4 colours (the geometry nodes).
DEFORMER_WRITE_BUFFER(uint, GrowColourElement, RWColourBuffer, RWCOLOURBUFFER)
DEFORMER_WRITE_BUFFER(float4, GrowColourFloatElement, RWColourFloatBuffer, RWCOLOURFLOAT4BUFFER)
DEFORMER_WRITE_BUFFER(uint, GrowStatusElement, RWGrowStatusBuffer, RWGROWSTATUSBUFFER)
DEFORMER_LENGTH_OF(VertexBuffer)
DEFORMER_LENGTH_OF(RWTimeBuffer)
DEFORMER_LENGTH_OF(TimeBuffer)
DEFORMER_LENGTH_OF(RWVertexStack)
DEFORMER_LENGTH_OF(StackCountBuffer)
DEFORMER_LENGTH_OF(ConnectedVertexOffsetCountBuffer)
DEFORMER_LENGTH_OF(ConnectedVertexIndexBuffer)
DEFORMER_LENGTH_OF(RWMaxTimeBuffer)
DEFORMER_LENGTH_OF(MaxTimeBuffer)
DEFORMER_LENGTH_OF(RWColourBuffer)
DEFORMER_LENGTH_OF(RWColourFloatBuffer)
DEFORMER_LENGTH_OF(RWGrowStatusBuffer)

int Seed : SEED;
float Amount : AMOUNT;
Texture2D WeightImage : WEIGHTIMAGE;
SamplerState WeightImageSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

#define GROW_UNREACHED 0xFFFFFFFF
#define GROW_MAX_ROUNDS 10000
#define GROW_GROUP 1024
// Status words: 0 the stack overflowed, 1 the rounds ran out.
#define GROW_STATUS_OVERFLOW 0
#define GROW_STATUS_ROUNDS 1

void GrowStatus(uint word)
{
    if (word < Length_RWGrowStatusBuffer())
        RWGrowStatusBuffer[word].v = 1;
}

// Time 0 and a place on the stack (nothing past its end).
void SeedVertex(uint i)
{
    if (i >= Length_RWTimeBuffer())
        return;
    RWTimeBuffer[i].v = 0;
    uint slot = RWVertexStack.IncrementCounter();
    if (slot < Length_RWVertexStack())
        RWVertexStack[slot].v = i;
    else
        GrowStatus(GROW_STATUS_OVERFLOW);
}

// Wrapping 32-bit integer hash.
uint GrowHash(uint m)
{
    m = (m << 13) ^ m;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The vertex's weight in map WeightMapIndex - 1 (the last matching entry).
float GrowWeight(uint i)
{
    if (WeightMapIndex <= 0 || i >= Length_WeightMapCountOffsetBuffer())
        return 0.0;
    int2 countFirst = WeightMapCountOffsetBuffer[i].v;
    uint entries = Length_WeightMapIndexValueBuffer();
    if (countFirst.x <= 0 || countFirst.y < 0 || uint(countFirst.y) >= entries)
        return 0.0;
    uint last = min(uint(countFirst.y) + uint(countFirst.x), entries);
    float w = 0.0;
    for (uint e = uint(countFirst.y); e < last; ++e) {
        int2 entry = WeightMapIndexValueBuffer[e].v;
        if (entry.x == WeightMapIndex - 1)
            w = asfloat(entry.y);
    }
    return w;
}

float GrowImageLevel(uint i)
{
    float2 uv = DeformerVertexUV(i);
    float3 c = WeightImage.SampleLevel(WeightImageSampler, uv, 0).rgb;
    return (c.r + c.g + c.b) * 0.33333;
}

bool GrowThread(uint3 id, out uint i)
{
    i = id.x;
    return i < PointCount && i < Length_RWTimeBuffer();
}

[numthreads(64, 1, 1)]
void SeedTimesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x == 0 && Seed >= 0 && uint(Seed) < PointCount)
        SeedVertex(uint(Seed));
}

[numthreads(64, 1, 1)]
void SeedRandomPointsCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!GrowThread(id, i))
        return;
    float r = float(GrowHash(i + uint(Seed))) * (1.0 / 2147483648.0);
    if (r < Amount)
        SeedVertex(i);
}

[numthreads(64, 1, 1)]
void SeedWeightmapCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!GrowThread(id, i))
        return;
    if (Amount < GrowWeight(i))
        SeedVertex(i);
}

[numthreads(64, 1, 1)]
void SeedImageCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!GrowThread(id, i))
        return;
    if (Amount < GrowImageLevel(i))
        SeedVertex(i);
}

[numthreads(64, 1, 1)]
void SeedDirectImageCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!GrowThread(id, i))
        return;
    RWTimeBuffer[i].v = uint((1.0 - saturate(GrowImageLevel(i))) * 255.0);
}

groupshared uint g_stackSize;

[numthreads(GROW_GROUP, 1, 1)]
void GenerateTimesCS(uint3 tid : SV_GroupThreadID)
{
    uint t = tid.x;
    uint capacity = Length_RWVertexStack();
    uint times = Length_RWTimeBuffer();
    uint lists = Length_ConnectedVertexOffsetCountBuffer();
    uint neighbours = Length_ConnectedVertexIndexBuffer();
    if (t == 0) {
        uint seeded = Length_StackCountBuffer() > 0 ? StackCountBuffer[0].v : 0;
        g_stackSize = min(seeded, capacity);
    }
    GroupMemoryBarrierWithGroupSync();
    uint round = 0;
    for (; round < GROW_MAX_ROUNDS; ++round) {
        uint size = g_stackSize;
        bool holds = t < size;
        uint v = holds ? RWVertexStack[size - 1 - t].v : 0;
        GroupMemoryBarrierWithGroupSync();
        if (t == 0)
            g_stackSize = size >= GROW_GROUP ? size - GROW_GROUP : 0;
        GroupMemoryBarrierWithGroupSync();
        if (holds && v < times) {
            uint tv = RWTimeBuffer[v].v + 1;
            uint2 list = v < lists ? ConnectedVertexOffsetCountBuffer[v].v : uint2(0, 0);
            uint last = list.x < neighbours ? min(list.x + list.y, neighbours) : list.x;
            for (uint e = list.x; e < last; ++e) {
                uint u = ConnectedVertexIndexBuffer[e].v;
                if (u >= times)
                    continue;
                uint old;
                InterlockedMin(RWTimeBuffer[u].v, tv, old);
                if (tv < old) {
                    uint slot;
                    InterlockedAdd(g_stackSize, 1, slot);
                    if (slot < capacity) {
                        RWVertexStack[slot].v = u;
                    } else {
                        InterlockedMin(g_stackSize, capacity, slot);
                        GrowStatus(GROW_STATUS_OVERFLOW);
                    }
                }
            }
        }
        DeviceMemoryBarrierWithGroupSync();
        if (g_stackSize == 0)
            break;
        GroupMemoryBarrierWithGroupSync();
    }
    if (t == 0 && round >= GROW_MAX_ROUNDS)
        GrowStatus(GROW_STATUS_ROUNDS);
}

groupshared uint g_groupMaximum[64];

[numthreads(64, 1, 1)]
void GetMaxTimesCS(uint3 id : SV_DispatchThreadID, uint3 tid : SV_GroupThreadID)
{
    uint i = id.x;
    uint t = 0;
    if (i < PointCount && i < Length_TimeBuffer()) {
        uint v = TimeBuffer[i].v;
        t = v != GROW_UNREACHED ? v : 0;
    }
    g_groupMaximum[tid.x] = t;
    GroupMemoryBarrierWithGroupSync();
    for (uint s = 32; s > 0; s >>= 1) {
        if (tid.x < s)
            g_groupMaximum[tid.x] = max(g_groupMaximum[tid.x], g_groupMaximum[tid.x + s]);
        GroupMemoryBarrierWithGroupSync();
    }
    if (tid.x == 0 && g_groupMaximum[0] > 0 && Length_RWMaxTimeBuffer() > 0) {
        uint old;
        InterlockedMax(RWMaxTimeBuffer[0].v, g_groupMaximum[0], old);
    }
}

[numthreads(64, 1, 1)]
void ApplyTimesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWVertexBuffer())
        return;
    uint t = i < Length_TimeBuffer() ? TimeBuffer[i].v : GROW_UNREACHED;
    uint m = Length_MaxTimeBuffer() > 0 ? MaxTimeBuffer[0].v : 0;
    float x = 0.0;
    uint colour = (255u << 16) | (255u << 24);
    if (t != GROW_UNREACHED && m > 0) {
        x = min(float(t) / (float(m) + 1.0), 1.0);
        uint c = uint(x * 255.0);
        colour = 255u | (c << 8) | (c << 16) | (255u << 24);
    }
    if (i < Length_RWColourBuffer())
        RWColourBuffer[i].v = colour;
    else if (i < Length_RWColourFloatBuffer())
        RWColourFloatBuffer[i].v = UnpackVertexColour(colour);
    float4 v = RWVertexBuffer[i].v;
    RWVertexBuffer[i].v = float4(v.xyz, x);
}

#define GROW_TECHNIQUE(Name) DEFORMER_COMPUTE_TECHNIQUE(Name, Name##CS)
GROW_TECHNIQUE(SeedTimes)
GROW_TECHNIQUE(SeedRandomPoints)
GROW_TECHNIQUE(SeedWeightmap)
GROW_TECHNIQUE(SeedImage)
GROW_TECHNIQUE(SeedDirectImage)
GROW_TECHNIQUE(GenerateTimes)
GROW_TECHNIQUE(GetMaxTimes)
GROW_TECHNIQUE(ApplyTimes)
