// Glass and mirrors of a deferred layer, traced through a triangle octree
// in its grid space ([0, 1]^3).
//
// "AnalyseScreen" lists every pixel with a surface whose material refracts
// (refraction list) or reflects (reflection list; a pixel may be in both).
// "RenderReflection" follows the mirror ray of each listed pixel for up to
// four surfaces, weighted by the surface's metalness, the material's
// reflectivity and (1 - |cos|)^2 towards the eye. "RenderRefraction" sends
// one ray per colour channel into the glass with the indices n, n + c and
// n + 2.5 c (c the chromatic aberration), bending them by Snell's law at
// every refractive face (1 / n entering, n leaving), absorbing by the
// material's opacity scale over the distance travelled inside, and ending
// on the first surface that is not glass; what leaves the scene sees the
// sky, blurred (a higher mip of its cube) the more the rays were bent.
// Surfaces take their colour from the scene's texture array (the
// material's slice), the corner colours and the material's colour, and are
// lit by the packed omni lights, the scene's and the material's ambient
// terms; the sky they mirror is read at the material's mip level (plus one
// a bounce for the mirror rays).
//
// "CompositeGlass" puts the traced colours over the layer's composition
// buffer (alpha: the view distance), half blended with the last frame's
// composite where that shows a surface at the same distance;
// "CopyToScreen" writes the result with negative values clamped to 0 and
// the input's alpha.
#include "ScreenRaytraceCommon.fxh"
#include "ScreenTraceHash.fxh"

#define GLASS_MAX_REFRACTION_BOUNCES 12
#define GLASS_MAX_REFLECTION_BOUNCES 4
#define GLASS_OPAQUE 0.99

struct GlassPixel { uint2 Value; };

Texture2D<float4> GlassNormalBuffer : NORMALBUFFER;
Texture2D<float4> GlassSpecularBuffer : SPECULARBUFFER;
Texture2D<float4> CompositeBuffer : COMPOSITEBUFFER;
RWStructuredBuffer<GlassPixel> RWRefractionPixels : RWREFRACTIONPIXELBUFFER;
RWStructuredBuffer<GlassPixel> RWReflectionPixels : RWREFLECTIONPIXELBUFFER;
StructuredBuffer<GlassPixel> RefractionPixels : REFRACTIONPIXELBUFFER;
StructuredBuffer<GlassPixel> ReflectionPixels : REFLECTIONPIXELBUFFER;
StructuredBuffer<float4> RefractionOutput : REFRACTIONOUTPUTBUFFER;
StructuredBuffer<float4> ReflectionOutput : REFLECTIONOUTPUTBUFFER;
float4 CameraBackProject : CAMERABACKPROJECT;
float GlassRefractionIndex : GLASSREFRACTIONINDEX;
float ChromaticAberation : CHROMATICABERATION;
float RayJitterAmount : RAYJITTERAMOUNT;
uint BaseRandomSeed : BASERANDOMSEED;

// The material index the G-buffer keeps in the normal's alpha.
uint GlassPixelMaterial(uint2 p)
{
    return uint(GlassNormalBuffer.Load(int3(p, 0)).w * 255.000015 + 0.05);
}

MaterialProperties GlassMaterial(uint index)
{
    uint count, stride;
    Materials.GetDimensions(count, stride);
    MaterialProperties m = Materials[min(index, max(count, 1u) - 1)];
    if (count == 0) m.m_flag = 0;
    return m;
}

float GlassViewDistance(float depth) { return CameraBackProject.y / min(depth - CameraBackProject.x, -1e-7); }

// The pixel's surface in grid space: position, unit view direction from the
// eye and unit normal turned towards the eye.
void GlassPixelSurface(uint2 p, out float3 position, out float3 view, out float3 normal)
{
    float2 jitter = float2(ScreenTraceRandom(p.x * 12381u + p.y * 85171u + BaseRandomSeed),
                           ScreenTraceRandom(p.y * 12381u + p.x * 85171u + BaseRandomSeed));
    float2 size = float2(OutputBufferWidth, OutputBufferHeight);
    float2 ndc = (float2(p) + 0.5 + jitter * RayJitterAmount) / size * 2.0 - 1.0;
    ndc.y = -ndc.y;
    float z = GlassViewDistance(DepthBuffer.Load(int3(p, 0)));
    float3 world = mul(float4(ndc * InverseProjectionScale * z, z, 1.0), ViewInverse).xyz;
    position = mul(float4(world, 1.0), WorldToGridTransform).xyz;
    float3 eye = mul(float4(EyePosition, 1.0), WorldToGridTransform).xyz;
    view = normalize(position - eye);
    float3 n = GlassNormalBuffer.Load(int3(p, 0)).xyz;
    n = mul(float4(mul(float4(n, 0.0), ViewInverse).xyz, 0.0), WorldToGridTransform).xyz;
    float l = length(n);
    normal = l > 0.0 ? n / l : -view;
    if (dot(normal, view) > 0.0) normal = -normal;
}

// Snell's law at a face with geometric normal n (either orientation): 1 /
// eta on the way into the glass, eta on the way out; total internal
// reflection keeps the ray.
float3 GlassRefract(float3 d, float3 n, float eta, bool entering)
{
    float3 facing = dot(n, d) > 0.0 ? -n : n;
    float k = entering ? 1.0 / max(eta, 1e-3) : eta;
    float c = dot(facing, d);
    float s = 1.0 - k * k * (1.0 - c * c);
    if (s < 0.0) return d;
    return normalize(k * d - (k * c + sqrt(s)) * facing);
}

SamplerState GlassTextureSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

// A hit's albedo: the material's slice of the scene's texture array at the
// hit's texture coordinates (white past the array's slices), times the
// corner colours (alpha 1) and the material's colour.
uint SceneTextureCount : SCENETEXTURECOUNT;

float4 GlassAlbedo(TriangleData tri, float2 b, MaterialProperties m)
{
    uint width, height, slices;
    ColourTextureArray.GetDimensions(width, height, slices);
    float4 texel = float4(1, 1, 1, 1);
    if (m.m_textureIndex < min(slices, SceneTextureCount) && width > 0)
        texel = ColourTextureArray.SampleLevel(GlassTextureSampler, float3(OctreeHitTextureCoordinate(tri, b), float(m.m_textureIndex)), 0);
    return texel * float4(InterpolatedVertexColour(tri, b).rgb, 1.0) * m.m_colour;
}

// The sky along a grid-space direction at a mip level of its cube (the
// level's blur stands for a rough surface).
float3 GlassSky(float3 gridDirection, float level)
{
    if (EnvmapBrightness <= 0.0) return float3(0, 0, 0);
    float3 d = mul(float4(mul(float4(gridDirection, 0.0), GridToWorldTransform).xyz, 0.0), WorldToSkybox).xyz;
    float l = length(d);
    if (!(l > 0.0)) return float3(0, 0, 0);
    return SkyboxCubeMap.SampleLevel(RaytraceSkySampler, CubeCoordinates(d / l), max(level, 0.0)).rgb * EnvmapBrightness;
}

float3 GeometricNormal(TriangleData tri)
{
    float3 n = cross(tri.m_v1 - tri.m_v0, tri.m_v2 - tri.m_v0);
    float l = length(n);
    return l > 0.0 ? n / l : float3(0, 0, 1);
}

// What a hit shows: the lit surface colour (alpha: its opacity), the
// mirrored sky weighted by (1 - |cos|)^2 and that weight.
struct GlassHit {
    float3 position;
    float3 normal; // geometric, unit
    float4 albedo;
    float3 lit;
    float3 mirror;
    float fresnel;
    MaterialProperties material;
};

GlassHit ShadeGlassHit(uint index, float2 b, float3 origin, float3 direction, float t, float mipOffset)
{
    GlassHit h;
    TriangleData tri = OctreeTriangle(index);
    h.position = origin + direction * t;
    h.normal = GeometricNormal(tri);
    h.material = HitMaterial(tri);
    h.albedo = GlassAlbedo(tri, b, h.material);
    float3 facing = dot(h.normal, direction) > 0.0 ? -h.normal : h.normal;
    float3 eye = mul(float4(EyePosition, 1.0), WorldToGridTransform).xyz;
    float3 e = normalize(h.position - eye);
    h.fresnel = (1.0 - abs(dot(facing, e))) * (1.0 - abs(dot(facing, e)));
    h.mirror = GlassSky(reflect(e, dot(facing, e) > 0.0 ? -facing : facing), h.material.m_roughness + mipOffset) *
               h.fresnel;
    h.lit = h.albedo.rgb * (DirectLight(h.position, facing) + h.material.m_luminosity);
    return h;
}

[numthreads(8, 8, 1)]
void AnalyseScreenCS(uint3 id : SV_DispatchThreadID)
{
    uint2 p = id.xy;
    if (!PixelInside(p)) return;
    if (!(DepthBuffer.Load(int3(p, 0)) < 1.0)) return;
    uint flags = GlassMaterial(GlassPixelMaterial(p)).m_flag;
    GlassPixel entry;
    entry.Value = p;
    uint capacity, stride;
    if (flags & MATERIAL_FLAG_REFRACTIONS) {
        RWRefractionPixels.GetDimensions(capacity, stride);
        uint slot = RWRefractionPixels.IncrementCounter();
        if (slot < capacity) RWRefractionPixels[slot] = entry;
    }
    if (flags & MATERIAL_FLAG_REFLECTIONS) {
        RWReflectionPixels.GetDimensions(capacity, stride);
        uint slot = RWReflectionPixels.IncrementCounter();
        if (slot < capacity) RWReflectionPixels[slot] = entry;
    }
}

[numthreads(64, 1, 1)]
void RenderReflectionCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    ReflectionPixels.GetDimensions(capacity, stride);
    if (id.x >= min(CountedRays(), capacity)) return;
    uint2 p = ReflectionPixels[id.x].Value;
    if (!PixelInside(p)) return;
    float3 position, view, normal;
    GlassPixelSurface(p, position, view, normal);
    MaterialProperties pixelMaterial = GlassMaterial(GlassPixelMaterial(p));
    float s = GlassSpecularBuffer.Load(int3(p, 0)).g;
    float grazing = 1.0 - abs(dot(normal, -view));
    float q = s * pixelMaterial.m_specularity * grazing * grazing;
    if (q <= 0.001) {
        RWOutputBuffer[PixelSlot(p)] = float4(0, 0, 0, 1);
        return;
    }
    float3 d = normalize(reflect(view, normal));
    float3 origin = position + 0.001 * d;
    float3 colour = float3(0, 0, 0), through = float3(1, 1, 1);
    float coverage = 0.0;
    uint skip = OCTREE_NO_TRIANGLE;
    bool inside = false;
    for (uint bounce = 0; bounce < GLASS_MAX_REFLECTION_BOUNCES; ++bounce) {
        float t;
        float2 b;
        uint hit = TraceTriangleOctree(origin, d, OCTREE_FAR_DISTANCE, skip, t, b);
        if (hit == OCTREE_NO_TRIANGLE) break;
        GlassHit h = ShadeGlassHit(hit, b, origin, d, t, float(bounce));
        bool refractive = (h.material.m_flag & MATERIAL_FLAG_REFRACTIONS) != 0;
        float3 lit = h.lit + h.mirror;
        float o = saturate((refractive ? h.material.m_density * 0.1 : 1.0) * h.albedo.a);
        colour += through * lit * o * (1.0 - coverage);
        coverage += o * (1.0 - coverage);
        through *= 1.0 + o * (h.fresnel - 1.0);
        if (refractive) {
            d = GlassRefract(d, h.normal, GlassRefractionIndex, !inside);
            inside = !inside;
        } else if ((h.material.m_flag & MATERIAL_FLAG_REFLECTIONS) != 0 && h.fresnel > 0.01) {
            d = reflect(d, dot(h.normal, d) > 0.0 ? -h.normal : h.normal);
        } else {
            break;
        }
        origin = h.position;
        skip = hit;
        if (0.333 * (through.r + through.g + through.b) < 0.02) break;
    }
    RWOutputBuffer[PixelSlot(p)] = float4(q * (colour + through * GlassSky(d, pixelMaterial.m_roughness)), 1.0);
}

[numthreads(64, 1, 1)]
void RenderRefractionCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    RefractionPixels.GetDimensions(capacity, stride);
    if (id.x >= min(CountedRays(), capacity)) return;
    uint2 p = RefractionPixels[id.x].Value;
    if (!PixelInside(p)) return;
    float3 position, view, normal;
    GlassPixelSurface(p, position, view, normal);
    uint outputs, outputStride;
    ReflectionOutput.GetDimensions(outputs, outputStride);
    float3 mirrored = PixelSlot(p) < outputs ? ReflectionOutput[PixelSlot(p)].rgb : float3(0, 0, 0);

    const float3 eta = GlassRefractionIndex + float3(0.0, 1.0, 2.5) * ChromaticAberation;
    float3 dr = view, dg = view, db = view;
    float3 origin = position - 0.007 * view;
    float3 entry = origin;
    float3 colour = float3(0, 0, 0), through = float3(1, 1, 1);
    float coverage = 0.0;
    uint skip = OCTREE_NO_TRIANGLE;
    // Faces of refractive materials alternate: into the glass, out of it.
    bool inside = false;
    for (uint bounce = 0; bounce < GLASS_MAX_REFRACTION_BOUNCES && coverage <= GLASS_OPAQUE; ++bounce) {
        float t;
        float2 b;
        uint hit = TraceTriangleOctree(origin, dr, OCTREE_FAR_DISTANCE, skip, t, b);
        if (hit == OCTREE_NO_TRIANGLE) break;
        GlassHit h = ShadeGlassHit(hit, b, origin, dr, t, 0.0);
        bool refractive = (h.material.m_flag & MATERIAL_FLAG_REFRACTIONS) != 0;
        float3 mirror = bounce == 0 && (h.material.m_flag & MATERIAL_FLAG_REFLECTIONS) != 0 ? mirrored : h.mirror;
        if (refractive && !inside) {
            colour += through * mirror * saturate(1.0 - coverage);
            entry = h.position;
        } else {
            float3 lit = h.lit + mirror;
            float thickness = min(8.0 * length(h.position - entry), 1.0);
            float o = saturate(thickness * h.material.m_density) * h.albedo.a;
            colour += through * lit * o * (1.0 - coverage);
            coverage += o * (1.0 - coverage);
            through *= 1.0 + o * (lit * through - 1.0);
            if (!refractive) {
                colour += lit * through * (1.0 - coverage);
                coverage = 1.0;
                break;
            }
        }
        dr = GlassRefract(dr, h.normal, eta.r, !inside);
        dg = GlassRefract(dg, h.normal, eta.g, !inside);
        db = GlassRefract(db, h.normal, eta.b, !inside);
        inside = !inside;
        origin = h.position;
        skip = hit;
    }
    // What leaves the glass sees the sky, blurrier the more it was bent.
    float level = 2.0 * (1.0 - dot(dr, view));
    if (coverage < GLASS_OPAQUE)
        colour += through * float3(GlassSky(dr, level).r, GlassSky(dg, level).g, GlassSky(db, level).b) * (1.0 - coverage);
    RWOutputBuffer[PixelSlot(p)] = float4(colour, 1.0);
}

Texture2D<float4> ResultTarget : RESULTTARGET;
float PreviousWeight : PREVIOUSWEIGHT;

float4 CompositeGlassPS(ScreenQuadVertex v) : SV_Target
{
    uint2 p = uint2(v.position.xy);
    float4 input = CompositeBuffer.Load(int3(p, 0));
    if (!PixelInside(p)) return input;
    float depth = DepthBuffer.Load(int3(p, 0));
    float4 result = input;
    uint flags = GlassMaterial(GlassPixelMaterial(p)).m_flag;
    uint outputs, stride;
    RefractionOutput.GetDimensions(outputs, stride);
    if (depth < 1.0 && PixelSlot(p) < outputs) {
        if (flags & MATERIAL_FLAG_REFRACTIONS) result.rgb = RefractionOutput[PixelSlot(p)].rgb;
        else if (flags & MATERIAL_FLAG_REFLECTIONS) result.rgb = ReflectionOutput[PixelSlot(p)].rgb;
    }
    result.a = GlassViewDistance(depth);
    // The last frame's composite settles the traced colours where it shows
    // a surface at the same view distance (jittered sub-frame rays average).
    uint width, height;
    ResultTarget.GetDimensions(width, height);
    if (PreviousWeight > 0.0 && depth < 1.0 && (flags & (MATERIAL_FLAG_REFRACTIONS | MATERIAL_FLAG_REFLECTIONS)) != 0 &&
        p.x < width && p.y < height) {
        float4 previous = ResultTarget.Load(int3(p, 0));
        if (abs(previous.a - result.a) <= 0.01 * abs(result.a)) result.rgb = lerp(result.rgb, previous.rgb, 0.5 * saturate(PreviousWeight));
    }
    return result;
}

float4 CopyGlassToScreenPS(ScreenQuadVertex v) : SV_Target
{
    int3 t = int3(v.position.xy, 0);
    return float4(max(ResultTarget.Load(t).rgb, 0.0), CompositeBuffer.Load(t).a);
}

#define GLASS_QUAD_PASS(name, ps) technique11 name { pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, CompositeVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(ScreenRaytraceNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(ScreenRaytraceNoDepth, 0); \
        SetRasterizerState(ScreenRaytraceNoCull); } }

SCREEN_RAYTRACE_COMPUTE(AnalyseScreen, AnalyseScreenCS)
SCREEN_RAYTRACE_COMPUTE(RenderReflection, RenderReflectionCS)
SCREEN_RAYTRACE_COMPUTE(RenderRefraction, RenderRefractionCS)
GLASS_QUAD_PASS(CompositeGlass, CompositeGlassPS)
GLASS_QUAD_PASS(CopyToScreen, CopyGlassToScreenPS)
