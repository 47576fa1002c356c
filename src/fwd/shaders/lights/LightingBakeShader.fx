// The lighting bake's passes. Ray generation writes one path-tracer ray
// per light-map texel that shows a surface (slot = y x width + x, the
// accumulator of the same number; texels without a surface keep a ray of
// no location): "GenerateCameraMapRays" from a camera's G-buffer (depth and
// view-space normals), "GenerateLightMapRays" from the objects drawn at
// their texture coordinates (world positions with a coverage of 1, world
// normals as n x 0.5 + 0.5). "EmitLightmapResult" turns each texel's
// accumulator into its mean radiance (coverage in alpha), blended with the
// previous frame's; "CleanupLightmapResult" fills empty texels next to
// covered ones with their neighbours' mean, so filtering across an
// island's edge reads no black; "CompressTo8Bit" keeps the mean of the
// three channels as one 8-bit value. "CopyToScreen" shows the map.
//
// Vertex colours: "GenerateVertexRays" writes one ray per point of an
// object (slot and accumulator OUTPUTOFFSET + point; a point without a
// normal keeps a ray of no location); "EmitVertexColours" gives each
// triangle corner its point's result as grey RGBA8 (the mean of the three
// channels, saturated, truncated to 8 bits), leaving corners whose point
// made no ray as they were.
#include "PathTraceCommon.fxh"
#include "PathTraceScreen.fxh"

uint LightmapWidth : LIGHTMAPWIDTH;
uint LightmapHeight : LIGHTMAPHEIGHT;
float PreviousFrameWeight : PREVIOUSFRAMEWEIGHT;
// Groups along x of the passes of one thread per texel, point or corner
// (emit, vertex rays, corner colours): rows of groups beyond the first
// carry the items past the dispatch limit.
uint EmitGroupsX : EMITGROUPSX = 1;

uint BakeItemIndex(uint3 id) { return id.y * max(EmitGroupsX, 1u) * 64u + id.x; }

RWStructuredBuffer<PathRay> RWRayInput : RWRAYINPUTBUFFER;
StructuredBuffer<PathRay> RayInput : RAYINPUTBUFFER;
StructuredBuffer<PathAccumulator> ResultOutput : RESULTOUTPUTBUFFER;
Texture2D<float4> PositionBuffer : POSITIONBUFFER;
Texture2D<float4> PreviousResultLightmap : PREVIOUSRESULTLIGHTMAP;
Texture2D<float4> CurrentLightmap : CURRENTLIGHTMAP;
RWTexture2D<float4> RWCurrentLightmap : RWCURRENTLIGHTMAP;
uint OutputOffset : OUTPUTOFFSET;
uint NumVertices : NUMVERTICES;
float4x4 ObjectWorld : OBJECTWORLD;
StructuredBuffer<float4> InPositionBuffer : INPOSITIONBUFFER;
StructuredBuffer<float4> InNormalBuffer : INNORMALBUFFER;
StructuredBuffer<uint> CornerPoints : CORNERPOINTBUFFER;
RWStructuredBuffer<uint> RWCornerColours : RWCORNERCOLOURBUFFER;
SamplerState LightmapLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

void BakeWriteRay(uint slot, float3 world, float3 normal)
{
    uint capacity, stride;
    RWRayInput.GetDimensions(capacity, stride);
    if (slot >= capacity) return;
    PathRay ray;
    ray.m_position = mul(float4(world + normal * 0.002, 1.0), WorldToGridTransform).xyz;
    ray.m_location = slot;
    ray.m_direction = PathGridNormal(normal);
    ray.m_triangleIndex = OCTREE_NO_TRIANGLE;
    ray.m_colour = float4(1, 1, 1, 1);
    ray.m_reprojectIndices = uint4(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    RWRayInput[slot] = ray;
}

[numthreads(8, 8, 1)]
void GenerateCameraMapRaysCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LightmapWidth || id.y >= LightmapHeight) return;
    float3 world, normal;
    if (!PathPixelSurface(id.xy, world, normal)) return;
    BakeWriteRay(id.y * LightmapWidth + id.x, world, normal);
}

[numthreads(8, 8, 1)]
void GenerateLightMapRaysCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LightmapWidth || id.y >= LightmapHeight) return;
    uint w, h;
    PositionBuffer.GetDimensions(w, h);
    if (id.x >= w || id.y >= h) return;
    float4 position = PositionBuffer.Load(int3(id.xy, 0));
    float4 encoded = NormalBuffer.Load(int3(id.xy, 0));
    if (position.w < 0.5 || encoded.w < 0.5) return;
    float3 normal = encoded.xyz * 2.0 - 1.0;
    float l = length(normal);
    if (!(l > 1e-4)) return;
    BakeWriteRay(id.y * LightmapWidth + id.x, position.xyz, normal / l);
}

[numthreads(64, 1, 1)]
void GenerateVertexRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint positions, normals, stride;
    InPositionBuffer.GetDimensions(positions, stride);
    InNormalBuffer.GetDimensions(normals, stride);
    const uint index = BakeItemIndex(id);
    if (index >= NumVertices || index >= positions || index >= normals) return;
    float3 world = mul(float4(InPositionBuffer[index].xyz, 1.0), ObjectWorld).xyz;
    float3 normal = mul(InNormalBuffer[index].xyz, (float3x3)ObjectWorld);
    float l = length(normal);
    if (!(l > 1e-6)) return;
    BakeWriteRay(OutputOffset + index, world, normal / l);
}

// The mean of a result's three channels: sums over weight, both in 1/256
// units; without samples the sums alone.
float ResultGrey(uint4 sums)
{
    float3 colour = sums.w > 0 ? float3(sums.xyz) / float(sums.w) : float3(sums.xyz) / 256.0;
    return dot(colour, float3(1.0, 1.0, 1.0) / 3.0);
}

[numthreads(64, 1, 1)]
void EmitVertexColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint corners, points, rays, results, stride;
    RWCornerColours.GetDimensions(corners, stride);
    CornerPoints.GetDimensions(points, stride);
    RayInput.GetDimensions(rays, stride);
    ResultOutput.GetDimensions(results, stride);
    const uint corner = BakeItemIndex(id);
    if (corner >= corners || corner >= points) return;
    uint pointIndex = CornerPoints[corner];
    if (pointIndex >= NumVertices || OutputOffset + pointIndex >= rays) return;
    uint location = RayInput[OutputOffset + pointIndex].m_location;
    if (location >= results) return;
    uint v = uint(saturate(ResultGrey(ResultOutput[location].v)) * 255.0);
    RWCornerColours[corner] = v | (v << 8) | (v << 16) | (255u << 24);
}

[numthreads(64, 1, 1)]
void EmitLightmapResultCS(uint3 id : SV_DispatchThreadID)
{
    uint index = BakeItemIndex(id);
    if (LightmapWidth == 0 || index >= LightmapWidth * LightmapHeight) return;
    uint2 texel = uint2(index % LightmapWidth, index / LightmapWidth);
    uint rays, results, stride;
    RayInput.GetDimensions(rays, stride);
    ResultOutput.GetDimensions(results, stride);
    float4 value = float4(0, 0, 0, 0);
    if (index < rays) {
        uint location = RayInput[index].m_location;
        if (location < results) {
            uint4 sums = ResultOutput[location].v;
            // Sums and weight share the 1/256 unit; without samples the
            // sum alone stands.
            float3 colour = sums.w > 0 ? float3(sums.xyz) / float(sums.w) : float3(sums.xyz) / 256.0;
            value = float4(colour, 1.0);
        }
    }
    if (PreviousFrameWeight > 0.0 && value.w > 0.0) {
        float4 previous = PreviousResultLightmap.Load(int3(texel, 0));
        if (previous.w > 0.0) value.rgb = lerp(value.rgb, previous.rgb, saturate(PreviousFrameWeight));
    }
    RWCurrentLightmap[texel] = value;
}

[numthreads(8, 8, 1)]
void CleanupLightmapResultCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LightmapWidth || id.y >= LightmapHeight) return;
    float4 value = CurrentLightmap.Load(int3(id.xy, 0));
    if (value.w <= 0.0) {
        float4 sum = float4(0, 0, 0, 0);
        int2 last = int2(int(LightmapWidth) - 1, int(LightmapHeight) - 1);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                float4 s = CurrentLightmap.Load(int3(clamp(int2(id.xy) + int2(dx, dy), int2(0, 0), last), 0));
                if (s.w > 0.0) sum += float4(s.rgb, 1.0);
            }
        value = sum.w > 0.0 ? float4(sum.rgb / sum.w, 0.0) : float4(0, 0, 0, 0);
    }
    RWCurrentLightmap[id.xy] = value;
}

float4 CompressTo8BitPS(float4 position : SV_Position) : SV_Target
{
    float3 c = CurrentLightmap.Load(int3(int2(position.xy), 0)).rgb;
    float v = saturate(dot(c, float3(1.0, 1.0, 1.0) / 3.0));
    return float4(v, v, v, 1.0);
}

struct LightmapScreenVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

LightmapScreenVertex LightmapScreenVS(uint id : SV_VertexID)
{
    LightmapScreenVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = corner;
    return o;
}

float4 CopyToScreenPS(LightmapScreenVertex i) : SV_Target
{
    float v = CurrentLightmap.Sample(LightmapLinearClamp, i.uv).r;
    return float4(v, v, v, 1.0);
}

PATH_COMPUTE_TECHNIQUE(GenerateCameraMapRays, GenerateCameraMapRaysCS)
PATH_COMPUTE_TECHNIQUE(GenerateLightMapRays, GenerateLightMapRaysCS)
PATH_COMPUTE_TECHNIQUE(EmitLightmapResult, EmitLightmapResultCS)
PATH_COMPUTE_TECHNIQUE(GenerateVertexRays, GenerateVertexRaysCS)
PATH_COMPUTE_TECHNIQUE(EmitVertexColours, EmitVertexColoursCS)
PATH_COMPUTE_TECHNIQUE(CleanupLightmapResult, CleanupLightmapResultCS)
PATH_SCREEN_TECHNIQUE(CompressTo8Bit, CompressTo8BitPS)
technique11 CopyToScreen { pass P0 {
        SetVertexShader(CompileShader(vs_5_0, LightmapScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyToScreenPS()));
        SetBlendState(PathNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PathNoDepth, 0);
        SetRasterizerState(PathNoCull); } }
