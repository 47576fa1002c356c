// A stand-in for a project's ray-tracing effect ("Raytracer" and
// "Reflection Raytracer"): its passes write what the node bound, so a test
// reads the bindings back.
//
// Raytracer: the screen trace writes one uint4 per pixel into the output
// buffer: (x | y << 16, BASERANDOMSEED, last bounce | bounce passes << 8 |
// checks << 16, component (index mod 8) of the cache's light record:
// position xyz, radius, colour rgba). Check bits: 0 the atlas was drawn,
// 1 the lit front atlas holds the light record, 2 the first-hit buffer
// hit a triangle here, 3 RENDERTARGETWIDTH/HEIGHT match the first-hit
// buffer, 4 TRIANGLEBUFFER holds triangles, 5 GRIDRESOLUTION is 32, 6 the
// grid's cell buffers are bound, 7 the material buffer is bound.
// "CopyToScreen" shows green where the pixel's own record was traced (red
// where not), blue where a triangle was hit.
//
// Reflection raytracer: "RaytraceBVH" writes (BASERANDOMSEED as float bits,
// ENVMAPBRIGHTNESS, the hierarchy's node count, its triangle count).

struct CachePoint {
    float4 m_a;
    float4 m_b;
};

float3 LightPosition : SPHERELIGHTPOSITION;
float LightRadius : SPHERELIGHTRADIUS;
float4 LightColour : SPHERELIGHTCOLOUR;
uint BaseSeed : BASERANDOMSEED;
uint BounceIndex : BOUNCEINDEX;
uint GridResolution : GRIDRESOLUTION;
uint TargetWidth : RENDERTARGETWIDTH;
uint TargetHeight : RENDERTARGETHEIGHT;
float EnvmapBrightness : ENVMAPBRIGHTNESS;

StructuredBuffer<uint> Triangles : TRIANGLEBUFFER;
StructuredBuffer<uint> CellCounts : GRIDTRIANGLECOUNTBUFFER;
StructuredBuffer<uint> Materials : MATERIALPARAMETERSBUFFER;
StructuredBuffer<CachePoint> Points : POINTILLUMINATIONBUFFER;
RWStructuredBuffer<CachePoint> PointsOut : RWPOINTILLUMINATIONBUFFER;
StructuredBuffer<uint4> Output : OUTPUTBUFFER;
RWStructuredBuffer<uint4> OutputOut : RWOUTPUTBUFFER;
StructuredBuffer<uint> BvhNodes : BVHNODEBUFFER;
StructuredBuffer<uint> BvhTriangles : BVHTRIANGLEBUFFER;

Texture2D<float4> Atlas : ATLASBUFFER;
Texture2D<float4> LightingFront : LIGHTINGFRONTBUFFER;
Texture2D<float4> LightingBack : LIGHTINGBACKBUFFER;
Texture2D<float4> FrontIllumination : FRONTILLUMINATIONBUFFER;
Texture2D<float4> BlurSource : BLURSOURCEBUFFER;
Texture2D<float4> FirstHit : FIRSTHITBUFFER;

RasterizerState StandInNoCull { CullMode = NONE; };
DepthStencilState StandInNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState StandInDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };

// ---- full-screen passes over the engine's quad

float4 QuadVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }

// ---- the atlas: every triangle drawn as its own corners in clip space

float4 TriangleVS(uint vertex : SV_VertexID) : SV_Position
{
    uint count, stride;
    Triangles.GetDimensions(count, stride);
    const uint t = min(vertex / 3, count / 20 - 1), corner = vertex % 3;
    float3 p = asfloat(uint3(Triangles[t * 20], Triangles[t * 20 + 1], Triangles[t * 20 + 2]));
    if (corner > 0) {
        const uint e = t * 20 + 3 * corner;
        p += asfloat(uint3(Triangles[e], Triangles[e + 1], Triangles[e + 2]));
    }
    return float4(p.xy, 0.5, 1);
}

float4 AtlasPS(float4 position : SV_Position) : SV_Target { return float4(1, 2, 3, 4); }

float4 FirstHitPS(float4 position : SV_Position, uint primitive : SV_PrimitiveID) : SV_Target
{
    return float4(2, asfloat(primitive), 0, 0);
}

// ---- the light cache: 256 x 256 points, 8 x 8 threads a group

[numthreads(8, 8, 1)]
void DirectCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.y * 256 + id.x;
    uint count, stride;
    PointsOut.GetDimensions(count, stride);
    if (i >= count) return;
    CachePoint p;
    p.m_a = i == 0 ? float4(LightPosition, LightRadius) : float4(0, 0, 0, 0);
    p.m_b = i == 0 ? LightColour : float4(0, 0, 0, 0);
    PointsOut[i] = p;
}

[numthreads(8, 8, 1)]
void BounceCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.y * 256 + id.x;
    uint count, stride;
    PointsOut.GetDimensions(count, stride);
    if (i >= count) return;
    CachePoint p = Points[i];
    if (i == 1) p.m_a = float4(BounceIndex, p.m_a.y + 1, 0, 0);
    PointsOut[i] = p;
}

struct TwoTargets {
    float4 m_front : SV_Target0;
    float4 m_back : SV_Target1;
};

TwoTargets CopyBufferPS(float4 position : SV_Position)
{
    const uint i = min(uint(position.y) * 256 + uint(position.x), 65535);
    TwoTargets o;
    o.m_front = Points[i].m_a;
    o.m_back = Points[i].m_b;
    return o;
}

TwoTargets CopyCompositedPS(float4 position : SV_Position)
{
    const int3 at = int3(int2(position.xy), 0);
    TwoTargets o;
    o.m_front = LightingFront.Load(at);
    o.m_back = LightingBack.Load(at);
    return o;
}

float4 BlurPS(float4 position : SV_Position) : SV_Target { return BlurSource.Load(int3(int2(position.xy), 0)); }

// ---- the screen trace: whole 8 x 8 groups, bounded by the first-hit size

[numthreads(8, 8, 1)]
void TraceCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, outputs, stride;
    FirstHit.GetDimensions(w, h);
    OutputOut.GetDimensions(outputs, stride);
    const uint i = id.y * w + id.x;
    if (id.x >= w || id.y >= h || i >= outputs) return;

    uint triangles, cells, materials, tstride;
    Triangles.GetDimensions(triangles, tstride);
    CellCounts.GetDimensions(cells, tstride);
    Materials.GetDimensions(materials, tstride);
    uint checks = 0;
    checks |= Atlas.Load(int3(0, 0, 0)).w == 4.0 ? 1u : 0u;
    // The lit atlases hold half floats.
    const float radius = Points[0].m_a.w;
    checks |= radius > 0 && abs(FrontIllumination.Load(int3(0, 0, 0)).w - radius) <= radius * 0.002 ? 2u : 0u;
    checks |= FirstHit.Load(int3(int2(id.xy), 0)).x != 1000.0 ? 4u : 0u;
    checks |= TargetWidth == w && TargetHeight == h ? 8u : 0u;
    checks |= triangles > 0 ? 16u : 0u;
    checks |= GridResolution == 32 ? 32u : 0u;
    checks |= cells > 0 ? 64u : 0u;
    checks |= materials > 0 ? 128u : 0u;

    const float light[8] = {Points[0].m_a.x, Points[0].m_a.y, Points[0].m_a.z, Points[0].m_a.w,
                            Points[0].m_b.x, Points[0].m_b.y, Points[0].m_b.z, Points[0].m_b.w};
    const uint bounces = uint(Points[1].m_a.x) | (uint(Points[1].m_a.y) << 8) | (checks << 16);
    OutputOut[i] = uint4(id.x | (id.y << 16), BaseSeed, bounces, asuint(light[i % 8]));
}

float4 CopyToScreenPS(float4 position : SV_Position) : SV_Target
{
    uint w, h, outputs, stride;
    FirstHit.GetDimensions(w, h);
    Output.GetDimensions(outputs, stride);
    const uint2 p = uint2(position.xy);
    const uint i = min(p.y * w + p.x, outputs - 1);
    const uint4 o = Output[i];
    const bool traced = p.x < w && p.y < h && o.x == (p.x | (p.y << 16));
    const bool hit = ((o.z >> 16) & 4u) != 0;
    return float4(traced ? 0 : 1, traced ? 1 : 0, hit ? 1 : 0, 1);
}

// ---- the reflection raytracer

float4 ReflectionPS(float4 position : SV_Position) : SV_Target
{
    uint nodes, triangles, stride;
    BvhNodes.GetDimensions(nodes, stride);
    BvhTriangles.GetDimensions(triangles, stride);
    return float4(asfloat(BaseSeed), EnvmapBrightness, nodes / 10, triangles / 20);
}

technique11 RenderTrianglePointPositions
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, TriangleVS())); SetPixelShader(CompileShader(ps_5_0, AtlasPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInNoDepth, 0); }
}
technique11 DirectIlluminatePointCache { pass p0 { SetComputeShader(CompileShader(cs_5_0, DirectCS())); } }
technique11 BounceIlluminatePointCache { pass p0 { SetComputeShader(CompileShader(cs_5_0, BounceCS())); } }
technique11 CopyBufferToTexture
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, CopyBufferPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInNoDepth, 0); }
}
technique11 CopyCompositedLighting
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, CopyCompositedPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInNoDepth, 0); }
}
technique11 SeparableBlurX
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInNoDepth, 0); }
}
technique11 SeparableBlurY
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInNoDepth, 0); }
}
technique11 RenderTriangles
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, TriangleVS())); SetPixelShader(CompileShader(ps_5_0, FirstHitPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInDepth, 0); }
}
technique11 RaytraceGBuffer { pass p0 { SetComputeShader(CompileShader(cs_5_0, TraceCS())); } }
technique11 CopyToScreen
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, CopyToScreenPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInNoDepth, 0); }
}
technique11 RaytraceBVH
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, ReflectionPS()));
        SetRasterizerState(StandInNoCull); SetDepthStencilState(StandInNoDepth, 0); }
}
