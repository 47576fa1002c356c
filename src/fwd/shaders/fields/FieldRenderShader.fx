// Draws a field into the scene as a transparent object. Field space is the
// cube -1..1 (the quad -1..1 for a 2D field); WORLD maps it into the world.
// A 2D field's texel row 0 is at y = +1; a volume's row 0 at y = -1 and its
// slice 0 at z = -1 (the emitters' convention). Geometry comes from the
// vertex index alone, six vertices a quad: one quad for a flat 2D field, a
// stack of height slices for the volumetric 2D form, view-aligned slices
// through a volume (back to front along the axis that faces the camera
// most), or the box's back faces for ray marching, which accumulates the
// volume front to back and writes premultiplied colour and stops at the
// scene's depth. The layer's depth buffer is still attached while the ray
// march draws, so the renderer first copies its sample 0 into a float
// target (CopySceneDepth / CopySceneDepthMS) and the march reads the copy.
#include "SurfaceWorldPosition.fxh"

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float3 CameraPosition : CAMERAPOSITION;
float4 MaterialColour : MATERIALCOLOUR;
float NormalDisplacement : NORMALDISPLACEMENT;
int VelocityToAlpha : VELOCITYTOALPHA;
float VelocityAlphaScale : VELOCITYALPHASCALE;
float AlphaHeightScale : ALPHAHEIGHTSCALE;
int NumSlices : NUMSLICES;

Texture2D Colour2DTexture : COLOUR2DTEXTURE;
Texture2D Velocity2DTexture : VELOCITY2DTEXTURE;
Texture3D Colour3DTexture : COLOUR3DTEXTURE;
Texture3D Velocity3DTexture : VELOCITY3DTEXTURE;
Texture3D Density3DTexture : DENSITY3DTEXTURE;
// Sample 0 of the layer's depth, copied; HasSceneDepth is 0 without one.
Texture2D<float> SceneDepth : SCENEDEPTHCOPY;
int HasSceneDepth : HASSCENEDEPTH;
// The layer's depth as the copy reads it, single- or multisampled.
Texture2D<float4> LayerDepth : LAYERDEPTHTEXTURE;
Texture2DMS<float4> LayerDepthMS : LAYERDEPTHTEXTUREMS;

SamplerState FieldSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };
SamplerState FieldBorderSampler {
    Filter = MIN_MAG_MIP_LINEAR; AddressU = BORDER; AddressV = BORDER; AddressW = BORDER; BorderColor = float4(0, 0, 0, 0);
};

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState PremultipliedBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = INV_SRC_ALPHA; BlendOpAlpha[0] = ADD;
};
DepthStencilState DepthTestNoWrite { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };
RasterizerState CullFront { CullMode = FRONT; };

struct FieldRenderVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    float height : TEXCOORD1;
};

struct FieldRaymarchVertex {
    float4 position : SV_Position;
    float3 fieldPos : TEXCOORD0;
};

// Corner j (0..5) of a quad as (0|1, 0|1).
float2 QuadCorner(uint j)
{
    const float2 corners[6] = { float2(0, 0), float2(1, 0), float2(0, 1), float2(0, 1), float2(1, 0), float2(1, 1) };
    return corners[min(j, 5u)];
}

float4 FieldClipPosition(float3 fieldPos)
{
    if (!HasStereoOffset())
        return mul(float4(fieldPos, 1.0), WorldViewProjection);
    float3 world = mul(float4(fieldPos, 1.0), World).xyz;
    float3 view = StereoOffset(mul(float4(world, 1.0), View).xyz);
    return mul(float4(view, 1.0), Projection);
}

float SafeNumSlices()
{
    return float(max(NumSlices, 1));
}

// ---- 2D

FieldRenderVertex Field2DVS(uint id : SV_VertexID)
{
    FieldRenderVertex o;
    float2 corner = QuadCorner(id % 6u);
    float3 p = float3(corner * 2.0 - 1.0, 0.0);
    o.position = FieldClipPosition(p);
    o.uvw = float3(0.5 * p.x + 0.5, 0.5 - 0.5 * p.y, 0.0);
    o.height = 0.0;
    return o;
}

FieldRenderVertex FieldVolumetricVS(uint id : SV_VertexID)
{
    FieldRenderVertex o;
    float2 corner = QuadCorner(id % 6u);
    float k = float(id / 6u);
    float3 p = float3(corner * 2.0 - 1.0, 2.0 * k / SafeNumSlices() - 1.0);
    o.position = FieldClipPosition(p);
    o.uvw = float3(0.5 * p.x + 0.5, 0.5 - 0.5 * p.y, 0.0);
    o.height = abs(p.z);
    return o;
}

float4 RenderField2DPS(FieldRenderVertex v) : SV_Target
{
    float4 c = max(Colour2DTexture.Sample(FieldSampler, v.uvw.xy), 0.0) * MaterialColour;
    float alpha = saturate(c.a);
    if (VelocityToAlpha != 0)
        alpha = saturate(length(Velocity2DTexture.Sample(FieldSampler, v.uvw.xy).xy) * VelocityAlphaScale * c.a);
    return float4(c.rgb, alpha);
}

float4 RenderFieldLevelSet2DPS(FieldRenderVertex v) : SV_Target
{
    float s = Colour2DTexture.Sample(FieldSampler, v.uvw.xy).x;
    return s < 0.0 ? float4(min(-100.0 * s, 1.0), 0.0, 0.0, 1.0) : float4(0.0, 0.0, saturate(100.0 * s), 1.0);
}

float4 RenderFieldVelocities2DPS(FieldRenderVertex v) : SV_Target
{
    float2 velocity = Velocity2DTexture.Sample(FieldSampler, v.uvw.xy).xy;
    return float4(0.5 + 12.5 * velocity.x * MaterialColour.x, 0.5 + 12.5 * velocity.y * MaterialColour.y, 0.0,
                  saturate(MaterialColour.a));
}

float4 RenderFieldVolumetricPS(FieldRenderVertex v) : SV_Target
{
    float4 colour = Colour2DTexture.Sample(FieldSampler, v.uvw.xy);
    float fieldHeight = colour.a * AlphaHeightScale * (1.0 + 0.25 * dot(colour.rgb, 1.0 / 3.0)) + 0.01;
    float coverage = saturate((fieldHeight - v.height) * 25.0);
    float alpha = saturate(MaterialColour.a);
    if (VelocityToAlpha != 0)
        alpha = saturate(length(Velocity2DTexture.Sample(FieldSampler, v.uvw.xy).xy) * VelocityAlphaScale *
                         MaterialColour.a);
    return float4(max(colour.rgb, 0.0) * MaterialColour.rgb, coverage * alpha);
}

// ---- 3D slices

FieldRenderVertex FieldSlice3DVS(uint id : SV_VertexID)
{
    FieldRenderVertex o;
    float3 camera = mul(float4(CameraPosition, 1.0), WorldInverse).xyz;
    float3 towards = -camera;
    float3 a = abs(towards);
    uint axis = a.x >= a.y && a.x >= a.z ? 0u : (a.y >= a.z ? 1u : 2u);
    float n = SafeNumSlices();
    float k = float(id / 6u);
    // Back to front: the far side of the slicing axis first.
    float along = 2.0 * k / n - 1.0;
    if (towards[axis] > 0.0)
        along = 2.0 * (n - 1.0 - k) / n - 1.0;
    float2 corner = QuadCorner(id % 6u) * 2.0 - 1.0;
    float3 p = axis == 0u ? float3(along, corner.x, corner.y)
             : (axis == 1u ? float3(corner.x, along, corner.y) : float3(corner.x, corner.y, along));
    o.position = FieldClipPosition(p);
    o.uvw = 0.5 * p + 0.5;
    o.height = 0.0;
    return o;
}

float4 RenderField3DPS(FieldRenderVertex v) : SV_Target
{
    float4 c = max(Colour3DTexture.Sample(FieldSampler, v.uvw), 0.0) * MaterialColour;
    return float4(c.rgb, saturate(c.a));
}

float4 RenderDensityField3DPS(FieldRenderVertex v) : SV_Target
{
    float4 c = float4(1.0, 1.0, 1.0, max(Density3DTexture.Sample(FieldSampler, v.uvw).x, 0.0)) * MaterialColour;
    return float4(c.rgb, saturate(c.a));
}

float4 RenderFieldVelocities3DPS(FieldRenderVertex v) : SV_Target
{
    float3 velocity = 25.0 * Velocity3DTexture.Sample(FieldSampler, v.uvw).xyz;
    return float4(0.5 + 0.5 * velocity * MaterialColour.rgb, saturate(min(length(velocity), 1.0) * MaterialColour.a));
}

float4 RenderLevelSet3DPS(FieldRenderVertex v) : SV_Target
{
    float s = Colour3DTexture.Sample(FieldSampler, v.uvw).x;
    return float4(MaterialColour.rgb, saturate(saturate(-100.0 * s) * MaterialColour.a));
}

// ---- ray marching

FieldRaymarchVertex FieldRaymarchVS(float3 position : POSITION)
{
    FieldRaymarchVertex o;
    o.position = FieldClipPosition(position);
    o.fieldPos = position;
    return o;
}

// The ray parameter t (p = camera + direction x t in field space) at which
// the ray through this pixel meets the scene: the world point the layer's
// depth shows there (through the pixel's own view of a multi-view layer)
// taken into field space and measured along the ray. Unlimited without a
// scene depth or where the depth shows nothing.
float SceneDepthLimit(float4 pixel, float3 camera, float3 direction)
{
    const float unlimited = 3.0e38;
    if (HasSceneDepth == 0)
        return unlimited;
    uint width, height;
    SceneDepth.GetDimensions(width, height);
    if (width == 0u || height == 0u)
        return unlimited;
    int2 p = clamp(int2(pixel.xy), int2(0, 0), int2(width, height) - 1);
    float depth = SceneDepth.Load(int3(p, 0));
    if (depth >= 1.0)
        return unlimited;
    float3 world = SurfaceWorldFromDepthIn(float2(p) + 0.5, depth, float2(width, height));
    float4 local = mul(float4(world, 1.0), WorldInverse);
    float3 scene = local.xyz / (abs(local.w) > 1e-20 ? local.w : 1.0);
    return max(dot(scene - camera, direction), 0.0);
}

// The eye of the view that draws this pixel, in field space.
float3 RaymarchEye(float4 pixel)
{
    uint width = 0u, height = 0u;
    if (HasSceneDepth != 0)
        SceneDepth.GetDimensions(width, height);
    float3 eye = width > 0u && height > 0u ? SurfaceViewEyeIn(pixel.xy, float2(width, height)) : CameraPosition;
    return mul(float4(eye, 1.0), WorldInverse).xyz;
}

float4 RaymarchVolume(FieldRaymarchVertex v, bool density)
{
    float3 camera = RaymarchEye(v.position);
    float3 direction = v.fieldPos - camera;
    float rayLength = length(direction);
    if (rayLength <= 0.0)
        return float4(0.0, 0.0, 0.0, 0.0);
    direction /= rayLength;
    // The ray in texture space (0..1 over the cube), clipped to the box.
    float3 origin = 0.5 * camera + 0.5;
    float3 dir = 0.5 * direction;
    float3 safeDir = float3(abs(dir.x) > 1e-8 ? dir.x : 1e-8, abs(dir.y) > 1e-8 ? dir.y : 1e-8,
                            abs(dir.z) > 1e-8 ? dir.z : 1e-8);
    float3 t0 = (0.0 - origin) / safeDir;
    float3 t1 = (1.0 - origin) / safeDir;
    float3 tMin = min(t0, t1);
    float3 tMax = max(t0, t1);
    float tNear = max(max(max(tMin.x, tMin.y), tMin.z), 0.0);
    float tFar = min(min(min(tMax.x, tMax.y), tMax.z), SceneDepthLimit(v.position, camera, direction));
    if (tFar <= tNear)
        return float4(0.0, 0.0, 0.0, 0.0);
    // Steps of 1 / (1.5 x the largest side) in texture space, on a fixed grid.
    float stepLength = 1.0 / (1.5 * SafeNumSlices());
    float tStep = stepLength / max(length(dir), 1e-6);
    float t = ceil(tNear / tStep) * tStep;
    int maxSteps = int(1.5 * SafeNumSlices());
    float3 accumulated = 0.0;
    float alpha = 0.0;
    for (int i = 0; i < maxSteps && t <= tFar && alpha < 1.0; ++i) {
        float3 uvw = origin + dir * t;
        float4 c;
        if (density)
            c = float4(1.0, 1.0, 1.0, Density3DTexture.SampleLevel(FieldBorderSampler, uvw, 0).x) * MaterialColour;
        else
            c = Colour3DTexture.SampleLevel(FieldBorderSampler, uvw, 0) * MaterialColour;
        c = max(c, 0.0);
        float a = saturate(c.a / 1.5);
        accumulated += c.rgb * a * (1.0 - alpha);
        alpha += a * (1.0 - alpha);
        t += tStep;
    }
    return float4(accumulated, alpha);
}

float4 RaymarchField3DPS(FieldRaymarchVertex v) : SV_Target
{
    return RaymarchVolume(v, false);
}

float4 RaymarchDensityField3DPS(FieldRaymarchVertex v) : SV_Target
{
    return RaymarchVolume(v, true);
}

// ---- the copy of the layer's depth (sample 0) into a float target

float4 CopySceneDepthVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1u ? 3.0 : -1.0, id == 2u ? 3.0 : -1.0, 0.0, 1.0);
}

float CopySceneDepthPS(float4 position : SV_Position) : SV_Target
{
    uint width, height;
    LayerDepth.GetDimensions(width, height);
    int2 p = clamp(int2(position.xy), int2(0, 0), int2(max(width, 1u), max(height, 1u)) - 1);
    return LayerDepth.Load(int3(p, 0)).r;
}

float CopySceneDepthMSPS(float4 position : SV_Position) : SV_Target
{
    uint width, height, samples;
    LayerDepthMS.GetDimensions(width, height, samples);
    int2 p = clamp(int2(position.xy), int2(0, 0), int2(max(width, 1u), max(height, 1u)) - 1);
    return LayerDepthMS.Load(p, 0).r;
}

#define FIELD_DEPTH_COPY_TECHNIQUE(name, ps)                                               \
    technique11 name                                                                       \
    {                                                                                      \
        pass p0                                                                            \
        {                                                                                  \
            SetVertexShader(CompileShader(vs_5_0, CopySceneDepthVS()));                    \
            SetGeometryShader(NULL);                                                       \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                   \
            SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                        \
            SetDepthStencilState(NoDepth, 0);                                              \
            SetRasterizerState(NoCull);                                                    \
        }                                                                                  \
    }

#define FIELD_SLICE_TECHNIQUE(name, vs, ps)                                                \
    technique11 name                                                                       \
    {                                                                                      \
        pass p0                                                                            \
        {                                                                                  \
            SetVertexShader(CompileShader(vs_5_0, vs()));                                  \
            SetGeometryShader(NULL);                                                       \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                   \
            SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);              \
            SetDepthStencilState(DepthTestNoWrite, 0);                                     \
            SetRasterizerState(NoCull);                                                    \
        }                                                                                  \
    }

#define FIELD_RAYMARCH_TECHNIQUE(name, ps)                                                 \
    technique11 name                                                                       \
    {                                                                                      \
        pass p0                                                                            \
        {                                                                                  \
            SetVertexShader(CompileShader(vs_5_0, FieldRaymarchVS()));                     \
            SetGeometryShader(NULL);                                                       \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                   \
            SetBlendState(PremultipliedBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);             \
            SetDepthStencilState(NoDepth, 0);                                              \
            SetRasterizerState(CullFront);                                                 \
        }                                                                                  \
    }

FIELD_SLICE_TECHNIQUE(RenderField2D, Field2DVS, RenderField2DPS)
FIELD_SLICE_TECHNIQUE(RenderFieldLevelSet2D, Field2DVS, RenderFieldLevelSet2DPS)
FIELD_SLICE_TECHNIQUE(RenderFieldVelocities2D, Field2DVS, RenderFieldVelocities2DPS)
FIELD_SLICE_TECHNIQUE(RenderFieldVolumetric, FieldVolumetricVS, RenderFieldVolumetricPS)
FIELD_SLICE_TECHNIQUE(RenderField3D, FieldSlice3DVS, RenderField3DPS)
FIELD_SLICE_TECHNIQUE(RenderDensityField3D, FieldSlice3DVS, RenderDensityField3DPS)
FIELD_SLICE_TECHNIQUE(RenderFieldVelocities3D, FieldSlice3DVS, RenderFieldVelocities3DPS)
FIELD_SLICE_TECHNIQUE(RenderLevelSet3D, FieldSlice3DVS, RenderLevelSet3DPS)
FIELD_RAYMARCH_TECHNIQUE(RaymarchField3D, RaymarchField3DPS)
FIELD_RAYMARCH_TECHNIQUE(RaymarchDensityField3D, RaymarchDensityField3DPS)
FIELD_DEPTH_COPY_TECHNIQUE(CopySceneDepth, CopySceneDepthPS)
FIELD_DEPTH_COPY_TECHNIQUE(CopySceneDepthMS, CopySceneDepthMSPS)
