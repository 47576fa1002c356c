// "Light Scattering Beam": light of a point source at the node's origin
// scattered towards the eye by a thin medium, integrated in closed form
// along each pixel's view ray (in the node's space), either everywhere
// (sphere) or inside the cone x^2 + y^2 = t^2 z^2, z > 0. The ray ends at
// the far plane or, in the Depth forms, at the scene behind the pixel. The
// result is added to the target; the target's alpha is kept.
//
// In a multi-view layer the beam is drawn once per view into the view's
// viewport, with that view's eye and inverse view-projection; the second
// eye of an omnidirectional stereo camera (views 6 and up) sees the light
// from beside the first. Among clone instances each instance draws its own
// beam, placed by its clone transform after the node's world transform.

#include "CloneInstancing.h"

float ScatterTanConeAngle : SCATTERTANCONEANGLE;
float4 ScatterColour : SCATTERCOLOUR;
float4 ScatterColour2 : SCATTERCOLOUR2;
float ScatterBrightness : SCATTERBRIGHTNESS;
float ScatterMaxBrightness : SCATTERMAXBRIGHTNESS;
uint LinearSpaceLighting : LINEARSPACELIGHTING;
uint HasDepthBuffer : HASDEPTHBUFFER = 0;
bool DitherEnabled : DITHERENABLED;
float4x4 InvWorldTransform : INVWORLDTRANSFORM;
float4x4 ScatterViewProjInverse : SCATTERVIEWPROJINVERSE;
float4x4 ScatterViewProjection : SCATTERVIEWPROJECTION;
float4x4 GeometryTransform : GEOMETRYTRANSFORM;
float4x4 WorldTransform : WORLDTRANSFORM;
float4 ScatterEyePosition : SCATTEREYEPOSITION;
float2 RenderLayerInvSize : RENDERLAYERINVSIZE;
// The top left corner of the current view's viewport, in pixels.
float2 ScatterViewOffset : SCATTERVIEWOFFSET = float2(0, 0);
uint ScatterViewIndex : SCATTERVIEWINDEX = 0;
// Interocular distance, convergence distance, 0.1, largest near separation
// of an omnidirectional stereo camera; the distance is 0 for other cameras.
float4 ScatterInterocular : INTEROCCULAR360PARAMSALL = float4(0, 0, 0.1, 1);

bool UseClones : USECLONES = false;
StructuredBuffer<CloneMatrix> ScatterCloneTransforms : CLONETRANSFORMBUFFER;
StructuredBuffer<CloneMatrix> ScatterCloneInverseTransposes : CLONETRANSFORMINVERSETRANSPOSEBUFFER;
float4x4 ScatterCloneTransform : CLONETRANSFORM;
float4x4 ScatterCloneTransformInverseTranspose : CLONETRANSFORMINVERSETRANSPOSE;

Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;

DepthStencilState ScatterNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState ScatterAdd {
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ZERO;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};
RasterizerState ScatterNoCull { CullMode = NONE; };
RasterizerState ScatterCullFront { CullMode = FRONT; };
RasterizerState ScatterCullBack { CullMode = BACK; };

static const float ScatterDither[16] = { 1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6 };

struct ScatterVertex {
    float4 position : SV_Position;
    // The rows of the world-to-light transform of the vertex's instance.
    nointerpolation float4 inverse0 : TEXCOORD0;
    nointerpolation float4 inverse1 : TEXCOORD1;
    nointerpolation float4 inverse2 : TEXCOORD2;
    nointerpolation float4 inverse3 : TEXCOORD3;
    // The light's world position.
    nointerpolation float3 light : TEXCOORD4;
};

// The light's world transform of an instance (the node's alone without
// clones) and its inverse.
float4x4 ScatterInstanceWorld(uint instance, out float4x4 inverse)
{
    inverse = InvWorldTransform;
    if (!UseClones)
        return WorldTransform;
    uint clones, stride;
    ScatterCloneTransforms.GetDimensions(clones, stride);
    if (clones == 0)
        return WorldTransform;
    const uint i = min(instance, clones - 1);
    uint cloneIndex;
    const float4x4 clone = CloneTransformOf(ScatterCloneTransforms[i], cloneIndex);
    // The inverse of a transform is the transpose of its inverse transpose.
    inverse = mul(mul(transpose(ScatterCloneTransformInverseTranspose),
                      transpose(CloneMatrixToFloat4x4(ScatterCloneInverseTransposes[i]))),
                  InvWorldTransform);
    return mul(mul(WorldTransform, clone), ScatterCloneTransform);
}

ScatterVertex ScatterFinish(float4 position, float4x4 world, float4x4 inverse)
{
    ScatterVertex o;
    o.position = position;
    o.light = world[3].xyz / (abs(world[3].w) > 1e-20 ? world[3].w : 1.0);
    o.inverse0 = inverse[0];
    o.inverse1 = inverse[1];
    o.inverse2 = inverse[2];
    o.inverse3 = inverse[3];
    return o;
}

ScatterVertex ScatterScreenVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    float4x4 inverse;
    const float4x4 world = ScatterInstanceWorld(instance, inverse);
    return ScatterFinish(float4(position.xy, 0.0, 1.0), world, inverse);
}

ScatterVertex ScatterMeshVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    float4x4 inverse;
    const float4x4 world = ScatterInstanceWorld(instance, inverse);
    const float4 p = mul(mul(float4(position, 1.0), GeometryTransform), world);
    return ScatterFinish(mul(p, ScatterViewProjection), world, inverse);
}

// The eye of the current view: for the second eye of an omnidirectional
// stereo camera moved sideways as that camera moves the scene, measured
// at the point of the ray nearest the light.
float3 ScatterViewEye(float3 eye, float3 farPoint, float3 light)
{
    if (ScatterViewIndex < 6 || abs(ScatterInterocular.x) <= 1e-6)
        return eye;
    const float3 ray = normalize(farPoint - eye);
    const float3 side = cross(ray, float3(0, 1, 0));
    const float ls = length(side);
    if (ls <= 0.0)
        return eye;
    const float d = max(dot(light - eye, ray), 0.0);
    const float weight = clamp((ScatterInterocular.y - d) * ScatterInterocular.z, -1.0, ScatterInterocular.w);
    // The scene moves by +offset, so the eye moves the other way.
    return eye - side / ls * ScatterInterocular.x * weight;
}

float3 ScatterUnproject(float2 ndc, float depth)
{
    const float4 p = mul(float4(ndc, depth, 1.0), ScatterViewProjInverse);
    return p.xyz / p.w;
}

// The light scattered along the segment from p of length s in direction d.
float ScatterIntegral(float3 p, float3 d, float s)
{
    const float a = dot(d, p);
    const float h = max(sqrt(max(dot(p, p) - a * a, 0.0)), 0.00001);
    return (atan((s + a) / h) - atan(a / h)) / h;
}

// The part of the ray from e along d inside the forward nappe of the cone:
// false when it never is.
bool ScatterConeSegment(float3 e, float3 d, out float t0, out float t1)
{
    const float k = ScatterTanConeAngle * ScatterTanConeAngle;
    const float a = d.x * d.x + d.y * d.y - k * d.z * d.z;
    const float b = 2.0 * (e.x * d.x + e.y * d.y - k * e.z * d.z);
    const float c = e.x * e.x + e.y * e.y - k * e.z * e.z;
    const bool startsInside = c <= 0.0 && e.z > 0.0;
    const float disc = b * b - 4.0 * a * c;
    float r0 = -1.0e30, r1 = 1.0e30;
    bool any = false;
    if (disc >= 0.0 && (abs(a) > 1.0e-12 || abs(b) > 1.0e-12)) {
        const float q = -0.5 * (b + (b >= 0.0 ? 1.0 : -1.0) * sqrt(disc));
        float x0 = abs(a) > 1.0e-12 ? q / a : -c / b;
        float x1 = abs(q) > 1.0e-12 ? c / q : x0;
        r0 = min(x0, x1);
        r1 = max(x0, x1);
        any = true;
    }
    // Entry and exit on the forward nappe (z > 0) after the eye.
    t0 = 0.0;
    t1 = 10000.0;
    if (startsInside) {
        // Leaves at the first root ahead on the forward nappe, if any.
        if (any && r0 > 0.0 && e.z + d.z * r0 > 0.0) t1 = r0;
        else if (any && r1 > 0.0 && e.z + d.z * r1 > 0.0) t1 = r1;
        return true;
    }
    if (!any) return false;
    bool entered = false;
    const float roots[2] = { r0, r1 };
    for (int i = 0; i < 2; ++i) {
        const float r = roots[i];
        if (r <= 0.0 || e.z + d.z * r <= 0.0) continue;
        // A root is an entry when the ray is inside just after it.
        const float3 after = e + d * (r + 1.0e-3 * max(1.0, r));
        const bool inside = after.x * after.x + after.y * after.y <= k * after.z * after.z && after.z > 0.0;
        if (!entered && inside) { t0 = r; entered = true; }
        else if (entered && !inside) { t1 = r; break; }
    }
    return entered;
}

float4 ScatterShade(ScatterVertex vertex, bool cone, bool depthTest)
{
    const float4 position = vertex.position;
    const float4x4 toLight = float4x4(vertex.inverse0, vertex.inverse1, vertex.inverse2, vertex.inverse3);
    const int2 pixel = int2(position.xy);
    const float2 local = position.xy - ScatterViewOffset;
    const float2 ndc = float2(local.x * RenderLayerInvSize.x * 2.0 - 1.0,
                              1.0 - local.y * RenderLayerInvSize.y * 2.0);
    const float3 farWorld = ScatterUnproject(ndc, 1.0);
    const float3 eyeWorld = ScatterViewEye(ScatterEyePosition.xyz, farWorld, vertex.light);
    const float3 eye = mul(float4(eyeWorld, 1.0), toLight).xyz;
    const float3 farPoint = mul(float4(farWorld, 1.0), toLight).xyz;
    const float3 d = normalize(farPoint - eye);
    float len = length(farPoint - eye);
    if (depthTest && HasDepthBuffer != 0) {
        const float stored = HasDepthBuffer == 2 ? DepthBufferMS.Load(pixel, 0) : DepthBuffer.Load(int3(pixel, 0));
        len = min(len, length(mul(float4(ScatterUnproject(ndc, stored), 1.0), toLight).xyz - eye));
    }
    float t0 = 0.0, t1 = len;
    if (cone) {
        if (!ScatterConeSegment(eye, d, t0, t1)) discard;
        t1 = min(t1, len);
        if (t1 <= t0) discard;
    }
    const float i = ScatterIntegral(eye + d * t0, d, t1 - t0);
    const float v = clamp(i * ScatterBrightness, 0.0, ScatterMaxBrightness);
    float3 colour = LinearSpaceLighting != 0 ? ScatterColour.rgb * v
                                             : pow(max(ScatterColour.rgb, 0.0), 1.0 / 2.2) * pow(v, 1.0 / 2.2);
    if (DitherEnabled) {
        const float m = ScatterDither[(pixel.y & 3) * 4 + (pixel.x & 3)];
        colour = round(colour * 256.0 + (m / 17.0 - 0.5)) / 256.0;
    }
    return float4(colour, 1.0);
}

float4 ScatterSpherePS(ScatterVertex v) : SV_Target { return ScatterShade(v, false, false); }
float4 ScatterConePS(ScatterVertex v) : SV_Target { return ScatterShade(v, true, false); }
float4 ScatterSphereDepthPS(ScatterVertex v) : SV_Target { return ScatterShade(v, false, true); }
float4 ScatterConeDepthPS(ScatterVertex v) : SV_Target { return ScatterShade(v, true, true); }

technique11 ScatterSphere { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSpherePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterCone { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterConePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterSphereDepth { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSphereDepthPS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterConeDepth { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterConeDepthPS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterSphereGeometry { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterMeshVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSpherePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterCullFront); } }

technique11 ScatterSphereGeometryDepth { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterMeshVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSphereDepthPS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterCullFront); } }

technique11 ScatterConeGeometry { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterMeshVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterConePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterCullBack); } }
