// Shades a deferred layer's G-buffer into its composition buffer: one
// full-screen triangle; each pixel reads albedo, normal and material index,
// specular values and baked light, rebuilds its world position from depth
// and is lit from the frame's light buffer like a forward-lit pixel.
// Pixels where nothing was drawn keep the layer's clear colour.
#include "ShaderSharedStructures.h"
#include "ForwardLighting.h"

Texture2D ColourBuffer : COLOURBUFFER;
Texture2D NormalBuffer : NORMALBUFFER;
Texture2D SpecularBuffer : SPECULARBUFFER;
Texture2D BakedLightingBuffer : BAKEDLIGHTINGBUFFER;
Texture2D DepthBuffer : DEPTHBUFFER;
StructuredBuffer<MaterialProperties> Materials : MATERIALPARAMETERSBUFFER;
float4x4 ViewProjectionInverse : VIEWPROJINVERSE;
float4x4 ViewInverse : VIEWINVERSE;
float3 EyePosition : EYEPOSITION;
float2 LayerSize : RENDERLAYERSIZE;
float4 LayerClearColour;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 ComposePS(float4 position : SV_Position) : SV_Target
{
    int3 texel = int3(position.xy, 0);
    float depth = DepthBuffer.Load(texel).r;
    if (depth >= 1.0)
        return LayerClearColour;
    float4 colour = ColourBuffer.Load(texel);
    float4 normal = NormalBuffer.Load(texel);
    float4 specular = SpecularBuffer.Load(texel);
    uint count, stride;
    Materials.GetDimensions(count, stride);
    uint index = min((uint)(normal.w * 255.0 + 0.5), count > 0 ? count - 1 : 0);
    MaterialProperties material = Materials[index];

    float2 ndc = float2(position.x / LayerSize.x * 2.0 - 1.0, 1.0 - position.y / LayerSize.y * 2.0);
    float4 world = mul(float4(ndc, depth, 1.0), ViewProjectionInverse);
    SurfaceInfo s;
    s.position = world.xyz / world.w;
    s.normal = normalize(mul(float4(normal.xyz, 0.0), ViewInverse).xyz);
    s.view = normalize(EyePosition - s.position);
    s.albedo = colour.rgb;
    s.roughness = specular.r;
    s.metallicness = specular.g;
    s.specularity = specular.b;
    if (material.m_flag & MATERIAL_FLAG_LIT)
        return float4(ForwardLighting(s) + BakedLightingBuffer.Load(texel).rgb, 1.0);
    return float4(colour.rgb * max(material.m_luminosity, 1.0), 1.0);
}

technique11 Compose
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ComposePS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
