// The screen emitter's passes: particles born on what a render layer drew.
//
// "CopyToColourDepth" (a full-screen pixel pass into three targets) copies
// sample 0 of the layer's colour, depth and normal into single-sample
// targets: the colour as it is, the depth as a float, the surface normal
// turned from view space into world space and stored as n x 0.5 + 0.5.
// "CountParticlesPerPixel" (one thread per pixel of the copies) passes a
// pixel when its alpha, luminance or both rise above the threshold and it
// is not background (depth 1); a passing pixel is worth one particle a step.
// The pyramid's summing passes are the pixel emitters' own. "EmitParticles"
// takes birth i to a dead slot, picks its pixel through the pyramid and
// unprojects the pixel from its depth into the world, with the pixel's
// colour and "EMISSIONNORMALVELOCITY" along its normal. A step without a
// passing pixel gives no birth.

#include "ParticlePixelEmitter.fxh"

Texture2D ImageTexture : IMAGETEXTURE;
Texture2D DepthImageTexture : DEPTHIMAGETEXTURE;
Texture2D NormalImageTexture : NORMALIMAGETEXTURE;
Texture2DMS<float4> SrcColourBuffer : SRCCOLOURBUFFER;
Texture2DMS<float4> SrcNormalBuffer : SRCNORMALBUFFER;
Texture2DMS<float> SrcDepthBuffer : SRCDEPTHBUFFER;
Texture2D SrcColourTexture : SRCCOLOURTEXTURE;
Texture2D SrcNormalTexture : SRCNORMALTEXTURE;
Texture2D<float> SrcDepthTexture : SRCDEPTHTEXTURE;

float4x4 ViewInverse : VIEWINVERSE;
float4 CameraBackProject : CAMERABACKPROJECT;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
float4x4 World : WORLD;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
float ImageAlphaThreshold : IMAGEALPHATHRESHOLD;
float LuminanceOffsetScale : LUMINANCEOFFSETSCALE;
float ImageColourAdaption : IMAGECOLOURADAPTION;
int PixelCullMode : PIXELCULLMODE;
int UseImageAlpha : USEIMAGEALPHA;
float ImageAspect : IMAGEASPECT;
float EmissionNormalVelocity : EMISSIONNORMALVELOCITY;
uint SrcMultisampled : SRCMULTISAMPLED;

// ---- the capture

struct ScreenEmitterQuadVertex {
    float4 m_position : SV_Position;
};

ScreenEmitterQuadVertex ScreenEmitterQuadVS(uint vertex : SV_VertexID)
{
    ScreenEmitterQuadVertex o;
    o.m_position = float4(vertex == 1u ? 3.0 : -1.0, vertex == 2u ? 3.0 : -1.0, 0.0, 1.0);
    return o;
}

struct ScreenEmitterCopy {
    float4 m_colour : SV_Target0;
    float m_depth : SV_Target1;
    float4 m_normal : SV_Target2;
};

ScreenEmitterCopy CopyToColourDepthPS(ScreenEmitterQuadVertex input)
{
    int2 p = int2(input.m_position.xy);
    ScreenEmitterCopy o;
    float3 viewNormal;
    if (SrcMultisampled != 0u) {
        o.m_colour = SrcColourBuffer.Load(p, 0);
        o.m_depth = SrcDepthBuffer.Load(p, 0);
        viewNormal = SrcNormalBuffer.Load(p, 0).xyz;
    } else {
        o.m_colour = SrcColourTexture.Load(int3(p, 0));
        o.m_depth = SrcDepthTexture.Load(int3(p, 0));
        viewNormal = SrcNormalTexture.Load(int3(p, 0)).xyz;
    }
    float3 n = mul(float4(viewNormal, 0.0), ViewInverse).xyz;
    float len = length(n);
    n = len > 1.0e-6 ? n / len : float3(0, 0, 1);
    o.m_normal = float4(n * 0.5 + 0.5, 1.0);
    return o;
}

// ---- per-pixel counts

[numthreads(64, 1, 1)]
void CountParticlesPerPixelCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    uint2 pixel;
    if (!CountedPixel(i, pixel)) return;
    float4 c = ImageTexture.Load(int3(pixel, 0));
    float a = c.a;
    float l = (c.r + c.g + c.b) * 0.3333;
    float value = PixelCullMode == 0 ? a : (PixelCullMode == 1 ? l : a * l);
    // Background pixels never emit.
    float d = DepthImageTexture.Load(int3(pixel, 0)).r;
    float t = max(0.0, value - ImageAlphaThreshold) * (d < 1.0 ? 1.0 : 0.0);
    WritePixelCount(i, t > 0.0 ? 1u : 0u);
}

// ---- emission

[numthreads(64, 1, 1)]
void EmitParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p, T;
    if (!PixelBirthSlot(group, thread, p, T)) return;

    uint e;
    InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, e);
    uint key = PyramidKey(e, MaxSpawnCount, T);
    uint2 pixel = FindPyramidPixel(key);
    if (pixel.x >= ImageWidth || pixel.y >= ImageHeight) return;
    bool born = CountPixelBirth(pixel);
    float4 emission = PixelEmissionColour(e);
    if (!born) return;

    // The pixel's own colour, depth and normal: filtering at its corner
    // would mix in the background beside a surface's edge.
    float2 uv = float2(pixel) / float2(ImageWidth, ImageHeight);
    float4 c = ImageTexture.Load(int3(pixel, 0));
    float d = DepthImageTexture.Load(int3(pixel, 0)).r;
    float4 m = NormalImageTexture.Load(int3(pixel, 0));
    float z = CameraBackProject.y / (d - CameraBackProject.x);
    float3 view = float3((2.0 * uv.x - 1.0) * InverseProjectionScale.x * z,
                         (1.0 - 2.0 * uv.y) * InverseProjectionScale.y * z, z);
    float3 w = mul(float4(view, 1.0), ViewInverse).xyz;

    float4 r = PixelBirthRandoms(p);
    float3 position = w + Randomness * r.xyz;
    position.z += LuminanceOffsetScale * (c.r + c.g + c.b) * 0.33333;
    position = mul(float4(position, 1.0), World).xyz;
    float life = Life * (1.0 - LifeRandomness) + r.w * Life * LifeRandomness;
    float4 colour = emission * saturate(c);
    if (UseImageAlpha != 1) colour.a = 1.0;
    float3 normal = m.xyz * 2.0 - 1.0;
    float len = length(normal);
    normal = len > 1.0e-6 ? normal / len : float3(0, 0, 1);
    WritePixelBirth(p, position, life, normal * EmissionNormalVelocity, colour, normal);
}

#include "ParticleEmissionCounter.fxh"

BlendState ScreenEmitterNoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; BlendEnable[2] = FALSE; };
DepthStencilState ScreenEmitterNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState ScreenEmitterNoCull { CullMode = NONE; };

technique11 CopyToColourDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ScreenEmitterQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CopyToColourDepthPS()));
        SetBlendState(ScreenEmitterNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(ScreenEmitterNoDepth, 0);
        SetRasterizerState(ScreenEmitterNoCull);
    }
}

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(CountParticlesPerPixel)
COMPUTE_TECHNIQUE(GenerateImageCellCounts)
COMPUTE_TECHNIQUE(GenerateLevelCellCounts)
COMPUTE_TECHNIQUE(EmitParticles)
COMPUTE_TECHNIQUE(IncrementEmissionCounter)
