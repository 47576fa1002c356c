// A plane facing the test camera at z = PlaneZ, red where the shadow map
// holds something nearer to the light than the plane, green elsewhere.
Texture2D<float> ShadowMap;
float4x4 ShadowMatrix;
float PlaneZ;
float TargetSize;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 ReceiverPS(float4 position : SV_Position) : SV_Target
{
    float2 ndc = float2(position.x / TargetSize * 2.0 - 1.0, 1.0 - position.y / TargetSize * 2.0);
    float4 s = mul(float4(ndc, PlaneZ, 1.0), ShadowMatrix);
    s.xyz /= s.w;
    uint w, h, levels;
    ShadowMap.GetDimensions(0, w, h, levels);
    int2 texel = clamp(int2(s.xy * float2(w, h)), int2(0, 0), int2(w, h) - 1);
    float stored = ShadowMap.Load(int3(texel, 0));
    return stored < s.z ? float4(1, 0, 0, 1) : float4(0, 1, 0, 1);
}

technique11 Receive
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ReceiverPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
