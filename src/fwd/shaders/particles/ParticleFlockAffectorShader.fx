// Flock affector: every particle steers like a bird of a flock. The
// particles are sorted into a grid of n^3 cells spanning [-1, 1]^3 of the
// grid transform (positions outside wrap into it); each one looks at the
// neighbours it can see in the 7 x 7 x 7 cells around its own, combines
// goal seeking, cohesion, alignment and avoidance into a desired heading,
// turns towards it by at most the rotation limit per step, picks a speed
// that slows near its goal, and adds the move as a displacement.
//
// Goals on the surfaces of objects come from the particle mesh data: the
// shared vertex pass places the objects' deformed vertices in the world,
// and each particle slot takes the point of its sampled triangle. An
// obstacle object's distance volume gives each particle the way out of it
// and its distance (a record for other effects; no flocking rule reads
// it).

#include "ParticleAffectorCommon.fxh"
#define PARTICLE_MESH_WORLD World
#include "ParticleMeshVertexPositions.fxh"

float CellSize : CELLSIZE;
float InvCellSize : INVCELLSIZE;
float MeshGoalSeeking : MESHGOALSEEKING;
float NullGoalSeeking : NULLGOALSEEKING;
float Weight : WEIGHT;
float GoalSeeking : GOALSEEKING;
float MinGoalSeeking : MINGOALSEEKING;
float MaxGoalSeeking : MAXGOALSEEKING;
float Avoidance : AVOIDANCE;
float Cohesion : COHESION;
float Alignment : ALIGNMENT;
float RotationAngleLimit : ROTATIONANGLELIMIT; // radians per step
float CohesionRadius : COHESIONRADIUS;
float AvoidanceRadius : AVOIDANCERADIUS;
float VisibilityCosAngleThreshold : VISIBILITYCOSANGLETHRESHOLD;
float MaxSpeed : MAXSPEED;
float MinSpeed : MINSPEED; // at most MaxSpeed
float SlowdownAtGoalDistance : SLOWDOWNATGOALDISTANCE; // a reciprocal distance
float GoalMovementWeight : GOALMOVEMENTWEIGHT;
uint Is2D : IS2D;
float3 GridSize : GRIDSIZE;
uint GridWidth : GRIDWIDTH;
uint GridHeight : GRIDHEIGHT;
uint GridDepth : GRIDDEPTH;
float4x4 GridToWorldTransform : GRIDTOWORLDTRANSFORM;
float4x4 WorldToGridTransform : WORLDTOGRIDTRANSFORM;

float4 FlockGoalPositions[16] : FLOCKGOALPOSITIONS;
uint NumFlockGoalPositions : NUMFLOCKGOALPOSTIIONS;
uint FlockGoalAllocationMode : FLOCKGOALALLOCATIONMODE;

#define FLOCK_CELL_READS 400u
#define FLOCK_PI 3.14159265

StructuredBuffer<uint> CellCountBuffer : CELLCOUNTBUFFER;
RWStructuredBuffer<uint> RWCellCountBuffer : RWCELLCOUNTBUFFER;
StructuredBuffer<uint> CellOffsetBuffer : CELLOFFSETBUFFER;
RWStructuredBuffer<uint> RWCellOffsetBuffer : RWCELLOFFSETBUFFER;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;
StructuredBuffer<uint> CellIndexBuffer : CELLINDEXBUFFER;
RWStructuredBuffer<uint> RWCellIndexBuffer : RWCELLINDEXBUFFER;
StructuredBuffer<float4> FlockGoalBuffer : FLOCKGOALBUFFER;
RWStructuredBuffer<float4> RWFlockGoalBuffer : RWFLOCKGOALBUFFER;
StructuredBuffer<float4> MotionBuffer : MOTIONBUFFER;

// Surface goals: per slot a triangle of vertex records and a point of it,
// and the records' current world positions.
StructuredBuffer<ParticleMeshTriangle> MeshTriangleBuffer : MESHTRIANGLEBUFFER;
StructuredBuffer<float4> MeshGoalVertexBuffer : VERTEXBUFFER;
StructuredBuffer<float4> MeshGoalNormalBuffer : NORMALBUFFER;
float4x4 WorldToAffectorTransform : WORLDTOAFFECTORTRANSFORM;

// Obstacles: the distance volume (texels of the volume, negative inside)
// and its placement; "world" is the particle system's space.
Texture3D<float> SDFTexture : SDFTEXTURE;
float4x4 SDFToObjectTransform : SDFTOOBJECTTRANSFORM;
float4x4 ObjectToSDFTransform : OBJECTTOSDFTRANSFORM;
float4x4 SDFToWorldTransform : SDFTOWORLDTRANSFORM;
float4x4 WorldToSDFTransform : WORLDTOSDFTRANSFORM;
StructuredBuffer<float4> ObstacleBuffer : OBSTACLEBUFFER;
RWStructuredBuffer<float4> RWObstacleBuffer : RWOBSTACLEBUFFER;

// Element counts of the grid buffers, one function each.
#define FLOCK_ELEMENT_COUNT(name, buffer) uint name() { uint count, stride; buffer.GetDimensions(count, stride); return count; }
FLOCK_ELEMENT_COUNT(FlockCellCounts, CellCountBuffer)
FLOCK_ELEMENT_COUNT(FlockCellCountsRW, RWCellCountBuffer)
FLOCK_ELEMENT_COUNT(FlockCellOffsets, CellOffsetBuffer)
FLOCK_ELEMENT_COUNT(FlockCellOffsetsRW, RWCellOffsetBuffer)
FLOCK_ELEMENT_COUNT(FlockCellIndices, CellIndexBuffer)
FLOCK_ELEMENT_COUNT(FlockCellIndicesRW, RWCellIndexBuffer)

bool FlockSlotExists(uint index)
{
    uint positions, properties, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    PropertyBuffer.GetDimensions(properties, stride);
    return index < MaxNumParticles && index < positions && index < properties;
}

int3 FlockCellOf(float3 position)
{
    float3 v = mul(float4(position, 1.0), WorldToGridTransform).xyz * 0.5 + 0.5;
    int3 c = int3(floor(v * GridSize + 0.45));
    return c & int3(GridWidth - 1, GridHeight - 1, GridDepth - 1);
}

uint FlockLinearCell(int3 c)
{
    int3 w = c & int3(GridWidth - 1, GridHeight - 1, GridDepth - 1);
    return uint(w.x) + GridWidth * (uint(w.y) + GridHeight * uint(w.z));
}

[numthreads(64, 1, 1)]
void GenerateCellCountsCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!FlockSlotExists(index) || PositionLifeBuffer[index].w <= 0.0)
        return;
    uint cell = FlockLinearCell(FlockCellOf(PositionLifeBuffer[index].xyz));
    if (cell < FlockCellCountsRW()) {
        uint previous;
        InterlockedAdd(RWCellCountBuffer[cell], 1u, previous);
    }
}

[numthreads(4, 4, 4)]
void GenerateCellOffsetsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= GridWidth || id.y >= GridHeight || id.z >= GridDepth)
        return;
    uint cell = FlockLinearCell(int3(id));
    if (cell >= FlockCellCountsRW() || cell >= FlockCellOffsetsRW())
        return;
    uint offset;
    InterlockedAdd(RWCounterBuffer[0], RWCellCountBuffer[cell], offset);
    RWCellOffsetBuffer[cell] = offset;
}

[numthreads(64, 1, 1)]
void FillCellsCS(uint3 id : SV_DispatchThreadID)
{
    uint index = id.x;
    if (!FlockSlotExists(index) || PositionLifeBuffer[index].w <= 0.0)
        return;
    uint cell = FlockLinearCell(FlockCellOf(PositionLifeBuffer[index].xyz));
    if (cell >= FlockCellCountsRW() || cell >= FlockCellOffsets())
        return;
    uint k;
    InterlockedAdd(RWCellCountBuffer[cell], 1u, k);
    uint slot = CellOffsetBuffer[cell] + k;
    if (slot < FlockCellIndicesRW())
        RWCellIndexBuffer[slot] = index;
}

// Each cell's run ascending (selection sort), so that the order of the
// neighbours and of the threads does not depend on the atomic fill.
[numthreads(4, 4, 4)]
void SortIndicesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= GridWidth || id.y >= GridHeight || id.z >= GridDepth)
        return;
    uint cell = FlockLinearCell(int3(id));
    if (cell >= FlockCellCounts() || cell >= FlockCellOffsets())
        return;
    uint first = CellOffsetBuffer[cell];
    uint count = CellCountBuffer[cell];
    uint total = FlockCellIndicesRW();
    if (first >= total)
        return;
    count = min(count, total - first);
    for (uint i = 0u; i + 1u < count; ++i) {
        uint best = i;
        uint bestValue = RWCellIndexBuffer[first + i];
        for (uint j = i + 1u; j < count; ++j) {
            uint v = RWCellIndexBuffer[first + j];
            if (v < bestValue) {
                best = j;
                bestValue = v;
            }
        }
        if (best != i) {
            RWCellIndexBuffer[first + best] = RWCellIndexBuffer[first + i];
            RWCellIndexBuffer[first + i] = bestValue;
        }
    }
}

// The point goals: slot i takes goal i mod count (or its emitter's, one
// before the emitter index, in the per-emitter mode), blended with a
// surface goal already in the slot.
[numthreads(64, 1, 1)]
void CalculateFlockGoalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint goals, stride;
    RWFlockGoalBuffer.GetDimensions(goals, stride);
    uint count = min(NumFlockGoalPositions, 16u);
    if (i >= goals || !FlockSlotExists(i) || count == 0u)
        return;
    uint emitter = PropertyBuffer[i].m_materialIndex & 255u;
    uint g = FlockGoalAllocationMode == 1u ? (emitter > 0u ? emitter - 1u : 0u) % count : i % count;
    float4 goal = FlockGoalPositions[g];
    float w = goal.w * NullGoalSeeking;
    float4 old = RWFlockGoalBuffer[i];
    if (old.w > 0.0)
        RWFlockGoalBuffer[i] = float4((old.xyz * old.w + goal.xyz * w) / max(old.w + w, 1e-4), old.w + w);
    else
        RWFlockGoalBuffer[i] = float4(goal.xyz, w);
}

// Slot i's point of its sampled triangle, in the affector's space, added
// with the mesh goal weight.
[numthreads(64, 1, 1)]
void CalculateMeshFlockGoalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint goals, triangles, vertices, stride;
    RWFlockGoalBuffer.GetDimensions(goals, stride);
    MeshTriangleBuffer.GetDimensions(triangles, stride);
    MeshGoalVertexBuffer.GetDimensions(vertices, stride);
    if (i >= goals || i >= triangles)
        return;
    ParticleMeshTriangle t = MeshTriangleBuffer[i];
    if (t.m_vertices[0] >= vertices || t.m_vertices[1] >= vertices || t.m_vertices[2] >= vertices)
        return;
    float3 a = MeshGoalVertexBuffer[t.m_vertices[0]].xyz;
    float3 b = MeshGoalVertexBuffer[t.m_vertices[1]].xyz;
    float3 c = MeshGoalVertexBuffer[t.m_vertices[2]].xyz;
    float u = f16tof32(t.m_barycentric & 0xFFFFu);
    float v = f16tof32(t.m_barycentric >> 16);
    float3 p = mul(float4(a + (b - a) * u + (c - a) * v, 1.0), WorldToAffectorTransform).xyz;
    RWFlockGoalBuffer[i] = RWFlockGoalBuffer[i] + float4(p, MeshGoalSeeking);
}

// The distance volume at a texel coordinate (texel centres at integers),
// blended from the eight texels around it; reads clamped to the volume.
float FlockObstacleDistance(float3 t, int3 size)
{
    float3 f = floor(t);
    float3 w = t - f;
    int3 b = int3(f);
    float d = 0.0;
    [unroll] for (int k = 0; k < 8; ++k) {
        int3 o = int3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
        int3 c = clamp(b + o, int3(0, 0, 0), size - 1);
        float3 s = lerp(1.0 - w, w, float3(o));
        d += SDFTexture.Load(int4(c, 0)) * s.x * s.y * s.z;
    }
    return d;
}

// Per particle: the outward unit direction to the obstacle's surface and
// the signed distance to it (negative inside), in the particle system's
// space. The nearest surface point is estimated in the volume along the
// distance gradient and carried back, so that the volume's own scale per
// axis drops out; outside the volume the distance to its edge is added.
[numthreads(64, 1, 1)]
void CalculateMeshObstacleCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint positions, obstacles, stride;
    PositionLifeBuffer.GetDimensions(positions, stride);
    RWObstacleBuffer.GetDimensions(obstacles, stride);
    if (i >= positions || i >= obstacles)
        return;
    float4 positionLife = PositionLifeBuffer[i];
    if (positionLife.w <= 0.0)
        return;
    uint w, h, d;
    SDFTexture.GetDimensions(w, h, d);
    if (w == 0u || h == 0u || d == 0u)
        return;
    int3 size = int3(w, h, d);
    float3 volume = float3(size);
    float3 t = mul(float4(positionLife.xyz, 1.0), WorldToSDFTransform).xyz * volume - 0.5;
    float3 inside = clamp(t, float3(0, 0, 0), volume - 1.0);
    float outside = length(t - inside);
    float distance = FlockObstacleDistance(inside, size) + outside;
    float3 g = float3(
        FlockObstacleDistance(inside + float3(1, 0, 0), size) - FlockObstacleDistance(inside - float3(1, 0, 0), size),
        FlockObstacleDistance(inside + float3(0, 1, 0), size) - FlockObstacleDistance(inside - float3(0, 1, 0), size),
        FlockObstacleDistance(inside + float3(0, 0, 1), size) - FlockObstacleDistance(inside - float3(0, 0, 1), size));
    if (outside > 1e-4)
        g = t - inside;
    float gl = length(g);
    if (gl <= 1e-6) {
        // No way out stands out (a centre): the distance alone, its texels
        // measured along the volume's x axis.
        float texel = length(mul(float4(1.0 / volume.x, 0.0, 0.0, 0.0), SDFToWorldTransform).xyz);
        RWObstacleBuffer[i] = float4(0.0, 0.0, 0.0, distance * texel);
        return;
    }
    float3 n = g / gl;
    float3 surface = t - n * distance;
    float3 p = positionLife.xyz;
    float3 q = mul(float4((surface + 0.5) / volume, 1.0), SDFToWorldTransform).xyz;
    float3 away = p - q;
    float length2 = dot(away, away);
    float3 direction;
    if (length2 > 1e-12) {
        direction = away * rsqrt(length2) * (distance < 0.0 ? -1.0 : 1.0);
    } else {
        // On the surface: the gradient carried into the system's space.
        float3 turned = mul(float4(n / volume, 0.0), SDFToWorldTransform).xyz;
        direction = length(turned) > 0.0 ? normalize(turned) : float3(0.0, 0.0, 0.0);
    }
    RWObstacleBuffer[i] = float4(direction, (distance < 0.0 ? -1.0 : 1.0) * sqrt(length2));
}

float3 FlockNormalised(float3 v)
{
    float l = length(v);
    return l > 0.0 ? v / l : float3(0.0, 0.0, 0.0);
}

float FlockWrapAngle(float a)
{
    a = fmod(a + FLOCK_PI, 2.0 * FLOCK_PI);
    if (a < 0.0)
        a += 2.0 * FLOCK_PI;
    return a - FLOCK_PI;
}

[numthreads(64, 1, 1)]
void UpdateVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint indices = FlockCellIndices();
    if (id.x >= indices)
        return;
    uint p = CellIndexBuffer[id.x];
    uint motions, goals, stride;
    MotionBuffer.GetDimensions(motions, stride);
    FlockGoalBuffer.GetDimensions(goals, stride);
    if (p == 0xFFFFFFFFu || !AffectorSlotInRange(p) || !AffectorSelectsParticle(p) || p >= motions)
        return;
    float4 positionLife = PositionLifeBuffer[p];
    if (positionLife.w <= 1e-6 || (PropertyBuffer[p].m_materialIndex & 512u) != 0u)
        return;
    float life = AffectorLifeFactor(positionLife, VelocityTimeBuffer[p]);
    if (life <= 0.0)
        return;
    bool flat = Is2D != 0u;
    float3 P = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float3 M = mul(MotionBuffer[p].xyz, (float3x3)WorldInverse);
    if (flat)
        M.z = 0.0;
    float speed = length(M);
    float3 D0 = flat ? float3(1.0, 0.0, 0.0) : float3(0.0, 0.0, 1.0);
    float4 goal = p < goals ? FlockGoalBuffer[p] : float4(0.0, 0.0, 0.0, 0.0);
    float3 G = goal.xyz - P;
    float3 Gd = G;
    if (flat)
        Gd.z = 0.0;
    float3 goalDirection = length(Gd) > 1e-5 ? normalize(Gd) : D0;
    float3 H = speed > 1e-5 ? M / speed : goalDirection;

    float4 cohesion = 0.0, alignment = 0.0, avoidance = 0.0;
    int3 c = FlockCellOf(positionLife.xyz);
    uint cells = min(FlockCellCounts(), FlockCellOffsets());
    for (int dz = -3; dz <= 3; ++dz)
    for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
        uint cell = FlockLinearCell(c + int3(dx, dy, dz));
        if (cell >= cells)
            continue;
        uint first = CellOffsetBuffer[cell];
        uint n = min(CellCountBuffer[cell], FLOCK_CELL_READS);
        for (uint k = 0u; k < n; ++k) {
            if (first + k >= indices)
                break;
            uint q = CellIndexBuffer[first + k];
            if (q == p || !FlockSlotExists(q) || q >= motions)
                continue;
            float3 Pq = mul(float4(PositionLifeBuffer[q].xyz, 1.0), WorldInverse).xyz;
            float3 d = Pq - P;
            float r = length(d);
            // A neighbour on the same spot is seen in no direction.
            if (r <= 0.0)
                continue;
            float3 u = d / r;
            if (dot(u, H) <= VisibilityCosAngleThreshold)
                continue;
            if (r < CohesionRadius) {
                float wc = min(saturate(1.0 - (r - 0.4 * CohesionRadius) / CohesionRadius) * 15.0, 1.0);
                cohesion += float4(Pq * wc, wc);
                float3 Mq = mul(MotionBuffer[q].xyz, (float3x3)WorldInverse);
                alignment += float4(FlockNormalised(Mq) * wc, wc);
            }
            if (r < AvoidanceRadius) {
                float wa = saturate((1.0 - (r - 0.4 * AvoidanceRadius) / AvoidanceRadius) * 20.0);
                avoidance += float4(u * wa, wa);
            }
        }
    }

    float s = clamp(goal.w * GoalSeeking / max(length(G) + 1e-4, 1.0), MinGoalSeeking, MaxGoalSeeking);
    float3 steer = FlockNormalised(G) * s;
    if (cohesion.w > 0.0)
        steer += FlockNormalised(cohesion.xyz / cohesion.w - P) * Cohesion;
    if (alignment.w > 0.0)
        steer += FlockNormalised(alignment.xyz / alignment.w) * Alignment;
    if (avoidance.w > 0.0)
        steer -= FlockNormalised(avoidance.xyz / avoidance.w) * Avoidance * avoidance.w;
    float3 Dd = dot(steer, steer) > 1e-9 ? normalize(steer) : H;

    float3 heading = Dd;
    if (speed > 1e-4) {
        float3 R;
        if (flat) {
            float yaw = atan2(H.x, H.y);
            float dyaw = clamp(FlockWrapAngle(atan2(Dd.x, Dd.y) - yaw), -RotationAngleLimit, RotationAngleLimit);
            float y2 = yaw + dyaw;
            R = float3(sin(y2), cos(y2), 0.0);
        } else {
            float yaw = atan2(H.x, H.z);
            float pitch = asin(clamp(H.y, -1.0, 1.0));
            float dyaw = clamp(FlockWrapAngle(atan2(Dd.x, Dd.z) - yaw), -RotationAngleLimit, RotationAngleLimit);
            float dpitch = clamp(FlockWrapAngle(asin(clamp(Dd.y, -1.0, 1.0)) - pitch), -RotationAngleLimit,
                                 RotationAngleLimit);
            float y2 = yaw + dyaw, p2 = pitch + dpitch;
            R = float3(sin(y2), sin(p2), cos(y2));
        }
        float3 blended = H + 0.5 * (R - H);
        heading = length(blended) > 1e-4 ? normalize(blended) : D0;
    }

    float slow = saturate(length(G) * SlowdownAtGoalDistance);
    float target = slow * slow * MaxSpeed * (saturate(dot(H, heading)) * 0.8 + 0.2);
    float newSpeed = clamp(speed + 0.9 * (target - speed), MinSpeed, MaxSpeed);
    float3 move = mul(heading * newSpeed, (float3x3)World) * (life * Weight * TimeDelta);
    RWAffectorVelocityBuffer[p] = RWAffectorVelocityBuffer[p] + float4(move, 0.0);
}

technique11 GenerateCellCounts { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellCountsCS())); } }
technique11 GenerateCellOffsets { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellOffsetsCS())); } }
technique11 FillCells { pass p0 { SetComputeShader(CompileShader(cs_5_0, FillCellsCS())); } }
technique11 SortIndices { pass p0 { SetComputeShader(CompileShader(cs_5_0, SortIndicesCS())); } }
technique11 CalculateFlockGoals { pass p0 { SetComputeShader(CompileShader(cs_5_0, CalculateFlockGoalsCS())); } }
technique11 CalculateMeshFlockGoals { pass p0 { SetComputeShader(CompileShader(cs_5_0, CalculateMeshFlockGoalsCS())); } }
technique11 CalculateMeshObstacle { pass p0 { SetComputeShader(CompileShader(cs_5_0, CalculateMeshObstacleCS())); } }
technique11 UpdateVelocities { pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdateVelocitiesCS())); } }
