// The floor of the ray-marching benchmark: one full-screen pass writing the
// G-buffer targets and depth the ray march writes, after a single
// evaluation of the generated distance function per pixel.
#include "ShaderSharedStructures.h"

float4x4 FlViewInverse : VIEWINVERSE;
float4x4 FlViewProjection : VIEWPROJECTION;
float2 FlInverseProjectionScale : INVERSEPROJECTIONSCALE;
float4 FlViewport : SCREENPASSVIEWPORTSIZE;

BlendState FlNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState FlDepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
RasterizerState FlNoCull { FillMode = SOLID; CullMode = NONE; };

struct FlVertex {
    float4 position : SV_Position;
};

FlVertex FlVS(uint v : SV_VertexID)
{
    FlVertex o;
    const float2 corner = float2((v << 1) & 2, v & 2);
    o.position = float4(corner * float2(2.0f, -2.0f) + float2(-1.0f, 1.0f), 0.0f, 1.0f);
    return o;
}

struct FlOutput {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 bakedLighting : SV_Target3;
    float depth : SV_Depth;
};

FlOutput FlPS(FlVertex i)
{
    const float2 uv = i.position.xy * FlViewport.zw;
    const float3 view = normalize(float3(float2(uv.x * 2.0f - 1.0f, 1.0f - uv.y * 2.0f) * FlInverseProjectionScale, 1.0f));
    const float3 origin = mul(float4(0, 0, 0, 1), FlViewInverse).xyz;
    const float3 direction = normalize(mul(float4(view, 0), FlViewInverse).xyz);
    float3 p = origin + direction * 3.0f;
#ifdef USE_GENERATED_SHADER
    const float d = EvaluateDistanceFieldLinear(p);
#else
    const float d = length(p) - 0.5f;
#endif
    p += direction * d;
    FlOutput o;
    o.colour = float4(1, 1, 1, 0);
    o.normal = float4(-direction, 0);
    o.specular = float4(0, 0, 0, 0);
    o.bakedLighting = float4(0, 0, 0, 0);
    const float4 clip = mul(float4(p, 1.0f), FlViewProjection);
    o.depth = saturate(clip.z / clip.w);
    return o;
}

technique11 Floor
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FlVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, FlPS()));
        SetBlendState(FlNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(FlDepthWrite, 0);
        SetRasterizerState(FlNoCull);
    }
}
