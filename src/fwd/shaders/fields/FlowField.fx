// The flow field's preview, also the class effect of the field root: a grid
// of short lines drawn without vertex buffers, one per 4 x 4 block of cells.
// Line L = vertex / 2 sits at block (c, r) = (L mod C, L / C) with C =
// FieldWidth / 4 and R = FieldHeight / 4 blocks; it starts at (s, t) = (c / C,
// r / R) and its odd vertex moves by 0.1 x the velocity of the block's first
// cell (texel (4c, 4r) of MaterialColourTexture, in grid steps with y along
// the rows); (s, t) maps to the node's (2s - 1, 1 - 2t, 0), the top row at
// +1 as the field's emitters and renderer place it.
float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 MaterialColour : MATERIALCOLOUR;
int FieldWidth : FIELDWIDTH;
int FieldHeight : FIELDHEIGHT;
Texture2D<float4> MaterialColourTexture : MaterialColourTexture;

SamplerState LinearClampSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

BlendState CurrentBlendState
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
BlendState LinearAlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState DepthTestNoWrite { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
RasterizerState NoCull { CullMode = NONE; };

// Division of the magnitude with the sign restored.
int FlowBlocks(int size)
{
    int blocks = abs(size) / 4;
    return size < 0 ? -blocks : blocks;
}

float4 RenderField2DVS(uint vertex : SV_VertexID) : SV_Position
{
    int columns = FlowBlocks(FieldWidth), rows = FlowBlocks(FieldHeight);
    if (columns <= 0 || rows <= 0)
        return float4(0.0, 0.0, -1.0, 1.0);
    int lineIndex = int(vertex / 2u);
    int c = lineIndex - (lineIndex / columns) * columns;
    int r = lineIndex / columns;
    float2 st = float2(float(c) / float(columns), float(r) / float(rows));
    if ((vertex & 1u) != 0u) {
        uint width, height;
        MaterialColourTexture.GetDimensions(width, height);
        if (width > 0u && height > 0u) {
            int2 texel = min(int2(4 * c, 4 * r), int2(width, height) - 1);
            st += 0.1 * MaterialColourTexture.Load(int3(texel, 0)).xy;
        }
    }
    return mul(float4(2.0 * st.x - 1.0, 1.0 - 2.0 * st.y, 0.0, 1.0), WorldViewProjection);
}

float4 RenderField2DPS() : SV_Target { return float4(1.0, 1.0, 1.0, 1.0); }

// The twelve edges of the cube from -1 to +1 as a line list (24 vertices).
float4 RenderBoundingBoxVS(uint vertex : SV_VertexID) : SV_Position
{
    uint edge = min(vertex / 2u, 11u), end = vertex & 1u;
    uint axis = edge / 4u, corner = edge & 3u;
    float a = (corner & 1u) != 0u ? 1.0 : -1.0, b = (corner & 2u) != 0u ? 1.0 : -1.0;
    float t = end != 0u ? 1.0 : -1.0;
    float3 p = axis == 0u ? float3(t, a, b) : (axis == 1u ? float3(a, t, b) : float3(a, b, t));
    return mul(float4(p, 1.0), WorldViewProjection);
}

float4 RenderBoundingBoxPS() : SV_Target { return MaterialColour; }

technique11 RenderField2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderField2DVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderField2DPS()));
        SetBlendState(CurrentBlendState, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestNoWrite, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 RenderBoundingBox
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderBoundingBoxVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderBoundingBoxPS()));
        SetBlendState(LinearAlphaBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestNoWrite, 0);
        SetRasterizerState(NoCull);
    }
}
