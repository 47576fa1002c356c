// The 3D grid fluid: projection, advection, vorticity confinement, density
// diffusion, damping and the particle-to-grid helpers, one pass per cell.
//
// Every grid pass draws into a volume, one quad per slice (the slice
// geometry, or four slice quads of 4 x 4 cells per active block with the
// "Instanced" techniques); the geometry shader routes each quad to its
// slice and the pixel shader runs once per cell with the cell index from
// its pixel position and slice. Cell c has its centre at (c + 0.5) x
// InvGridSize in normalised grid coordinates; velocities are displacements
// in those coordinates per second.
//
// Every integer read goes through a bounded load: a cell outside the grid
// is either clamped onto the border or reads 0, as each pass states, and
// the solver refuses volumes smaller than the grid; nothing relies on the
// driver for out-of-range reads.

float CurrentTime : CURRENTTIME;
float TimeDelta : TIMEDELTA;
float DiffuseA : DIFFUSEA;
float DiffuseInvC : DIFFUSEINVC;
float VorticityConfinementScale : VORTICITYCONFINEMENTSCALE;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
float Dampening : DAMPENING;
float4 Dampening4 : DAMPENING4;
int3 GridDimensions : GRIDDIMENSIONS;
float3 VelocityPosition : VELOCITYPOSITION;
float3 VelocityDirection : VELOCITYDIRECTION;
float VelocityRadius : VELOCITYRADIUS;
float CurlNoiseAmount : CURLNOISEAMOUNT;
float NoiseScale : NOISESCALE;
// Non-zero when the velocity volume has the grid's own size: its value at a
// cell centre is then the cell's own, read by index instead of filtered.
int VelocityAtCells : VELOCITYATCELLS;

Texture3D<float4> VelocityTexture : VELOCITYTARGET;
Texture3D<float4> DensityTexture : DENSITYTARGET;
Texture3D<float4> ProjectDensityTexture : PROJECTDENSITYTARGET;
Texture3D<float4> ProjectTexture : PROJECTTARGET;
Texture3D<float4> Project0Texture : PROJECT0TARGET;
Texture3D<float4> AdvectTexture : ADVECTTARGET;
Texture3D<float4> AdvectForwardTexture : ADVECTFORWARDTARGET;
Texture3D<float4> AdvectReverseTexture : ADVECTREVERSETARGET;
Texture3D<float4> VorticityTexture : VORTICITYTARGET;
Texture3D<float4> ObstacleTexture : OBSTACLETEXTURE;
Texture3D<float4> ObstacleVelocityTexture : OBSTACLEVELOCITYTEXTURE;
Texture3D<float4> PrevVelocityTexture : PREVVELOCITYTARGET;
Texture3D<uint> ActiveCellBuffer : ACTIVECELLBUFFER;
RWTexture3D<uint> RWActiveCellBuffer : RWACTIVECELLBUFFER;
StructuredBuffer<uint> QuadBuffer : QUADBUFFER;
AppendStructuredBuffer<uint> RWQuadBuffer : RWQUADBUFFER;
Texture2D<float4> FlowNoiseTexture : FLOWNOISETEXTURE;

SamplerState FilteredClampSampler {
    Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP;
};
SamplerState PointClampSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AdditiveBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

// ---- geometry: slices and active blocks

struct SliceVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
};

struct CellFragment {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    nointerpolation uint cellZ : TEXCOORD1;
    uint slice : SV_RenderTargetArrayIndex;
};

SliceVertex SliceVS(float3 position : POSITION)
{
    SliceVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, position.z);
    return o;
}

[maxvertexcount(3)]
void SliceGS(triangle SliceVertex input[3], inout TriangleStream<CellFragment> output)
{
    uint slice = uint(max(floor((input[0].uvw.z * 0.5 + 0.5) * GridSize.z + 0.0001), 0.0));
    [unroll] for (int k = 0; k < 3; ++k) {
        CellFragment o;
        o.position = input[k].position;
        o.uvw = float3(input[k].uvw.xy, (float(slice) + 0.5) * InvGridSize.z);
        o.cellZ = slice;
        o.slice = slice;
        output.Append(o);
    }
}

struct BlockVertex {
    float4 position : SV_Position;
    nointerpolation uint block : TEXCOORD0;
};

BlockVertex BlockVS(uint id : SV_VertexID)
{
    BlockVertex o;
    o.position = float4(0, 0, 0, 1);
    uint count, stride;
    QuadBuffer.GetDimensions(count, stride);
    // An index past the buffer draws nothing (bit 31 marks it).
    o.block = id < count ? QuadBuffer[id] : 0x80000000u;
    return o;
}

// The clip-space corner (0 or 1 in x and y) of a 4 x 4 cell tile.
float4 BlockCorner(uint3 block, uint corner)
{
    float2 cell = float2(block.xy * 4u) + 4.0 * float2(corner & 1u, corner >> 1);
    return float4(cell.x * InvGridSize.x * 2.0 - 1.0, 1.0 - cell.y * InvGridSize.y * 2.0, 0.0, 1.0);
}

[maxvertexcount(16)]
void BlockGS(point BlockVertex input[1], inout TriangleStream<CellFragment> output)
{
    uint packed = input[0].block;
    if ((packed & 0xFF000000u) != 0u) return;
    uint3 block = uint3(packed & 255u, (packed >> 8) & 255u, (packed >> 16) & 255u);
    [unroll] for (uint k = 0; k < 4; ++k) {
        uint z = block.z * 4u + k;
        if (int(z) >= GridDimensions.z) break;
        [unroll] for (uint corner = 0; corner < 4; ++corner) {
            CellFragment o;
            o.position = BlockCorner(block, corner);
            o.uvw = float3(0.5 * o.position.x + 0.5, 0.5 - 0.5 * o.position.y, (float(z) + 0.5) * InvGridSize.z);
            o.cellZ = z;
            o.slice = z;
            output.Append(o);
        }
        output.RestartStrip();
    }
}

// ---- bounded reads

int3 CellOf(CellFragment f) { return int3(int2(f.position.xy), int(f.cellZ)); }

bool InGrid(int3 c) { return all(c >= 0) && all(c < GridDimensions); }

int3 ClampCell(int3 c) { return clamp(c, int3(0, 0, 0), max(GridDimensions - 1, int3(0, 0, 0))); }

// 0 outside the grid. The solver binds only volumes that cover the grid,
// so a cell inside the grid is inside every volume read.
float4 LoadOrZero(Texture3D<float4> volume, int3 c)
{
    if (!InGrid(c)) return float4(0, 0, 0, 0);
    return volume.Load(int4(c, 0));
}

// The nearest border cell for cells outside the grid.
float4 LoadClamped(Texture3D<float4> volume, int3 c) { return volume.Load(int4(ClampCell(c), 0)); }

float3 CellCoordinate(int3 c) { return float3(c) * InvGridSize; }
float3 CellCentre(int3 c) { return (float3(c) + 0.5) * InvGridSize; }

bool InBorderBand(int3 c) { return any(c <= 4) || any(c >= GridDimensions - 5); }

static const int3 kAxis[3] = { int3(1, 0, 0), int3(0, 1, 0), int3(0, 0, 1) };

// ---- projection

float4 ProjectPass0PS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float d = 0.0;
    [unroll] for (int a = 0; a < 3; ++a)
        d += LoadClamped(VelocityTexture, c + kAxis[a])[a] - LoadClamped(VelocityTexture, c - kAxis[a])[a];
    d *= 0.5;
    return float4(d, d, d, d);
}

// A neighbour on the grid's outermost layer along the axis is a wall: it
// contributes no velocity.
float WallVelocity(int3 c, int a)
{
    int3 n = ClampCell(c);
    if (n[a] == 0 || n[a] == GridDimensions[a] - 1) return 0.0;
    return LoadOrZero(VelocityTexture, n)[a];
}

float4 ProjectPass0BoundaryPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float d = 0.0;
    [unroll] for (int a = 0; a < 3; ++a) d += WallVelocity(c + kAxis[a], a) - WallVelocity(c - kAxis[a], a);
    d *= 0.5;
    return float4(d, d, d, d);
}

float4 DiffuseSolveVelocitiesPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float sum = 0.0;
    [unroll] for (int a = 0; a < 3; ++a)
        sum += LoadClamped(ProjectTexture, c + kAxis[a]).x + LoadClamped(ProjectTexture, c - kAxis[a]).x;
    float p = (sum - LoadClamped(Project0Texture, c).x) * (1.0 / 6.0);
    return float4(p, p, p, p);
}

float4 ProjectPass1PS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float4 u = LoadClamped(VelocityTexture, c);
    float3 g;
    [unroll] for (int a = 0; a < 3; ++a)
        g[a] = LoadClamped(ProjectTexture, c + kAxis[a]).x - LoadClamped(ProjectTexture, c - kAxis[a]).x;
    return float4(u.xyz - 0.5 * g, u.w);
}

float4 ProjectPass1BoundaryPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float4 u = LoadClamped(VelocityTexture, c);
    float centre = LoadClamped(ProjectTexture, c).x;
    float3 v;
    [unroll] for (int a = 0; a < 3; ++a) {
        bool low = c[a] == 1, high = c[a] == GridDimensions[a] - 2;
        float plus = high ? centre : LoadClamped(ProjectTexture, c + kAxis[a]).x;
        float minus = low ? centre : LoadClamped(ProjectTexture, c - kAxis[a]).x;
        v[a] = (low || high) ? 0.0 : u[a] - 0.5 * (plus - minus);
    }
    return float4(v, u.w);
}

// ---- advection

float4 AdvectPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float3 v = LoadOrZero(VelocityTexture, c).xyz;
    float3 b = CellCoordinate(c) - v * TimeDelta + 0.5 * InvGridSize;
    float4 value = AdvectTexture.SampleLevel(FilteredClampSampler, b, 0);
    if (InBorderBand(c)) value.xyz = VelocityTexture.SampleLevel(FilteredClampSampler, b, 0).xyz;
    return value * Dampening;
}

float4 AdvectPositionBufferPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float3 p = CellCoordinate(c);
    float3 v = LoadOrZero(VelocityTexture, c).xyz;
    float3 b = p - v * TimeDelta;
    float3 forward = b + VelocityTexture.SampleLevel(FilteredClampSampler, b, 0).xyz * TimeDelta;
    float3 corrected = b + (p - forward);
    float limit = 6.0 * InvGridSize.x;
    float3 offset = corrected - p;
    if (length(offset) > limit) corrected = p + limit * normalize(offset);
    float4 q = saturate(AdvectTexture.SampleLevel(FilteredClampSampler, corrected + 0.5 * InvGridSize, 0));
    return float4(q.xyz + (p - q.xyz) * 0.001, q.w);
}

float3 VelocityAtCentre(int3 c)
{
    if (VelocityAtCells != 0) return LoadOrZero(VelocityTexture, c).xyz;
    return VelocityTexture.SampleLevel(FilteredClampSampler, CellCentre(c), 0).xyz;
}

float4 AdvectSimplePS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float3 u = CellCentre(c);
    return AdvectTexture.SampleLevel(FilteredClampSampler, u - VelocityAtCentre(c) * TimeDelta, 0);
}

// The corrected value is the forward result at the cell plus half the
// round trip's error, limited to the range of the eight source cells
// around the back-traced point so that the correction adds no new extrema.
float4 AdvectMaccormackPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float3 u = CellCentre(c);
    float3 b = u - VelocityAtCentre(c) * TimeDelta;
    float4 value;
    if (InBorderBand(c)) {
        value = AdvectTexture.SampleLevel(FilteredClampSampler, b, 0);
    } else {
        // The eight cells whose centres surround the back-traced point
        // (point samples at the corners +-0.5 cell around the nearest cell
        // corner, clamped onto the grid), read by index.
        int3 upper = int3(floor(b * GridSize + 0.5));
        float4 lo = float4(1e30, 1e30, 1e30, 1e30), hi = -lo;
        [unroll] for (int k = 0; k < 8; ++k) {
            float4 s = LoadClamped(AdvectTexture, upper - 1 + int3(k & 1, (k >> 1) & 1, (k >> 2) & 1));
            lo = min(lo, s);
            hi = max(hi, s);
        }
        float4 forward = LoadOrZero(AdvectForwardTexture, c);
        value = clamp(forward + 0.5 * (LoadOrZero(AdvectTexture, c) - LoadOrZero(AdvectReverseTexture, c)), lo, hi);
    }
    return value * Dampening4;
}

float4 DampenVelocitiesPS(CellFragment f) : SV_Target
{
    return LoadOrZero(VelocityTexture, CellOf(f)) * Dampening;
}

// ---- vorticity confinement

float4 ComputeVorticityPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float3 xp = LoadOrZero(VelocityTexture, c + kAxis[0]).xyz, xm = LoadOrZero(VelocityTexture, c - kAxis[0]).xyz;
    float3 yp = LoadOrZero(VelocityTexture, c + kAxis[1]).xyz, ym = LoadOrZero(VelocityTexture, c - kAxis[1]).xyz;
    float3 zp = LoadOrZero(VelocityTexture, c + kAxis[2]).xyz, zm = LoadOrZero(VelocityTexture, c - kAxis[2]).xyz;
    float3 w = 0.5 * float3((yp.z - ym.z) - (zp.y - zm.y), (zp.x - zm.x) - (xp.z - xm.z),
                            (xp.y - xm.y) - (yp.x - ym.x));
    return float4(w, 0.0);
}

float4 ApplyVorticityPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float3 eta;
    [unroll] for (int a = 0; a < 3; ++a)
        eta[a] = 0.5 * (length(LoadOrZero(VorticityTexture, c + kAxis[a]).xyz)
                        - length(LoadOrZero(VorticityTexture, c - kAxis[a]).xyz));
    float size = length(eta);
    float3 n = size > 0.00001 ? eta / size : eta;
    float3 w = LoadOrZero(VorticityTexture, c).xyz;
    return float4(cross(n, w) * TimeDelta * VorticityConfinementScale, 0.0);
}

// ---- diffusion and helpers

float4 DiffuseSolveDensitiesPS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int a = 0; a < 3; ++a)
        sum += LoadOrZero(ProjectDensityTexture, c + kAxis[a]) + LoadOrZero(ProjectDensityTexture, c - kAxis[a]);
    return (LoadOrZero(DensityTexture, c) + DiffuseA * sum) * DiffuseInvC;
}

float4 NormaliseTargetPS(CellFragment f) : SV_Target
{
    float4 v = LoadOrZero(VelocityTexture, CellOf(f));
    return v.w > 0.0001 ? v / v.w : float4(0, 0, 0, 0);
}

float4 GetVelocityDifferencePS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float4 previous = LoadOrZero(PrevVelocityTexture, c);
    float4 q = previous.w > 0.0001 ? previous / previous.w : float4(0, 0, 0, 0);
    return float4(LoadOrZero(VelocityTexture, c).xyz - q.xyz, q.w);
}

float4 GeneratePositionBufferPS(CellFragment f) : SV_Target
{
    return float4(CellCoordinate(CellOf(f)), 1.0);
}

float4 AddUpdraftVelocityPS(CellFragment f) : SV_Target
{
    return float4(LoadOrZero(DensityTexture, CellOf(f)).y * VelocityDirection, 0.0);
}

// ---- curl noise over a position buffer

// The lattice gradient of a corner: a row of the flow-noise table picked by
// the corner's coordinates, one column per output channel.
float3 FlowNoiseGradient(int3 corner, int column)
{
    int row = (corner.x + corner.y * 57 + corner.z * 113) & 255;
    return FlowNoiseTexture.Load(int3(column & 3, row, 0)).xyz;
}

float Quintic(float t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Gradient noise of one channel (column) at q.
float FlowNoise(float3 q, int column)
{
    float3 i = floor(q), t = q - i;
    int3 base = int3(i);
    float3 fade = float3(Quintic(t.x), Quintic(t.y), Quintic(t.z));
    float result = 0.0;
    [unroll] for (int k = 0; k < 8; ++k) {
        int3 o = int3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
        float weight = (o.x ? fade.x : 1.0 - fade.x) * (o.y ? fade.y : 1.0 - fade.y) * (o.z ? fade.z : 1.0 - fade.z);
        result += weight * dot(FlowNoiseGradient(base + o, column), t - float3(o));
    }
    return result;
}

float4 RenderCurlNoisePS(CellFragment f) : SV_Target
{
    int3 c = CellOf(f);
    float3 p = CellCoordinate(c);
    float3 q = frac(p * NoiseScale / 1024.0) * 1024.0;
    const float h = 0.0001;
    float dx = FlowNoise(q + float3(h, 0, 0), 0) - FlowNoise(q, 0);
    float dz = FlowNoise(q + float3(0, 0, h), 1) - FlowNoise(q, 1);
    float3 d = float3(dx * 5000.0, 0.5, dz * 5000.0) * CurlNoiseAmount * 0.03;
    if (any(c <= 1) || any(c >= GridDimensions - 2)) d = float3(0, 0, 0);
    float4 s = AdvectTexture.SampleLevel(FilteredClampSampler, p - d + 0.5 * InvGridSize, 0);
    return float4(s.xyz + (p - s.xyz) * 0.02, 1.0);
}

// ---- the slice atlas of a volume

struct AtlasVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
};

float4 AtlasPosition(float2 corner, uint slice)
{
    float2 tile = float2(slice % 16u, slice / 16u);
    return float4(-1.0 + (tile.x + corner.x) * 0.125, 1.0 - (tile.y + corner.y) * 0.25, 0.0, 1.0);
}

AtlasVertex VisualiseVS(float3 position : POSITION)
{
    AtlasVertex o;
    float2 corner = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    uint slice = uint(max(floor((position.z * 0.5 + 0.5) * GridSize.z + 0.0001), 0.0));
    o.position = AtlasPosition(corner, slice);
    o.uvw = float3(corner, (float(slice) + 0.5) * InvGridSize.z);
    return o;
}

// Emits the same fragments as the cell passes (one stream type per effect).
[maxvertexcount(16)]
void VisualiseBlockGS(point BlockVertex input[1], inout TriangleStream<CellFragment> output)
{
    uint packed = input[0].block;
    if ((packed & 0xFF000000u) != 0u) return;
    uint3 block = uint3(packed & 255u, (packed >> 8) & 255u, (packed >> 16) & 255u);
    [unroll] for (uint k = 0; k < 4; ++k) {
        uint z = block.z * 4u + k;
        if (int(z) >= GridDimensions.z) break;
        [unroll] for (uint corner = 0; corner < 4; ++corner) {
            float2 cell = float2(block.xy * 4u) + 4.0 * float2(corner & 1u, corner >> 1);
            float2 uv = cell * InvGridSize.xy;
            CellFragment o;
            o.position = AtlasPosition(uv, z);
            o.uvw = float3(uv, (float(z) + 0.5) * InvGridSize.z);
            o.cellZ = z;
            o.slice = 0;
            output.Append(o);
        }
        output.RestartStrip();
    }
}

float4 VisualiseColour(float3 uvw) { return abs(DensityTexture.SampleLevel(FilteredClampSampler, uvw, 0)) * 10.0; }

float4 VisualisePS(AtlasVertex v) : SV_Target { return VisualiseColour(v.uvw); }

float4 VisualiseBlockPS(CellFragment f) : SV_Target { return VisualiseColour(f.uvw); }

// ---- active blocks

uint3 BlockCounts() { return uint3(max(GridDimensions / 4, int3(1, 1, 1))); }

[numthreads(4, 4, 4)]
void FindActiveCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint3 counts = BlockCounts();
    uint w, h, d;
    RWActiveCellBuffer.GetDimensions(w, h, d);
    if (any(id >= counts) || any(id >= uint3(w, h, d))) return;
    uint active = 0u;
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                float3 v = LoadOrZero(VelocityTexture, int3(id * 4u) + int3(x, y, z)).xyz;
                if (dot(v, v) > 0.001) active = 1u;
            }
    RWActiveCellBuffer[id] = active;
}

uint ActiveAt(int3 b)
{
    uint w, h, d;
    ActiveCellBuffer.GetDimensions(w, h, d);
    if (any(b < 0) || any(b >= int3(w, h, d))) return 0u;
    return ActiveCellBuffer.Load(int4(b, 0));
}

[numthreads(4, 4, 4)]
void GenerateActiveCellGeometryCS(uint3 id : SV_DispatchThreadID)
{
    uint3 counts = BlockCounts();
    if (any(id >= counts)) return;
    // The buffer holds one element per block and each block appends at
    // most once: the count never passes its end.
    bool near = false;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                if (ActiveAt(int3(id) + int3(x, y, z)) != 0u) near = true;
    uint packed = (id.x & 255u) | ((id.y & 255u) << 8) | ((id.z & 255u) << 16);
    if (near) RWQuadBuffer.Append(packed);
}

// ---- techniques

#define CELL_PASS(name, ps, blend)                                                                                 \
    technique11 name                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, SliceVS()));                                                     \
            SetGeometryShader(CompileShader(gs_5_0, SliceGS()));                                                   \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                                           \
            SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                  \
            SetDepthStencilState(NoDepth, 0);                                                                      \
            SetRasterizerState(NoCull);                                                                            \
        }                                                                                                          \
    }

#define BLOCK_PASS(name, ps, blend)                                                                                \
    technique11 name                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, BlockVS()));                                                     \
            SetGeometryShader(CompileShader(gs_5_0, BlockGS()));                                                   \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                                           \
            SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                  \
            SetDepthStencilState(NoDepth, 0);                                                                      \
            SetRasterizerState(NoCull);                                                                            \
        }                                                                                                          \
    }

CELL_PASS(ProjectPass0, ProjectPass0PS, NoBlend)
BLOCK_PASS(ProjectPass0Instanced, ProjectPass0PS, NoBlend)
CELL_PASS(ProjectPass0Boundary, ProjectPass0BoundaryPS, NoBlend)
CELL_PASS(DiffuseSolveVelocities, DiffuseSolveVelocitiesPS, NoBlend)
BLOCK_PASS(DiffuseSolveVelocitiesInstanced, DiffuseSolveVelocitiesPS, NoBlend)
CELL_PASS(ProjectPass1, ProjectPass1PS, NoBlend)
BLOCK_PASS(ProjectPass1Instanced, ProjectPass1PS, NoBlend)
CELL_PASS(ProjectPass1Boundary, ProjectPass1BoundaryPS, NoBlend)
CELL_PASS(Advect, AdvectPS, NoBlend)
CELL_PASS(AdvectPositionBuffer, AdvectPositionBufferPS, NoBlend)
CELL_PASS(AdvectSimple, AdvectSimplePS, NoBlend)
CELL_PASS(AdvectMaccormack, AdvectMaccormackPS, NoBlend)
CELL_PASS(DampenVelocities, DampenVelocitiesPS, NoBlend)
CELL_PASS(ComputeVorticity, ComputeVorticityPS, NoBlend)
BLOCK_PASS(ComputeVorticityInstanced, ComputeVorticityPS, NoBlend)
CELL_PASS(ApplyVorticity, ApplyVorticityPS, AdditiveBlend)
BLOCK_PASS(ApplyVorticityInstanced, ApplyVorticityPS, AdditiveBlend)
CELL_PASS(DiffuseSolveDensities, DiffuseSolveDensitiesPS, NoBlend)
CELL_PASS(NormaliseTarget, NormaliseTargetPS, NoBlend)
CELL_PASS(GetVelocityDifference, GetVelocityDifferencePS, NoBlend)
CELL_PASS(GeneratePositionBuffer, GeneratePositionBufferPS, NoBlend)
CELL_PASS(AddUpdraftVelocity, AddUpdraftVelocityPS, AdditiveBlend)
CELL_PASS(RenderCurlNoise, RenderCurlNoisePS, NoBlend)

technique11 VisualiseTarget
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualiseVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, VisualisePS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 VisualiseTargetInstanced
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, BlockVS()));
        SetGeometryShader(CompileShader(gs_5_0, VisualiseBlockGS()));
        SetPixelShader(CompileShader(ps_5_0, VisualiseBlockPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 FindActiveCells
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, FindActiveCellsCS())); }
}

technique11 GenerateActiveCellGeometry
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateActiveCellGeometryCS())); }
}
