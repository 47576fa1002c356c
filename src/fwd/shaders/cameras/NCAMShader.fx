// The hardware tracking camera's picture work: the tracked camera's live
// image composited into the rendered layer (behind every drawn surface, or
// at the live depth image's distance), and the rendered layer warped by
// the real lens's distortion map. Texture coordinates run from (0, 0) at
// the top left to (1, 1) at the bottom right.

Texture2D<float4> RenderedImage : RENDEREDIMAGE;
Texture2D<float4> DepthImage : DEPTHIMAGE;
Texture2D<float4> DistortImage : DISTORTIMAGE;
float2 DistortImageInvSize : DISTORTIMAGEINVSIZE;
float4x4 Projection : PROJECTION;

SamplerState NCAMLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState NCAMPointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

DepthStencilState NCAMDepthLessEqual { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
DepthStencilState NCAMNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NCAMNoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 15; };
RasterizerState NCAMNoCull { CullMode = NONE; };

struct NCAMVertex {
    float4 Position : SV_Position;
    float2 Tex : TEXCOORD0;
};

// One triangle covering the target, at the far depth 1.
NCAMVertex NCAMFullScreenVS(uint id : SV_VertexID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    NCAMVertex o;
    o.Tex = corner;
    o.Position = float4(corner * float2(2, -2) + float2(-1, 1), 1, 1);
    return o;
}

// The live picture arrives with red and blue the other way round.
float4 LiveColour(float2 tex)
{
    return RenderedImage.Sample(NCAMLinearClamp, tex).bgra;
}

float4 CompositeColourPS(NCAMVertex input) : SV_Target
{
    return LiveColour(input.Tex);
}

struct NCAMDepthOutput {
    float4 Colour : SV_Target;
    float Depth : SV_Depth;
};

// The live depth is a view-space distance: projected with the scene's
// projection it meets the rendered depth buffer on equal terms.
NCAMDepthOutput CompositeColourWithDepthPS(NCAMVertex input)
{
    float d = DepthImage.Sample(NCAMPointClamp, input.Tex).r;
    NCAMDepthOutput o;
    o.Colour = LiveColour(input.Tex);
    o.Depth = saturate((d * Projection[2][2] + Projection[3][2]) / (d * Projection[2][3] + Projection[3][3]));
    return o;
}

// The map holds, for each pixel of the lens-distorted output, where in the
// rendered image it comes from.
float4 UndistortImagePS(NCAMVertex input) : SV_Target
{
    float2 w = DistortImageInvSize;
    float2 source = DistortImage.Sample(NCAMLinearClamp, input.Tex * (1 - w) + w * 0.5).rg;
    return RenderedImage.Sample(NCAMLinearClamp, source);
}

technique11 CompositeColour
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NCAMFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CompositeColourPS()));
        SetDepthStencilState(NCAMDepthLessEqual, 0);
        SetBlendState(NCAMNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NCAMNoCull);
    }
}

technique11 CompositeColourWithDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NCAMFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CompositeColourWithDepthPS()));
        SetDepthStencilState(NCAMDepthLessEqual, 0);
        SetBlendState(NCAMNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NCAMNoCull);
    }
}

technique11 UndistortImage
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NCAMFullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, UndistortImagePS()));
        SetDepthStencilState(NCAMNoDepth, 0);
        SetBlendState(NCAMNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NCAMNoCull);
    }
}
