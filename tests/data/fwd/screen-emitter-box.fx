// Draws a "box" into a render layer's G-buffer pass: the pixels inside
// BOXRECT (left, top, right, bottom in pixels, right and bottom excluded)
// get BOXCOLOUR, the view-space normal BOXNORMAL and the depth BOXDEPTH;
// every other pixel keeps what the layer cleared it to.

float4 BoxRect : BOXRECT;
float4 BoxColour : BOXCOLOUR;
float4 BoxNormal : BOXNORMAL;
float BoxDepth : BOXDEPTH;

struct BoxVertex {
    float4 m_position : SV_Position;
};

BoxVertex BoxVS(uint vertex : SV_VertexID)
{
    BoxVertex o;
    o.m_position = float4(vertex == 1u ? 3.0 : -1.0, vertex == 2u ? 3.0 : -1.0, 0.0, 1.0);
    return o;
}

struct BoxOutput {
    float4 m_colour : SV_Target0;
    float4 m_normal : SV_Target1;
    float4 m_specular : SV_Target2;
    float4 m_baked : SV_Target3;
    float m_depth : SV_Depth;
};

BoxOutput BoxPS(BoxVertex input)
{
    float2 p = input.m_position.xy;
    if (p.x < BoxRect.x || p.y < BoxRect.y || p.x >= BoxRect.z || p.y >= BoxRect.w) discard;
    BoxOutput o;
    o.m_colour = BoxColour;
    o.m_normal = BoxNormal;
    o.m_specular = float4(0, 0, 0, 0);
    o.m_baked = float4(0, 0, 0, 0);
    o.m_depth = BoxDepth;
    return o;
}

BlendState BoxNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState BoxWriteDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
RasterizerState BoxNoCull { CullMode = NONE; };

technique11 DrawBox
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, BoxVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, BoxPS()));
        SetBlendState(BoxNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(BoxWriteDepth, 0);
        SetRasterizerState(BoxNoCull);
    }
}
