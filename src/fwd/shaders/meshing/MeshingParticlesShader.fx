// Signed distances of a GPU particle system's live particles as spheres
// (or a smooth blend of them) in a 256-cell volume, built through a sparse
// grid of three levels (4, 16 and 64 cells per side): a level lists, per
// cell near particles, the particles that can reach it, and only those
// cells are refined at the next level. Grid positions run 0..1 over the
// grid; distances are in world units through GRIDTOWORLDSCALING.
//
// Every list has a fixed size and every write into one is checked against
// it: a cell whose particles do not fit in the index list is not refined,
// workload entries beyond the buffer are dropped (the dispatches that read
// them are bounded to the buffer by the engine). The count buffer's first
// word allocates index-list space, its second reserves workload entries.
#include "ShaderSharedStructures.h"

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float4x4 WorldToGrid : WORLDTOGRID;
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
float3 GridToWorldScaling : GRIDTOWORLDSCALING;
float InvParticleSize : INVPARTICLESIZE;
float ParticleSize : PARTICLESIZE;
float BlobAmount : BLOBAMOUNT;
float DistanceThreshold : DISTANCETHRESHOLD;
float CellSize : CELLSIZE;
float SizeRandomness : SIZERANDOMNESS;
uint MaxNumParticles : MAXNUMPARTICLES;
uint IndexCapacity : INDEXCAPACITY;
uint WorkloadCapacity : WORKLOADCAPACITY;
int GridWidth : GRIDWIDTH;
int GridHeight : GRIDHEIGHT;
int GridDepth : GRIDDEPTH;
int OutputPotentials : OUTPUTPOTENTIALS;
int UseColours : USECOLOURS;

StructuredBuffer<float4> PositionLifeBuffer : POSITIONLIFEBUFFER;
StructuredBuffer<float4> VelocityTimeBuffer : VELOCITYTIMEBUFFER;
StructuredBuffer<uint2> ColourBuffer : COLOURBUFFER;
StructuredBuffer<ParticlePropertiesElement> PropertyBuffer : PROPERTYBUFFER;
StructuredBuffer<uint2> ShadedColourBuffer : SHADEDCOLOURBUFFER;
StructuredBuffer<ParticleMaterial> ParticleMaterialBuffer;

// Active particle: grid position, radius.
AppendStructuredBuffer<float4> RWActiveParticleBuffer : RWACTIVEPARTICLEBUFFER;
StructuredBuffer<float4> ActiveParticleBuffer : ACTIVEPARTICLEBUFFER;
// Workload entry: cell x | cell y << 16, cell z, first index, index count.
AppendStructuredBuffer<uint4> RWWorkloadBuffer : RWWORKLOADBUFFER;
StructuredBuffer<uint4> WorkloadBuffer : WORKLOADBUFFER;
RWStructuredBuffer<uint> RWCellParticleIndexBuffer : RWCELLPARTICLEINDEXBUFFER;
StructuredBuffer<uint> CellParticleIndexBuffer : CELLPARTICLEINDEXBUFFER;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;

RWTexture3D<int> RWBrickDistanceTexture : RWBRICKDISTANCETEXTURE;
Texture3D<int> BrickDistanceTexture : BRICKDISTANCETEXTURE;
RWTexture3D<uint> RWCellCountTexture : RWCELLCOUNTTEXTURE;
Texture3D<uint> CellCountTexture : CELLCOUNTTEXTURE;
RWTexture3D<uint> RWCellOffsetTexture : RWCELLOFFSETTEXTURE;
Texture3D<uint> CellOffsetTexture : CELLOFFSETTEXTURE;
RWTexture3D<float> RWBrickIndexDistanceTexture : RWBRICKINDEXDISTANCETEXTURE;
Texture3D<float> BrickIndexDistanceTexture0 : BRICKINDEXDISTANCETEXTURE0;
Texture3D<float> BrickIndexDistanceTexture1 : BRICKINDEXDISTANCETEXTURE1;
Texture3D<float> BrickIndexDistanceTexture2 : BRICKINDEXDISTANCETEXTURE2;
Texture3D<float> BrickIndexDistanceTexture3 : BRICKINDEXDISTANCETEXTURE3;
RWTexture3D<float> RWDistanceTexture : RWDISTANCETEXTURE;

#define MESHING_NO_OFFSET 0xFFFFFFFFu
#define MESHING_CANDIDATES 32u
#define MESHING_LAST_CANDIDATES 512u

int MeshingParticleHash(int n)
{
    int m = (n << 13) ^ n;
    return (m * (m * m * 15731 + 789221) + 1376312589) & 0x7FFFFFFF;
}

float ParticleDistance(float3 p, float4 e) { return length((p - e.xyz) * GridToWorldScaling) - e.w; }

float4 CandidateParticle(uint index)
{
    return index < MaxNumParticles ? ActiveParticleBuffer[index] : float4(0.0f, 0.0f, 0.0f, 0.0f);
}

[numthreads(64, 1, 1)]
void GatherActiveParticlesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= MaxNumParticles) return;
    float4 positionLife = PositionLifeBuffer[i];
    float s = f16tof32(ShadedColourBuffer[i].y >> 16);
    uint material = PropertyBuffer[i].m_materialIndex & 255u;
    float q = ParticleMaterialBuffer[material].m_particleSize;
    float factor = 1.0f;
    if (SizeRandomness > 0.001f)
        factor = 1.0f + SizeRandomness * (float(MeshingParticleHash(int(i * 3u + 123181u))) * (1.0f / 2147483648.0f) - 1.0f);
    float radius = max(q * ParticleSize * s * factor, 0.0f);
    if (positionLife.w > 0.0f && s > 0.0f && radius > 0.0f) {
        float3 g = mul(float4(positionLife.xyz, 1.0f), WorldToGrid).xyz;
        RWActiveParticleBuffer.Append(float4(g * 0.5f + 0.5f, radius));
    }
}

// The distance of cell c's centre to the candidates and how many of them
// reach it (d below the threshold).
void ScanCandidates(uint3 c, uint first, uint count, bool fromIndexList, out float dmin, out uint reaching,
                    out uint mask)
{
    float3 p = (float3(c) + 0.5f) * InvGridSize;
    dmin = 10000.0f;
    reaching = 0u;
    mask = 0u;
    for (uint k = 0u; k < count; ++k) {
        uint index = fromIndexList ? CellParticleIndexBuffer[first + k] : first + k;
        float4 e = CandidateParticle(index);
        if (e.w <= 0.0f) continue;
        float d = ParticleDistance(p, e);
        dmin = min(dmin, d);
        if (d < DistanceThreshold) {
            ++reaching;
            mask |= 1u << k;
        }
    }
}

void CountCell(uint3 c, float dmin, uint reaching)
{
    if (reaching > 0u && dmin > -DistanceThreshold) {
        uint previous;
        InterlockedAdd(RWCellCountTexture[c], reaching, previous);
        int scaled = int(clamp(dmin * 1000000.0f, -2000000000.0f, 2000000000.0f));
        int previousDistance;
        InterlockedMin(RWBrickDistanceTexture[c], scaled, previousDistance);
    }
}

// Lists the reaching candidates of a refined cell, counted the way the
// count pass counted them (so a cell never writes past its allocation).
void AssignCell(uint3 c, uint first, uint count, bool fromIndexList)
{
    uint offset = CellOffsetTexture.Load(int4(c, 0));
    if (offset == MESHING_NO_OFFSET) return;
    float dmin;
    uint reaching, mask;
    ScanCandidates(c, first, count, fromIndexList, dmin, reaching, mask);
    if (reaching == 0u || dmin <= -DistanceThreshold) return;
    uint base;
    InterlockedAdd(RWCellCountTexture[c], countbits(mask), base);
    uint written = 0u;
    for (uint k = 0u; k < count; ++k) {
        if ((mask & (1u << k)) == 0u) continue;
        uint slot = offset + base + written;
        ++written;
        if (slot < IndexCapacity)
            RWCellParticleIndexBuffer[slot] = fromIndexList ? CellParticleIndexBuffer[first + k] : first + k;
    }
}

uint3 EntryCell(uint4 entry) { return uint3(entry.x & 0xFFFFu, entry.x >> 16, entry.y); }

[numthreads(4, 4, 4)]
void CountParticlesInCellsRootCS(uint3 t : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    float dmin;
    uint reaching, mask;
    ScanCandidates(t, group.x * MESHING_CANDIDATES, MESHING_CANDIDATES, false, dmin, reaching, mask);
    CountCell(t, dmin, reaching);
}

[numthreads(4, 4, 4)]
void CountParticlesInCellsLevelCS(uint3 t : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint4 entry = WorkloadBuffer[group.x];
    uint3 c = EntryCell(entry) * 4u + t;
    float dmin;
    uint reaching, mask;
    ScanCandidates(c, entry.z, min(entry.w, MESHING_CANDIDATES), true, dmin, reaching, mask);
    CountCell(c, dmin, reaching);
}

[numthreads(4, 4, 4)]
void AssignParticlesToCellsRootCS(uint3 t : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    AssignCell(t, group.x * MESHING_CANDIDATES, MESHING_CANDIDATES, false);
}

[numthreads(4, 4, 4)]
void AssignParticlesToCellsLevelCS(uint3 t : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint4 entry = WorkloadBuffer[group.x];
    AssignCell(EntryCell(entry) * 4u + t, entry.z, min(entry.w, MESHING_CANDIDATES), true);
}

[numthreads(4, 4, 4)]
void AllocateCellsRootCS(uint3 c : SV_DispatchThreadID)
{
    if (any(int3(c) >= int3(GridWidth, GridHeight, GridDepth))) return;
    float dist = float(BrickDistanceTexture.Load(int4(c, 0))) * 0.000001f;
    uint offset = MESHING_NO_OFFSET;
    float brickIndexDistance = dist < 0.0f ? dist + 0.5f * CellSize : dist;
    if (-DistanceThreshold < dist && dist < DistanceThreshold) {
        uint count = CellCountTexture.Load(int4(c, 0));
        uint start;
        InterlockedAdd(RWCounterBuffer[0], count, start);
        if (start + count <= IndexCapacity && start + count >= start) {
            offset = start;
            brickIndexDistance = 100000.0f;
        }
    }
    RWCellOffsetTexture[c] = offset;
    RWBrickIndexDistanceTexture[c] = brickIndexDistance;
}

// Entries are reserved in the count buffer's second word first, so the
// buffer never takes more than it holds.
void AppendWorkload(uint4 entry)
{
    uint reserved;
    InterlockedAdd(RWCounterBuffer[1], 1u, reserved);
    if (reserved < WorkloadCapacity) RWWorkloadBuffer.Append(entry);
}

[numthreads(4, 4, 4)]
void GenerateWorkloadCS(uint3 c : SV_DispatchThreadID)
{
    if (any(int3(c) >= int3(GridWidth, GridHeight, GridDepth))) return;
    uint n = CellCountTexture.Load(int4(c, 0));
    uint offset = CellOffsetTexture.Load(int4(c, 0));
    if (offset == MESHING_NO_OFFSET) return;
    for (uint j = 0u; j * MESHING_CANDIDATES < n; ++j)
        AppendWorkload(uint4(c.x | (c.y << 16), c.z, offset + j * MESHING_CANDIDATES,
                             min(n - j * MESHING_CANDIDATES, MESHING_CANDIDATES)));
}

[numthreads(4, 4, 4)]
void GenerateWorkloadLastCS(uint3 c : SV_DispatchThreadID)
{
    if (any(int3(c) >= int3(GridWidth, GridHeight, GridDepth))) return;
    uint n = CellCountTexture.Load(int4(c, 0));
    uint offset = CellOffsetTexture.Load(int4(c, 0));
    if (n > 0u && offset != MESHING_NO_OFFSET)
        AppendWorkload(uint4(c.x | (c.y << 16), c.z, offset, min(n, MESHING_LAST_CANDIDATES)));
}

[numthreads(4, 4, 4)]
void GenerateDistancesBaseCS(uint3 v : SV_DispatchThreadID)
{
    if (any(int3(v) >= int3(GridWidth, GridHeight, GridDepth))) return;
    float d = BrickIndexDistanceTexture0.Load(int4(v >> 6, 0));
    float d1 = BrickIndexDistanceTexture1.Load(int4(v >> 4, 0));
    if (d1 < 100.0f) d = d1;
    float d2 = BrickIndexDistanceTexture2.Load(int4(v >> 2, 0));
    if (d2 < 100.0f) d = d2;
    RWDistanceTexture[v] = d;
}

[numthreads(4, 4, 4)]
void GenerateMinDistancesCS(uint3 t : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint4 entry = WorkloadBuffer[group.x];
    uint3 v = EntryCell(entry) * 4u + t;
    float3 p = (float3(v) + 0.5f) * InvGridSize;
    float d = 10000.0f;
    uint count = min(entry.w, MESHING_LAST_CANDIDATES);
    for (uint k = 0u; k < count; ++k) {
        uint slot = entry.z + k;
        if (slot >= IndexCapacity) break;
        float4 e = CandidateParticle(CellParticleIndexBuffer[slot]);
        if (e.w > 0.0f) d = min(d, ParticleDistance(p, e));
    }
    RWDistanceTexture[v] = d;
}

[numthreads(4, 4, 4)]
void GenerateSmoothMinDistancesCS(uint3 t : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint4 entry = WorkloadBuffer[group.x];
    uint3 v = EntryCell(entry) * 4u + t;
    float3 p = (float3(v) + 0.5f) * InvGridSize;
    float d1 = 10000.0f, d2 = 10000.0f, r1 = 0.0f, r2 = 0.0f;
    uint count = min(entry.w, MESHING_LAST_CANDIDATES);
    for (uint k = 0u; k < count; ++k) {
        uint slot = entry.z + k;
        if (slot >= IndexCapacity) break;
        float4 e = CandidateParticle(CellParticleIndexBuffer[slot]);
        if (e.w <= 0.0f) continue;
        float d = ParticleDistance(p, e);
        if (d < d1) {
            d2 = d1;
            r2 = r1;
            d1 = d;
            r1 = e.w;
        } else if (d < d2) {
            d2 = d;
            r2 = e.w;
        }
    }
    float h = BlobAmount * sqrt(ParticleSize * max(r1, r2));
    float blend = max(h - abs(d1 - d2), 0.0f);
    RWDistanceTexture[v] = h > 0.0f ? min(d1, d2) - blend * blend / (4.0f * h) : min(d1, d2);
}

technique11 GatherActiveParticles { pass P0 { SetComputeShader(CompileShader(cs_5_0, GatherActiveParticlesCS())); } }
technique11 CountParticlesInCellsRoot { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountParticlesInCellsRootCS())); } }
technique11 CountParticlesInCellsLevel { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountParticlesInCellsLevelCS())); } }
technique11 AssignParticlesToCellsRoot { pass P0 { SetComputeShader(CompileShader(cs_5_0, AssignParticlesToCellsRootCS())); } }
technique11 AssignParticlesToCellsLevel { pass P0 { SetComputeShader(CompileShader(cs_5_0, AssignParticlesToCellsLevelCS())); } }
technique11 AllocateCellsRoot { pass P0 { SetComputeShader(CompileShader(cs_5_0, AllocateCellsRootCS())); } }
technique11 GenerateWorkload { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateWorkloadCS())); } }
technique11 GenerateWorkloadLast { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateWorkloadLastCS())); } }
technique11 GenerateDistancesBase { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistancesBaseCS())); } }
technique11 GenerateMinDistances { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateMinDistancesCS())); } }
technique11 GenerateSmoothMinDistances { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateSmoothMinDistancesCS())); } }
