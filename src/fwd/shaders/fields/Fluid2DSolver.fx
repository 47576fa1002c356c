// The 2D grid fluid in the stable-fluids style: sources, pressure
// projection, vorticity confinement, density diffusion and semi-Lagrangian
// advection, one full-screen triangle per pass. A pixel is a cell; integer
// reads of cells outside the grid (or outside the texture read) give 0.
// Velocities are in grid fractions per second (1 crosses the grid in one
// second).

float TimeDelta : TIMEDELTA;
float DiffuseA : DIFFUSEA;
float DiffuseInvC : DIFFUSEINVC;
float VorticityConfinementScale : VORTICITYCONFINEMENTSCALE;
float2 GridSize : GRIDSIZE;
float2 InvGridSize : INVGRIDSIZE;
float Dampening : DAMPENING;
int Wrapped : WRAPPED;
int2 GridDimensions : GRIDDIMENSIONS;

Texture2D<float4> VelocityTexture : VELOCITYTARGET;
Texture2D<float4> DensityTexture : DENSITYTARGET;
Texture2D<float4> ProjectDensityTexture : PROJECTDENSITYTARGET;
Texture2D<float4> ProjectTexture : PROJECTTARGET;
Texture2D<float4> Project0Texture : PROJECT0TARGET;
Texture2D<float4> AdvectTexture : ADVECTTARGET;
Texture2D<float4> VorticityTexture : VORTICITYTARGET;
Texture2D<float4> ObstacleTexture : OBSTACLETEXTURE;
Texture2D<float4> ObstacleVelocityTexture : OBSTACLEVELOCITYTEXTURE;
Texture2D<float4> NewVelocityTexture : NEWVELOCITYTEXTURE;
Texture2D<float4> NewDensityTexture : NEWDENSITIYTEXTURE;

SamplerState FilteredClampSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState FilteredWrapSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = WRAP; AddressV = WRAP; };

BlendState NoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; };
BlendState AdditiveBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
BlendState SubtractiveBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = REV_SUBTRACT;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = REV_SUBTRACT;
};
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; FillMode = SOLID; };

struct GridVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

GridVertex GridVS(float3 position : POSITION)
{
    GridVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uv = 0.5 * position.xy + 0.5;
    return o;
}

int2 CellOf(GridVertex v) { return int2(v.position.xy); }

float4 LoadCell(Texture2D<float4> source, int2 c)
{
    uint w, h;
    source.GetDimensions(w, h);
    if (any(c < 0) || any(c >= GridDimensions) || any(c >= int2(w, h))) return float4(0, 0, 0, 0);
    return source.Load(int3(c, 0));
}

static const int2 kRight = int2(1, 0);
static const int2 kDown = int2(0, 1);

bool IsBoundary(int2 c) { return LoadCell(ObstacleVelocityTexture, c).a > 0.9; }

// ---- projection

float4 ProjectPass0PS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float d = 0.5 * ((LoadCell(VelocityTexture, c + kRight).x - LoadCell(VelocityTexture, c - kRight).x)
                     + (LoadCell(VelocityTexture, c + kDown).y - LoadCell(VelocityTexture, c - kDown).y));
    return float4(d, d, d, d);
}

float2 NeighbourVelocity(int2 n)
{
    float4 wall = LoadCell(ObstacleVelocityTexture, n);
    return wall.a > 0.9 ? wall.xy : LoadCell(VelocityTexture, n).xy;
}

float4 ProjectPass0ObstaclesPS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float d = 0.5 * ((NeighbourVelocity(c + kRight).x - NeighbourVelocity(c - kRight).x)
                     + (NeighbourVelocity(c + kDown).y - NeighbourVelocity(c - kDown).y));
    return float4(d, d, d, d);
}

float4 DiffuseSolveVelocitiesPS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float p = 0.25 * (LoadCell(ProjectTexture, c + kRight).x + LoadCell(ProjectTexture, c - kRight).x
                      + LoadCell(ProjectTexture, c + kDown).x + LoadCell(ProjectTexture, c - kDown).x
                      - LoadCell(Project0Texture, c).x);
    return float4(p, p, p, p);
}

float4 ProjectPass1PS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float4 u = LoadCell(VelocityTexture, c);
    float gx = LoadCell(ProjectTexture, c + kRight).x - LoadCell(ProjectTexture, c - kRight).x;
    float gy = LoadCell(ProjectTexture, c + kDown).x - LoadCell(ProjectTexture, c - kDown).x;
    return float4(u.x - 0.5 * gx, u.y - 0.5 * gy, 0.1 * u.z, u.w);
}

// One axis of the walled gradient step: a wall neighbour counts with the
// centre's pressure, and a wall on either side imposes its own velocity.
float WalledComponent(int2 c, int2 axis, int component, float centre, float projected)
{
    bool plusWall = IsBoundary(c + axis), minusWall = IsBoundary(c - axis);
    float plus = plusWall ? centre : LoadCell(ProjectTexture, c + axis).x;
    float minus = minusWall ? centre : LoadCell(ProjectTexture, c - axis).x;
    if (plusWall) return LoadCell(ObstacleVelocityTexture, c + axis)[component];
    if (minusWall) return LoadCell(ObstacleVelocityTexture, c - axis)[component];
    return projected - 0.5 * (plus - minus);
}

float4 ProjectPass1ObstaclesPS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float4 u = LoadCell(VelocityTexture, c);
    float4 own = LoadCell(ObstacleVelocityTexture, c);
    if (own.a > 0.9) return float4(own.xyz, u.w);
    float centre = LoadCell(ProjectTexture, c).x;
    return float4(WalledComponent(c, kRight, 0, centre, u.x), WalledComponent(c, kDown, 1, centre, u.y), 0.0, u.w);
}

float4 DiffuseSolveDensitiesPS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float4 sum = LoadCell(ProjectDensityTexture, c + kRight) + LoadCell(ProjectDensityTexture, c - kRight)
                 + LoadCell(ProjectDensityTexture, c + kDown) + LoadCell(ProjectDensityTexture, c - kDown);
    return (LoadCell(DensityTexture, c) + DiffuseA * sum) * DiffuseInvC;
}

// ---- advection: a two-step back-trace from the cell's corner coordinate

float2 AdvectSource(int2 c)
{
    float2 corner = float2(c) * InvGridSize;
    float2 a = LoadCell(VelocityTexture, c).xy;
    float2 b = corner - a * TimeDelta;
    float2 w = VelocityTexture.SampleLevel(FilteredWrapSampler, b + 0.5 * InvGridSize, 0).xy;
    return corner - w * TimeDelta + 0.5 * InvGridSize;
}

float4 AdvectPS(GridVertex v) : SV_Target
{
    return AdvectTexture.SampleLevel(FilteredWrapSampler, AdvectSource(CellOf(v)), 0) * Dampening;
}

float4 AdvectClampedPS(GridVertex v) : SV_Target
{
    return AdvectTexture.SampleLevel(FilteredClampSampler, AdvectSource(CellOf(v)), 0) * Dampening;
}

float4 DampenVelocitiesPS(GridVertex v) : SV_Target
{
    return LoadCell(VelocityTexture, CellOf(v)) * Dampening;
}

// ---- vorticity confinement

float4 ComputeVorticityPS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float w = (LoadCell(VelocityTexture, c + kRight).y - LoadCell(VelocityTexture, c - kRight).y)
              - (LoadCell(VelocityTexture, c + kDown).x - LoadCell(VelocityTexture, c - kDown).x);
    return float4(w, w, w, w);
}

float4 ApplyVorticityPS(GridVertex v) : SV_Target
{
    int2 c = CellOf(v);
    float2 g = float2(abs(LoadCell(VorticityTexture, c + kDown).x) - abs(LoadCell(VorticityTexture, c - kDown).x),
                      abs(LoadCell(VorticityTexture, c + kRight).x) - abs(LoadCell(VorticityTexture, c - kRight).x));
    float size = length(g);
    if (size > 0.00001) g /= size;
    float s = TimeDelta * VorticityConfinementScale;
    return float4(g.x * s, -g.y * s, 0.0, 0.0);
}

// ---- helpers

float4 NormaliseTargetPS(GridVertex v) : SV_Target
{
    float4 value = LoadCell(VelocityTexture, CellOf(v));
    return value.w > 0.0001 ? value / value.w : float4(0, 0, 0, 0);
}

float4 VisualiseTargetPS(GridVertex v) : SV_Target
{
    return abs(DensityTexture.SampleLevel(FilteredClampSampler, v.uv, 0)) * 10.0;
}

struct BoundaryOutput {
    float4 mask : SV_Target0;
    float4 velocity : SV_Target1;
};

BoundaryOutput GenerateBoundaryPS(GridVertex v)
{
    int2 c = CellOf(v);
    int2 last = GridDimensions - 1;
    float mask = (c.x == 0 || c.y == 0 || c.x == last.x || c.y == last.y) ? 1.0 : 0.0;
    float vx = c.x == last.x ? -1.0 : (c.x == 0 ? 1.0 : 0.0);
    float vy = c.y == last.y ? 1.0 : (c.y == 0 ? -1.0 : 0.0);
    BoundaryOutput o;
    o.mask = float4(mask, mask, mask, mask);
    o.velocity = float4(vx, vy, 0.0, mask);
    return o;
}

float4 AddVelocitiesPS(GridVertex v) : SV_Target
{
    float2 added = NewVelocityTexture.SampleLevel(FilteredClampSampler, float2(v.uv.x, 1.0 - v.uv.y), 0).xy;
    return float4(clamp(added, -1.0, 1.0), 0.0, 0.0);
}

float4 AddDensitiesPS(GridVertex v) : SV_Target
{
    return NewDensityTexture.SampleLevel(FilteredClampSampler, v.uv, 0) * 0.01;
}

#define GRID_PASS(name, ps, blend)                                                                                 \
    technique11 name                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, GridVS()));                                                      \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                                           \
            SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                  \
            SetDepthStencilState(NoDepthState, 0);                                                                 \
            SetRasterizerState(DefaultRasterState);                                                                \
        }                                                                                                          \
    }

GRID_PASS(ProjectPass0, ProjectPass0PS, NoBlend)
GRID_PASS(ProjectPass0Obstacles, ProjectPass0ObstaclesPS, NoBlend)
GRID_PASS(DiffuseSolveVelocities, DiffuseSolveVelocitiesPS, NoBlend)
GRID_PASS(DiffuseSolveVelocitiesObstacles, DiffuseSolveVelocitiesPS, NoBlend)
GRID_PASS(ProjectPass1, ProjectPass1PS, NoBlend)
GRID_PASS(ProjectPass1Obstacles, ProjectPass1ObstaclesPS, NoBlend)
GRID_PASS(DiffuseSolveDensities, DiffuseSolveDensitiesPS, NoBlend)
GRID_PASS(Advect, AdvectPS, NoBlend)
GRID_PASS(AdvectClamped, AdvectClampedPS, NoBlend)
GRID_PASS(DampenVelocities, DampenVelocitiesPS, NoBlend)
GRID_PASS(ComputeVorticity, ComputeVorticityPS, NoBlend)
GRID_PASS(ApplyVorticity, ApplyVorticityPS, AdditiveBlend)
GRID_PASS(NormaliseTarget, NormaliseTargetPS, NoBlend)
GRID_PASS(VisualiseTarget, VisualiseTargetPS, NoBlend)
GRID_PASS(GenerateBoundary, GenerateBoundaryPS, NoBlend)
GRID_PASS(AddVelocities, AddVelocitiesPS, AdditiveBlend)
GRID_PASS(AddDensities, AddDensitiesPS, AdditiveBlend)
