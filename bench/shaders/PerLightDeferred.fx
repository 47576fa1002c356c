// One light a pass, added onto the target: the benchmark's comparison with
// tiled lighting.
#include "DeferredLightingCommon.h"
cbuffer OneLight { DeferredLight Light; };
BlendState Additive { BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };
float4 VS(uint id : SV_VertexID) : SV_Position
{
    float2 c = float2((id << 1) & 2, id & 2);
    return float4(c * float2(2, -2) + float2(-1, 1), 0, 1);
}
float4 PS(float4 position : SV_Position) : SV_Target
{
    GBufferSample g = LoadGBuffer1(int2(position.xy));
    if (!HasContent(g))
        return float4(0, 0, 0, 0);
    DecodedSurface d = DecodeSurface(EncodeSurface(g), uint2(position.xy));
    return float4(EvaluateLight(Light, d.s), 0);
}
technique11 Light
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(Additive, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
