// The tile sheet generator: one linked image per cell (the viewport is the
// cell), mapped through the inverse of the node's transform so that the
// node pans, zooms and turns the image inside the cell. The image's colours
// are written as they are; BLENDAMOUNT scales the alpha.

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float BlendAmount : BLENDAMOUNT;
Texture2D TileImage : TILEIMAGE;

SamplerState Trilinear { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

struct QuadVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

QuadVertex EmitTileSheet2DVS(float3 position : POSITION)
{
    QuadVertex o;
    o.position = float4(position, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

float4 EmitTileSheet2DPS(QuadVertex v) : SV_Target
{
    float4 p = mul(float4(2.0 * v.uv.x - 1.0, 2.0 * v.uv.y - 1.0, -1.0, 1.0), WorldInverse);
    float4 image = TileImage.Sample(Trilinear, float2(0.5 * p.x + 0.5, 0.5 * p.y + 0.5));
    return float4(image.rgb, image.a * BlendAmount);
}

technique11 EmitTileSheet2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, EmitTileSheet2DVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitTileSheet2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
