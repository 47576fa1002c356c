// The point deformer: each vertex (or particle) looks up the four candidate
// points of its cell in the closest-point grid, weighs each by distance
// (1 - d / "Point Falloff Distance", raised to the falloff power), by the
// point's alpha and, with the normal direction weight, by whether the point
// lies in front of the surface; the strongest candidate pushes the vertex
// along its normal (mode 0), pulls it towards the point (1) or pushes it
// away (2), and blends its colour towards the point's colour (colour mode
// 0) or a fixed colour (1). The work is done in world space (World and
// WorldInverse are the deformer's), where the grid's points lie.
#include "DeformerCommon.fxh"
#include "VertexColourWords.fxh"

struct PointActive {
    float4 position;
    float4 colour;
};
StructuredBuffer<PointActive> ActivePointBuffer : ACTIVEPOINTBUFFER;
DEFORMER_READ_BUFFER(uint, PointCountElement, ActivePointCountBuffer, ACTIVEPOINTCOUNTBUFFER)
DEFORMER_READ_BUFFER(float, PointBoundsElement, BoundsBuffer, BOUNDSBUFFER)
// Vertex colours as packed words (objects) or as float4 records (the
// geometry nodes); one of the two is bound.
DEFORMER_WRITE_BUFFER(uint, PointColourElement, RWColourBuffer, RWCOLOURBUFFER)
DEFORMER_WRITE_BUFFER(float4, PointColourFloatElement, RWColourFloatBuffer, RWCOLOURFLOAT4BUFFER)
Texture3D<uint4> CellBuffer : CELLBUFFER;
DEFORMER_LENGTH_OF(ActivePointBuffer)
DEFORMER_LENGTH_OF(ActivePointCountBuffer)
DEFORMER_LENGTH_OF(BoundsBuffer)
DEFORMER_LENGTH_OF(RWColourBuffer)
DEFORMER_LENGTH_OF(RWColourFloatBuffer)

int WorldSpaceDeformer : WORLDSPACEDEFORMER;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float MaxDisplacement : MAXDISPLACEMENT;
Texture2D MaskTexture : MASKTEXTURE;
float MaskTextureAmount : MASKTEXTUREAMOUNT;
uint GridSize : GRIDSIZE;
int PointDisplacementMode : POINTDISPLACEMENTMODE;
int PointColourMode : POINTCOLOURMODE;
float PointFalloffInvDistance : POINTFALLOFFINVDISTANCE;
float PointFalloffPower : POINTFALLOFFPOWER;
float PointNormalDirectionAmount : POINTNORMALDIRECTIONAMOUNT;
float ColourBlendAmount : COLOURBLENDAMOUNT;
float4 PointColour : POINTCOLOUR;

#define POINT_EMPTY 0xFFFFFFFF

struct PointChoice {
    float weight;
    float3 direction; // weight x the winner's direction
    float4 colour;
};

// The strongest of the four candidates of wp's cell; weight 0 when none acts.
PointChoice ChoosePoint(float3 wp, float3 wn)
{
    PointChoice best;
    best.weight = 0.0;
    best.direction = float3(0, 0, 0);
    best.colour = float4(0, 0, 0, 0);
    uint size = max(GridSize, 1u);
    if (Length_BoundsBuffer() < 6)
        return best;
    float3 a = float3(BoundsBuffer[0].v, BoundsBuffer[1].v, BoundsBuffer[2].v);
    float3 b = float3(BoundsBuffer[3].v, BoundsBuffer[4].v, BoundsBuffer[5].v);
    float3 extent = b - a;
    // A grid without extent on an axis (points 0.2 apart) maps to its first cell.
    float3 t = float3(abs(extent.x) > 1e-6 ? saturate((wp.x - a.x) / extent.x) : 0.0,
                      abs(extent.y) > 1e-6 ? saturate((wp.y - a.y) / extent.y) : 0.0,
                      abs(extent.z) > 1e-6 ? saturate((wp.z - a.z) / extent.z) : 0.0);
    uint3 cell = min(uint3(t * float(size)), uint3(size - 1, size - 1, size - 1));
    uint4 candidates = CellBuffer.Load(int4(cell, 0));
    uint count = Length_ActivePointCountBuffer() > 0 ? ActivePointCountBuffer[0].v : 0;
    count = min(count, Length_ActivePointBuffer());
    uint list[4] = {candidates.x, candidates.y, candidates.z, candidates.w};
    for (uint k = 0; k < 4; ++k) {
        uint index = list[k];
        if (index == POINT_EMPTY || index >= count)
            continue;
        PointActive p = ActivePointBuffer[index];
        float3 d = p.position.xyz - wp;
        float dist = length(d);
        float3 dir = dist > 0.0 ? d / dist : d;
        float facing = saturate(10.0 * dot(dir, wn)) - 1.0;
        float closeness = 1.0 - saturate(dist * PointFalloffInvDistance);
        float fall = closeness > 0.0 ? exp2(PointFalloffPower * log2(closeness)) : 0.0;
        float w = (1.0 + PointNormalDirectionAmount * facing) * fall * p.colour.a;
        if (w > best.weight) {
            float3 e = PointDisplacementMode == 0 ? wn : (PointDisplacementMode == 1 ? d : -d);
            float4 colour = PointColourMode == 0 ? p.colour : PointColour;
            colour.a *= w;
            best.weight = w;
            best.direction = w * e;
            best.colour = colour;
        }
    }
    return best;
}

float3 PointClampDisplacement(float3 d)
{
    return clamp(d, -MaxDisplacement, MaxDisplacement);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    DeformerPoint vertexPoint;
    if (!DeformerMeshPoint(i, vertexPoint))
        return;
    float3 wp = mul(float4(vertexPoint.q, 1.0), World).xyz;
    float3 wn = DeformerSafeNormalize(mul(vertexPoint.normal, (float3x3)World));
    PointChoice choice = ChoosePoint(wp, wn);
    float b = saturate(choice.colour.a * ColourBlendAmount);
    if (i < Length_RWColourBuffer()) {
        uint word = RWColourBuffer[i].v;
        // Without a blend the word is written back as it was.
        if (b > 0.0) {
            float4 c0 = UnpackVertexColour(word);
            word = PackVertexColour(saturate(c0 + b * (choice.colour - c0)));
        }
        RWColourBuffer[i].v = word;
    } else if (i < Length_RWColourFloatBuffer()) {
        float4 c0 = RWColourFloatBuffer[i].v;
        RWColourFloatBuffer[i].v = b > 0.0 ? saturate(c0 + b * (choice.colour - c0)) : c0;
    }
    float amount = vertexPoint.weight * DisplacementAmount * DeformerFalloffCurve(vertexPoint.q);
    float3 d = PointClampDisplacement(amount * choice.direction);
    float3 target = mul(float4(wp + d, 1.0), WorldInverse).xyz;
    float3 delta = (target - vertexPoint.q) * BlendAmount;
    if (length(delta) > DEFORMER_MESH_EPSILON)
        RWVertexBuffer[i].v = float4(vertexPoint.position + delta, RWVertexBuffer[i].v.w);
}

[numthreads(64, 1, 1)]
void ApplyParticleDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!DeformerParticleIndex(i))
        return;
    float3 p = DeformerParticlePoint(i);
    float3 wp = mul(float4(p, 1.0), World).xyz;
    float3 wn = DeformerSafeNormalize(World[1].xyz);
    PointChoice choice = ChoosePoint(wp, wn);
    float3 d = PointClampDisplacement(DisplacementAmount * DeformerFalloffCurve(p) * choice.direction);
    float3 target = mul(float4(wp + d, 1.0), WorldInverse).xyz;
    DeformerMoveParticle(i, (target - p) * BlendAmount);
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ApplyParticleDisplacementCS)
