// The ray-marching root's effect. The procedural shader generator puts the
// meshing tree's distance function in front of this source (defining
// USE_GENERATED_SHADER); the function takes world-space positions. Compiled
// on its own every distance is that of a sphere of radius 0.5 at the origin
// and every normal points up.
//
// Rays: a pixel centre over the viewport gives normalised device
// coordinates, INVERSEPROJECTIONSCALE turns them into a view-space
// direction, and VIEWINVERSE takes origin and direction into the world.
// The viewport is the one the root measured (SCREENPASSVIEWPORTSIZE: width,
// height and their inverses), since the pre-pass draws into a smaller
// target than the one its rays stand for.
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "TriangleOctreeCapture.h"

float4x4 RmView : VIEW;
float4x4 RmViewInverse : VIEWINVERSE;
float4x4 RmViewProjection : VIEWPROJECTION;
float2 RmInverseProjectionScale : INVERSEPROJECTIONSCALE;
float4 RmViewport : SCREENPASSVIEWPORTSIZE;
float4 RmMaterialColour : MATERIALCOLOUR;
// Rays end beyond the far plane's distance.
float RmCameraFar : CAMERAFAR;

float3 RmGridSize : GRIDSIZE;
float3 RmInvGridSize : INVGRIDSIZE;
uint RmGridWidth : GRIDWIDTH;
uint RmGridHeight : GRIDHEIGHT;
uint RmGridDepth : GRIDDEPTH;
float RmPreviousFrameFeedback : PREVIOUSFRAMEFEEDBACK;
float RmMinimumDistanceThreshold : MINIMUMDISTANCETHRESHOLD;

// The pre-pass's distances, one per block of PRERAYBLOCK x PRERAYBLOCK
// pixels (0 where nothing was marched).
Texture2D<float> RmPreRay : PRERAYTARGET;
Texture3D<float4> RmPreviousFrameDistance : PREVIOUSFRAMEDISTANCETEXTURE;
// The frame's material records, by MATERIALINDEX.
StructuredBuffer<MaterialProperties> RmMaterials : MATERIALPARAMETERSBUFFER;

#define PRERAYBLOCK 8
#define RAYMARCH_STEPS 128
#define RAYMARCH_FAR 100000.0f

BlendState RmNoBlend { BlendEnable[0] = FALSE; };
BlendState RmAlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ZERO;
    BlendOpAlpha = ADD;
};
DepthStencilState RmNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
// The opaque march tests and writes the hit's own depth.
DepthStencilState RmDepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState RmNoCull { FillMode = SOLID; CullMode = NONE; };

float RmField(float3 p)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(p);
#else
    return length(p) - 0.5f;
#endif
}

// The outward normal: the field's central difference.
float3 RmNormal(float3 p)
{
#ifdef USE_GENERATED_SHADER
    const float e = 0.001f;
    const float3 g = float3(RmField(p + float3(e, 0, 0)) - RmField(p - float3(e, 0, 0)),
                            RmField(p + float3(0, e, 0)) - RmField(p - float3(0, e, 0)),
                            RmField(p + float3(0, 0, e)) - RmField(p - float3(0, 0, e)));
    const float l = length(g);
    return l > 0.0f ? g / l : float3(0, 1, 0);
#else
    return float3(0, 1, 0);
#endif
}

struct RmScreenVertex {
    float4 position : SV_Position;
};

// One triangle over the whole target.
RmScreenVertex RmFullScreenVS(uint v : SV_VertexID)
{
    RmScreenVertex o;
    const float2 corner = float2((v << 1) & 2, v & 2);
    o.position = float4(corner * float2(2.0f, -2.0f) + float2(-1.0f, 1.0f), 0.0f, 1.0f);
    return o;
}

// The ray through a viewport position (pixels): world origin and
// direction, and the direction's view-space z.
void RmRay(float2 pixel, out float3 origin, out float3 direction, out float viewZ)
{
    const float2 uv = pixel * RmViewport.zw;
    const float2 ndc = float2(uv.x * 2.0f - 1.0f, -(uv.y * 2.0f - 1.0f));
    const float3 view = normalize(float3(ndc * RmInverseProjectionScale, 1.0f));
    origin = mul(float4(0.0f, 0.0f, 0.0f, 1.0f), RmViewInverse).xyz;
    direction = normalize(mul(float4(view, 0.0f), RmViewInverse).xyz);
    viewZ = view.z;
}

// ---- the coarse pass: how far the ray of each block's centre may jump

float RmPreRayPS(RmScreenVertex i) : SV_Target
{
    const float2 pixel = floor(i.position.xy) * PRERAYBLOCK + PRERAYBLOCK * 0.5f;
    float3 origin, direction;
    float viewZ;
    RmRay(pixel, origin, direction, viewZ);
    float t = 0.0f;
    for (int s = 0; s < RAYMARCH_STEPS; ++s) {
        const float d = RmField(origin + direction * t) * 0.5f;
        t = clamp(t + d, 0.0f, RAYMARCH_FAR);
        if (abs(d) < 0.05f * t * viewZ || t * viewZ > RmCameraFar) break;
    }
    return t;
}

// The nearest start among the block's and its neighbours' coarse rays, so
// that a pixel at a block's edge does not jump past a surface its own
// block's ray went beside.
float RmPreRayStart(float2 pixel)
{
    uint width = 0, height = 0;
    RmPreRay.GetDimensions(width, height);
    if (width == 0 || height == 0) return 0.0f;
    const int2 block = int2(pixel) / PRERAYBLOCK;
    float start = RAYMARCH_FAR;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            const int2 at = clamp(block + int2(x, y), int2(0, 0), int2(width - 1, height - 1));
            start = min(start, RmPreRay.Load(int3(at, 0)));
        }
    return max(start, 0.0f);
}

// ---- the opaque march into the G-buffer

struct RmGBufferOutput {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 bakedLighting : SV_Target3;
    float depth : SV_Depth;
};

RmGBufferOutput RmGBufferPS(RmScreenVertex i)
{
    float3 origin, direction;
    float viewZ;
    RmRay(i.position.xy, origin, direction, viewZ);
    float t = RmPreRayStart(i.position.xy);
    bool hit = false;
    for (int s = 0; s < RAYMARCH_STEPS; ++s) {
        const float d = RmField(origin + direction * t);
        if (abs(d) < RmMinimumDistanceThreshold) {
            hit = true;
            break;
        }
        t = clamp(t + d * 0.5f, 0.0f, RAYMARCH_FAR);
        if (t * viewZ > RmCameraFar) break;
    }
    if (!hit) discard;
    const float3 p = origin + direction * t;
    const float3 viewNormal = normalize(mul(float4(RmNormal(p), 0.0f), RmView).xyz);
    const float4 colour = float4(RmMaterialColour.rgb, 1.0f);
    const MaterialProperties material = RmMaterials[(uint)clamp(MaterialIndex, 0, MAX_MATERIAL_RECORDS - 1)];
    const GBufferOutput g = OutputGBuffer(colour, p, viewNormal, PackMaterialId(ObjectIndex),
                                          PackMaterialId(MaterialIndex), colour.rgb * material.m_luminosity,
                                          material.m_specularity, material.m_roughness, material.m_metallicness,
                                          1.0f);
    RmGBufferOutput o;
    o.colour = g.colour;
    o.normal = g.normal;
    o.specular = g.specular;
    o.bakedLighting = g.bakedLighting;
    const float4 clip = mul(float4(p, 1.0f), RmViewProjection);
    o.depth = saturate(clip.z / clip.w);
    return o;
}

// ---- the translucent layer

float4 RmAlphaPS(RmScreenVertex i) : SV_Target
{
    float3 origin, direction;
    float viewZ;
    RmRay(i.position.xy, origin, direction, viewZ);
    float t = 0.0f;
    for (int s = 0; s < 32; ++s) t = clamp(t + RmField(origin + direction * t) * 0.5f, 0.0f, RAYMARCH_FAR);
    t -= 0.4f;
    float4 result = float4(0, 0, 0, 0);
    for (int k = 0; k < 16; ++k) {
        const float3 p = origin + direction * (t + 0.04f * k);
        const float d = RmField(p) + FbmHashNoise(p * 3.1f, 4) * 2.0f;
        float4 sample = lerp(float4(1, 1, 1, 1), float4(0, 0, 0, 0), smoothstep(1.0f, 1.1f, d));
        sample.a *= 0.2f;
        sample.rgb *= sample.a;
        result += sample * (1.0f - result.a);
    }
    return result;
}

technique11 EvaluatePreRay
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RmFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RmPreRayPS()));
        SetBlendState(RmNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RmNoDepth, 0);
        SetRasterizerState(RmNoCull);
    }
}

technique11 RayMarchGBuffer
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RmFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RmGBufferPS()));
        SetBlendState(RmNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RmDepthWrite, 0);
        SetRasterizerState(RmNoCull);
    }
}

technique11 RayMarchAlpha
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RmFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RmAlphaPS()));
        SetBlendState(RmAlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RmNoDepth, 0);
        SetRasterizerState(RmNoCull);
    }
}
