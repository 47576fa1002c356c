// The meshing particle generator: the emission cells of a procedural
// distance shape in a box, on a fine grid of 16 W x 16 H x 16 D cells found
// through three levels. The meshing runtime compiles this source behind the
// tree's generated EvaluateDistanceFieldLinear; alone, the distance is 1
// everywhere and nothing is listed.
//
// A cell c of a level's grid of N cells stands at ((c + 0.5) / N) x 2 - 1
// taken through WORLD (the box). alpha(x) = saturate(-x x ALPHADISTANCESCALE);
// lo and hi are the smaller and larger alpha at d - r and d + r, with r the
// cell's world radius (GRIDCELLRADIUS).
// "GenerateDistanceFieldLevel0": one thread per coarse cell. Wholly inside
// (lo > 0.99995, not on the box's faces): one emission cell at its centre;
// wholly outside (hi < 0.00005): nothing; else the cell is listed for the
// next level.
// "GenerateDistanceFieldLevelN": one group per listed coarse cell, 4 x 4 x 4
// sub-cells; settled sub-cells that are wholly inside give one emission
// cell at their centre, the others are listed for the last level.
// "GenerateDistanceFieldLevelLast": one group per listed cell, 4 x 4 x 4
// fine cells; a fine cell of alpha above 0.1 is an emission cell of that
// opacity.
// "PrepareLevelArguments": one thread; bounds the count of list LISTSOURCE
// (0 emission cells, 1 level-0 cells, 2 level-1 cells) by LISTCAPACITY and
// writes the dispatch words of one group per listed cell.
//
// Records: an emission cell packs x, y, z (fine cells) and the opacity in
// its four bytes; a listed cell packs x, y, z of its level. The counts live
// in RWLISTCOUNTBUFFER (element 0 the emission cells, 1 and 2 the level
// lists). Every append is bounded by its list's length, every index by its
// buffer's.

#include "ParticleDispatch.fxh"

struct MeshingCellElement { uint v; };

RWStructuredBuffer<MeshingCellElement> RWEmissionCellBuffer : RWEMISSIONCELLBUFFER;
RWStructuredBuffer<MeshingCellElement> RWCellIndexBuffer : RWCELLINDEXBUFFER;
RWStructuredBuffer<MeshingCellElement> RWCellListIndexBuffer : RWCELLLISTINDEXBUFFER;
StructuredBuffer<MeshingCellElement> CellIndexBuffer : CELLINDEXBUFFER;
RWStructuredBuffer<MeshingCellElement> RWListCountBuffer : RWLISTCOUNTBUFFER;
RWStructuredBuffer<MeshingCellElement> RWDrawCallBuffer : RWDRAWCALLBUFFER;
RWTexture3D<uint> RWGridCellIndexTexture : RWGRIDCELLINDEXTEXTURE;

float4x4 MeshingGridWorld : WORLD;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
int GridWidth : GRIDWIDTH;
int GridHeight : GRIDHEIGHT;
int GridDepth : GRIDDEPTH;
float GridCellRadius : GRIDCELLRADIUS;
float AlphaDistanceScale : ALPHADISTANCESCALE;
uint ListSource : LISTSOURCE;
uint ListCapacity : LISTCAPACITY;

#define MESHING_LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
MESHING_LENGTH_OF(RWEmissionCellBuffer)
MESHING_LENGTH_OF(RWCellIndexBuffer)
MESHING_LENGTH_OF(RWCellListIndexBuffer)
MESHING_LENGTH_OF(CellIndexBuffer)
MESHING_LENGTH_OF(RWListCountBuffer)
MESHING_LENGTH_OF(RWDrawCallBuffer)

uint MeshingCountOf(uint k)
{
    return k < Length_RWListCountBuffer() ? RWListCountBuffer[k].v : 0u;
}

uint3 MeshingGrid() { return uint3(max(GridWidth, 0), max(GridHeight, 0), max(GridDepth, 0)); }

uint PackMeshingCell(uint3 c, uint top) { return (c.x & 255u) | ((c.y & 255u) << 8) | ((c.z & 255u) << 16) | (top << 24); }
uint3 UnpackMeshingCell(uint e) { return uint3(e & 255u, (e >> 8) & 255u, (e >> 16) & 255u); }

float MeshingCellDistance(uint3 c)
{
    float3 p = ((float3(c) + 0.5) * InvGridSize) * 2.0 - 1.0;
    float3 w = mul(float4(p, 1.0), MeshingGridWorld).xyz;
#ifdef USE_GENERATED_SHADER
    float4 colour = float4(1.0, 1.0, 1.0, 1.0);
    return EvaluateDistanceFieldLinear(w, colour);
#else
    return 1.0 + 0.0 * w.x;
#endif
}

float MeshingAlpha(float x) { return saturate(-x * AlphaDistanceScale); }

bool MeshingEdgeCell(uint3 c, uint3 n) { return any(c == uint3(0, 0, 0)) || any(c + 1u == n); }

// Appends to a list whose count is element k of RWLISTCOUNTBUFFER: its
// position, or 0xFFFFFFFF when the list is full (the count goes on rising
// and is bounded before anything reads it).
#define MESHING_APPEND(Name, List)                                                                  \
    uint Name(uint k, uint value)                                                                   \
    {                                                                                               \
        if (k >= Length_RWListCountBuffer()) return 0xFFFFFFFFu;                                    \
        uint i;                                                                                     \
        InterlockedAdd(RWListCountBuffer[k].v, 1u, i);                                              \
        if (i >= Length_##List()) return 0xFFFFFFFFu;                                               \
        List[i].v = value;                                                                          \
        return i;                                                                                   \
    }
MESHING_APPEND(AppendListedCell, RWCellIndexBuffer)
MESHING_APPEND(AppendEmissionRecord, RWEmissionCellBuffer)

void AppendEmissionCell(uint3 fine, uint opacity)
{
    AppendEmissionRecord(0u, PackMeshingCell(fine, opacity & 255u));
}

// The listed cell of an indirect level's group; false past the list's
// (bounded) count.
bool ListedMeshingCell(uint3 group, uint k, out uint g, out uint3 cell)
{
    uint n = MeshingCountOf(k);
    g = group.y * FoldDispatchGroups(n).x + group.x;
    cell = uint3(0, 0, 0);
    if (g >= n || g >= Length_CellIndexBuffer()) return false;
    cell = UnpackMeshingCell(CellIndexBuffer[g].v);
    return true;
}

[numthreads(4, 4, 4)]
void GenerateDistanceFieldLevel0CS(uint3 id : SV_DispatchThreadID)
{
    uint3 n = MeshingGrid();
    if (any(id >= n)) return;
    float d = MeshingCellDistance(id);
    float a0 = MeshingAlpha(d - GridCellRadius), a1 = MeshingAlpha(d + GridCellRadius);
    float lo = min(a0, a1), hi = max(a0, a1);
    uint position = 0xFFFFFFFFu;
    if (lo > 0.99995 && !MeshingEdgeCell(id, n))
        AppendEmissionCell(id * 16u + 8u, 255u);
    else if (!(hi < 0.00005))
        position = AppendListedCell(1u, PackMeshingCell(id, 0u));
    RWGridCellIndexTexture[id] = position;
}

[numthreads(4, 4, 4)]
void GenerateDistanceFieldLevelNCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint g;
    uint3 parent;
    if (!ListedMeshingCell(group, 1u, g, parent)) return;
    uint3 n = MeshingGrid();
    uint3 c = parent * 4u + thread;
    uint position = 0xFFFFFFFFu;
    if (all(c < n)) {
        float d = MeshingCellDistance(c);
        float a0 = MeshingAlpha(d - GridCellRadius), a1 = MeshingAlpha(d + GridCellRadius);
        float lo = min(a0, a1), hi = max(a0, a1);
        bool edge = MeshingEdgeCell(c, n);
        if ((lo > 0.9999 && !edge) || hi < 0.00001) {
            if (lo > 0.99995 && !edge) AppendEmissionCell(c * 4u + 2u, 255u);
        } else {
            position = AppendListedCell(2u, PackMeshingCell(c, 0u));
        }
    }
    uint slot = g * 64u + thread.x + 4u * thread.y + 16u * thread.z;
    if (slot < Length_RWCellListIndexBuffer()) RWCellListIndexBuffer[slot].v = position;
}

[numthreads(4, 4, 4)]
void GenerateDistanceFieldLevelLastCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint g;
    uint3 parent;
    if (!ListedMeshingCell(group, 2u, g, parent)) return;
    uint3 c = parent * 4u + thread;
    if (any(c >= MeshingGrid())) return;
    float a = MeshingAlpha(MeshingCellDistance(c));
    if (a > 0.1) AppendEmissionCell(c, uint(saturate(a) * 255.0));
}

[numthreads(1, 1, 1)]
void PrepareLevelArgumentsCS()
{
    uint k = min(ListSource, 2u);
    uint n = min(MeshingCountOf(k), ListCapacity);
    if (k < Length_RWListCountBuffer()) RWListCountBuffer[k].v = n;
    if (Length_RWDrawCallBuffer() < 4u) return;
    uint2 folded = FoldDispatchGroups(n);
    RWDrawCallBuffer[0].v = folded.x;
    RWDrawCallBuffer[1].v = folded.y;
    RWDrawCallBuffer[2].v = 1u;
    RWDrawCallBuffer[3].v = 0u;
}

#define MESHING_COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
MESHING_COMPUTE_TECHNIQUE(GenerateDistanceFieldLevel0)
MESHING_COMPUTE_TECHNIQUE(GenerateDistanceFieldLevelN)
MESHING_COMPUTE_TECHNIQUE(GenerateDistanceFieldLevelLast)
MESHING_COMPUTE_TECHNIQUE(PrepareLevelArguments)
