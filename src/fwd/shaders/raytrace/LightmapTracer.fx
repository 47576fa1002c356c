// The lightmap baker's passes. Eye rays start on the surfaces the layer
// shows ("BidirAnalyseScreen", one per downsampled pixel), on every scene
// triangle ("BidirGenerateTriangleEyeRays") or near every triangle corner
// ("BidirGenerateVertexEyeRays"); the path tracer adds their light into one
// accumulator per ray. The composite passes turn the accumulators into a
// result texel per downsampled pixel (colour sums in rgb, weight in alpha);
// for triangles and corners the pixel's triangle is found by tracing a
// short ray through the pixel's surface. "CompositeToScreen" multiplies the
// filtered light by the surface colour. "TemporalReproject" carries last
// frame's pixel accumulators to where their surfaces are now.
#include "PathTraceCommon.fxh"
#include "PathTraceScreen.fxh"

uint OutputWidth : OUTPUTBUFFERWIDTH;
uint OutputHeight : OUTPUTBUFFERHEIGHT;
uint DownsampleAmount : DOWNSAMPLEAMOUNT;
uint SamplingMode : SAMPLINGMODE;
uint BakerRayCount : BAKERRAYCOUNT;
uint NumSceneTriangles : NUMSCENETRIANGLES;
float FakeLightingBlend : FAKELIGHTINGBLEND;
float TemporalWeighting : TEMPORALREPROJECTIONWEIGHTING;
float4x4 ReprojectViewProjection : REPROJECTVIEWPROJECTION;
uint MotionBufferEnabled : MOTIONBUFFERENABLED;

RWStructuredBuffer<PathRay> RWBakerRays : RWBAKERRAYBUFFER;
StructuredBuffer<PathAccumulator> RayOutput : RAYOUTPUTBUFFER;
RWTexture2D<float4> RWResult : RWRESULTTARGET;
Texture2D<float4> Result : RESULTTARGET;
RWTexture2D<float4> RWNormalDepth : RWNORMALDEPTHTARGET;
Texture2D<float4> NormalDepth : NORMALDEPTHTARGET;
Texture2D<float4> PreviousNormalDepth : PREVIOUSNORMALDEPTHTARGET;
Texture2D<float4> MotionBuffer : MOTIONBUFFER;

void BakerWriteRay(uint slot, float3 world, float3 normal, uint location)
{
    uint capacity, stride;
    RWBakerRays.GetDimensions(capacity, stride);
    if (slot >= capacity) return;
    PathRay ray;
    ray.m_position = mul(float4(world + normal * 0.002, 1.0), WorldToGridTransform).xyz;
    ray.m_location = location;
    ray.m_direction = PathGridNormal(normal);
    ray.m_triangleIndex = OCTREE_NO_TRIANGLE;
    ray.m_colour = float4(1, 1, 1, 1);
    ray.m_reprojectIndices = uint4(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    RWBakerRays[slot] = ray;
}

[numthreads(8, 8, 1)]
void AnalyseScreenCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= OutputWidth || id.y >= OutputHeight) return;
    float3 world, normal;
    if (!PathPixelFlatSurface(id.xy << DownsampleAmount, world, normal)) return;
    uint index = id.y * OutputWidth + id.x;
    BakerWriteRay(index, world, normal, index);
}

// A triangle's world corners and the normal on its captured side; false
// for a triangle of no area.
bool BakerTriangle(uint t, out float3 a, out float3 b, out float3 c, out float3 n)
{
    TriangleData tri = OctreeTriangle(t);
    a = PathToWorld(tri.m_v0);
    b = PathToWorld(tri.m_v1);
    c = PathToWorld(tri.m_v2);
    n = cross(b - a, c - a);
    float l = length(n);
    if (!(l > 1e-12)) return false;
    n /= l;
    float3 captured = PathNormalToWorld(UnpackTriangleNormal(tri.m_normal0) + UnpackTriangleNormal(tri.m_normal1) +
                                        UnpackTriangleNormal(tri.m_normal2));
    if (dot(captured, n) < 0.0) n = -n;
    return true;
}

[numthreads(64, 1, 1)]
void GenerateTriangleEyeRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    if (t >= NumSceneTriangles || t >= BakerRayCount) return;
    float3 a, b, c, n;
    if (BakerTriangle(t, a, b, c, n)) BakerWriteRay(t, (a + b + c) / 3.0, n, t);
}

[numthreads(64, 1, 1)]
void GenerateVertexEyeRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x / 3, corner = id.x % 3;
    if (t >= NumSceneTriangles || id.x >= BakerRayCount) return;
    float3 v[3], n;
    if (!BakerTriangle(t, v[0], v[1], v[2], n)) return;
    float3 centre = (v[0] + v[1] + v[2]) / 3.0;
    BakerWriteRay(id.x, lerp(v[corner], centre, 0.1), n, id.x);
}

float4 BakerSums(uint index)
{
    uint count, stride;
    RayOutput.GetDimensions(count, stride);
    if (index >= count) return float4(0, 0, 0, 0);
    return float4(RayOutput[index].v) / 256.0;
}

// The triangle a pixel shows and where on it; false without one.
bool BakerPixelTriangle(uint2 pixel, out uint hitTriangle, out float2 bary)
{
    hitTriangle = OCTREE_NO_TRIANGLE;
    bary = float2(0, 0);
    float3 world, normal;
    return PathPixelSurface(pixel, world, normal) && PathPixelTriangle(pixel, world, hitTriangle, bary);
}

void BakerComposite(uint2 id, uint mode)
{
    if (id.x >= OutputWidth || id.y >= OutputHeight) return;
    float4 result = float4(0, 0, 0, 0.000001);
    if (mode == 0) {
        float4 s = BakerSums(id.y * OutputWidth + id.x);
        if (s.w > 0.0) result = s;
    } else {
        uint t;
        float2 bary;
        if (BakerPixelTriangle(id.xy << DownsampleAmount, t, bary)) {
            if (mode == 1) {
                float4 s = BakerSums(t);
                if (s.w > 0.0) result = s;
            } else {
                float w[3] = {1.0 - bary.x - bary.y, bary.x, bary.y};
                float3 colour = float3(0, 0, 0);
                float weight = 0.0;
                for (uint c = 0; c < 3; ++c) {
                    float4 s = BakerSums(t * 3 + c);
                    if (s.w > 0.0) {
                        colour += w[c] * s.rgb / s.w;
                        weight += w[c];
                    }
                }
                if (weight > 0.0) result = float4(max(colour / weight, 0.0), 1.0);
            }
        }
    }
    RWResult[id.xy] = result;
}

[numthreads(8, 8, 1)]
void CompositeResultsCS(uint3 id : SV_DispatchThreadID) { BakerComposite(id.xy, 0); }
[numthreads(8, 8, 1)]
void CompositeTriangleResultsCS(uint3 id : SV_DispatchThreadID) { BakerComposite(id.xy, 1); }
[numthreads(8, 8, 1)]
void CompositeVertexResultsCS(uint3 id : SV_DispatchThreadID) { BakerComposite(id.xy, 2); }

// A downsampled pixel's surface point and flat world normal; false
// without a surface.
bool BakerPixelPlane(uint2 id, out float3 world, out float3 normal)
{
    if (!PathPixelSurface(id << DownsampleAmount, world, normal)) return false;
    PathPixelFlatNormal(id << DownsampleAmount, world, normal);
    return true;
}

// Each downsampled pixel's flat world normal and plane distance
// dot(normal, position); zero without a surface.
[numthreads(8, 8, 1)]
void UpdateNormalDepthCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= OutputWidth || id.y >= OutputHeight) return;
    float3 world, normal;
    float4 value = float4(0, 0, 0, 0);
    if (BakerPixelPlane(id.xy, world, normal)) value = float4(normal, dot(normal, world));
    RWNormalDepth[id.xy] = value;
}

// The accumulators as they stand into RWOUTPUTBUFFER (the history the
// reprojection reads).
[numthreads(64, 1, 1)]
void CopyAccumulatorsCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    PathOutput.GetDimensions(count, stride);
    uint sourceCount;
    RayOutput.GetDimensions(sourceCount, stride);
    if (id.x < count) PathOutput[id.x].v = id.x < sourceCount ? RayOutput[id.x].v : uint4(0, 0, 0, 0);
}

// Where a full-resolution pixel's surface was last frame, in full-resolution
// pixels: the motion buffer's move where it records one, else the surface
// point seen through last frame's view and projection (a still surface
// under a moving camera). False when it was behind the eye.
bool BakerPreviousPosition(uint2 pixel, float3 world, out float2 previous)
{
    uint w, h;
    DepthBuffer.GetDimensions(w, h);
    float2 size = float2(w, h);
    float2 motion = MotionBufferEnabled != 0 ? MotionBuffer.Load(int3(pixel, 0)).xy : float2(0, 0);
    previous = float2(0, 0);
    if (any(motion != 0.0)) {
        previous = float2(pixel) + 0.5 - motion * float2(0.5, -0.5) * size;
        return true;
    }
    float4 clip = mul(float4(world, 1.0), ReprojectViewProjection);
    if (!(clip.w > 1e-6)) return false;
    float2 ndc = clip.xy / clip.w;
    previous = (ndc * float2(0.5, -0.5) + 0.5) * size;
    return true;
}

// Per downsampled pixel with a surface: last frame's accumulators (read from
// RAYOUTPUTBUFFER) at the pixel's previous place, the four about it by
// bilinear weights (each fraction moved 5 % toward the middle), those of a
// surface turned away (normals apart by more than dot 0.9) or of another
// plane (distances 0.1 apart) left out; the kept ones renormalised and
// faded by the weighting. Everything else starts from zero.
[numthreads(8, 8, 1)]
void TemporalReprojectCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= OutputWidth || id.y >= OutputHeight) return;
    uint index = id.y * OutputWidth + id.x;
    float4 sum = float4(0, 0, 0, 0);
    float kept = 0.0;
    float3 world, normal;
    float2 previous;
    if (BakerPixelPlane(id.xy, world, normal) && BakerPreviousPosition(id.xy << DownsampleAmount, world, previous)) {
        float plane = dot(normal, world);
        float2 q = previous / float(1u << DownsampleAmount) - 0.5;
        float2 base = floor(q);
        float2 f = lerp(q - base, float2(0.5, 0.5), 0.05);
        for (uint k = 0; k < 4; ++k) {
            int2 p = int2(base) + int2(k & 1, k >> 1);
            if (any(p < 0) || p.x >= int(OutputWidth) || p.y >= int(OutputHeight)) continue;
            float4 old = PreviousNormalDepth.Load(int3(p, 0));
            if (!(dot(normal, old.xyz) > 0.9) || !(abs(plane - old.w) < 0.1)) continue;
            float weight = ((k & 1) ? f.x : 1.0 - f.x) * ((k >> 1) ? f.y : 1.0 - f.y);
            sum += weight * BakerSums(uint(p.y) * OutputWidth + uint(p.x));
            kept += weight;
        }
    }
    uint4 result = uint4(0, 0, 0, 0);
    if (kept > 1e-4) result = uint4(max(sum / kept * TemporalWeighting * 256.0, 0.0));
    PathOutput[index].v = result;
}

// The light of the 5 x 5 result texels about the downsampled pixel, each
// weighed by its distance and by how far its surface faces the pixel's:
// light does not bleed across an edge onto a surface turned away.
float3 BakerFilteredLight(int2 q)
{
    uint w, h;
    Result.GetDimensions(w, h);
    uint nw, nh;
    NormalDepth.GetDimensions(nw, nh);
    bool haveNormals = nw == w && nh == h;
    float3 n = haveNormals ? NormalDepth.Load(int3(q, 0)).xyz : float3(0, 0, 0);
    float3 colour = float3(0, 0, 0);
    float weight = 0.0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int2 p = q + int2(dx, dy);
            if (any(p < 0) || p.x >= int(w) || p.y >= int(h)) continue;
            float distanceWeight = 1.0 / (1.0 + 2.0 * float(dx * dx + dy * dy));
            float facing = haveNormals ? saturate((dot(n, NormalDepth.Load(int3(p, 0)).xyz) - 0.8) * 15.0) : 1.0;
            float k = distanceWeight * distanceWeight * facing + 0.001;
            float4 texel = Result.Load(int3(p, 0));
            colour += texel.rgb * k;
            weight += texel.w * k;
        }
    return weight > 0.00001 ? colour / weight : float3(0, 0, 0);
}

float4 CompositeToScreenPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    if (!PathPixelHasSurface(pixel)) discard;
    float4 albedo = ColourBuffer.Load(int3(pixel, 0));
    float3 light = BakerFilteredLight(pixel >> DownsampleAmount);
    // The direct-light blend: the ambient and the packed lights' unshadowed
    // light at the surface scale the gathered light up. The surface faces
    // the way of its triangle, as for the traced light (a smoothed mesh's
    // G-buffer normals lean away from it toward its edges).
    float3 world, normal;
    if (FakeLightingBlend > 0.0 && PathPixelSurface(uint2(pixel), world, normal)) {
        PathPixelFlatNormal(uint2(pixel), world, normal);
        light *= 1.0 + FakeLightingBlend * (SceneAmbientColour.rgb + PathUnshadowedLight(world, normal));
    }
    return float4(light * albedo.rgb, albedo.a);
}

PATH_COMPUTE_TECHNIQUE(BidirAnalyseScreen, AnalyseScreenCS)
PATH_COMPUTE_TECHNIQUE(BidirGenerateTriangleEyeRays, GenerateTriangleEyeRaysCS)
PATH_COMPUTE_TECHNIQUE(BidirGenerateVertexEyeRays, GenerateVertexEyeRaysCS)
PATH_COMPUTE_TECHNIQUE(CompositeResults, CompositeResultsCS)
PATH_COMPUTE_TECHNIQUE(CompositeTriangleResults, CompositeTriangleResultsCS)
PATH_COMPUTE_TECHNIQUE(CompositeVertexResults, CompositeVertexResultsCS)
PATH_COMPUTE_TECHNIQUE(UpdateNormalDepthBuffer, UpdateNormalDepthCS)
PATH_COMPUTE_TECHNIQUE(CopyAccumulators, CopyAccumulatorsCS)
PATH_COMPUTE_TECHNIQUE(TemporalReproject, TemporalReprojectCS)
PATH_SCREEN_TECHNIQUE(CompositeToScreen, CompositeToScreenPS)
