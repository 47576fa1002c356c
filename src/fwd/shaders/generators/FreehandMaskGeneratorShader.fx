// The mask generators (freehand contours and Hermite curves): a polygon,
// tessellated on the CPU, filled with anti-aliased edges.
//
// RenderMask: the fill is drawn NUMPASSES times (one instance each) into a
//   single-channel half-float target with additive blending, every instance
//   moved by a different offset of up to half a pixel in x and y (a hash of
//   the instance id), each adding 1 / NUMPASSES. The red channel ends up as
//   the covered share of each pixel, 0 to 1 (a box filter of the polygon).
// EmitFreehandMask2D: the mask, read over a full-target quad, drawn in the
//   base colour or through the colour ramp with the generator's blend state.
// EmitFreehandMask3D: the fill drawn into every slice of a volume with hard
//   edges (coverage 1 inside).
// DrawLines: the editor's outline, lines in light blue.
//
// Output with m the coverage and a = m x BLENDAMOUNT:
//   a linked colour ramp       (ramp at (m, 0.5)).rgb, ramp alpha x BLENDAMOUNT
//   modes that blend by alpha   (1, 1, 1, a) x DRAWCOLOUR
//   the other modes             (a, a, a, 1) x DRAWCOLOUR

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float BlendAmount : BLENDAMOUNT;
float3 GridDimension : GRIDDIMENSION;
float4 DrawColour : DRAWCOLOUR;
int UseColourRamp : USECOLOURRAMP;
float3 InvGridSize : INVGRIDSIZE;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
int NumPasses : NUMPASSES;
float2 LinePosition : LINEPOSITION;
float2 LineScale : LINESCALE;
Texture2D RenderedMaskTexture : RENDEREDMASKTEXTURE;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
BlendState Additive {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

struct QuadVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

struct VolumeVertex {
    float4 position : SV_Position;
    uint slice : TEXCOORD0;
};

struct VolumeTarget {
    float4 position : SV_Position;
    uint slice : SV_RenderTargetArrayIndex;
};

// A value in -1..1 from an integer, in 32-bit wrapping arithmetic.
float IntegerHash(uint k)
{
    k = k ^ (k << 13);
    uint h = (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(h) / 1073741824.0 - 1.0;
}

float4 RenderMaskVS(float2 position : POSITION, uint instance : SV_InstanceID) : SV_Position
{
    float jx = IntegerHash(13u * instance + 3u);
    float jy = IntegerHash(1337u * instance + 91u);
    return float4(position.x + jx * InvGridSize.x, position.y + jy * InvGridSize.y, 0.0, 1.0);
}

float4 RenderMaskPS(float4 position : SV_Position) : SV_Target
{
    float share = 1.0 / float(max(NumPasses, 1));
    return float4(share, share, share, share);
}

float4 MaskColour(float m, float rampU)
{
    float a = m * BlendAmount;
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(LinearClamp, float2(rampU, 0.5), 0);
        return float4(ramp.rgb, ramp.a * BlendAmount);
    }
    if (BlendModeUsesAlpha != 0)
        return float4(1.0, 1.0, 1.0, a) * DrawColour;
    return float4(a, a, a, 1.0) * DrawColour;
}

QuadVertex EmitMask2DVS(float3 position : POSITION)
{
    QuadVertex o;
    o.position = float4(position, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

float4 EmitMask2DPS(QuadVertex v) : SV_Target
{
    float m = RenderedMaskTexture.SampleLevel(LinearClamp, v.uv, 0).r;
    return MaskColour(m, m);
}

VolumeVertex EmitMask3DVS(float2 position : POSITION, uint instance : SV_InstanceID)
{
    VolumeVertex o;
    o.position = float4(position, 0.0, 1.0);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void EmitMask3DGS(triangle VolumeVertex input[3], inout TriangleStream<VolumeTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        VolumeTarget o;
        o.position = input[k].position;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

float4 EmitMask3DPS(VolumeTarget v) : SV_Target
{
    return MaskColour(1.0, 0.0);
}

float4 DrawLinesVS(float2 position : POSITION) : SV_Position
{
    return float4(position * LineScale + LinePosition, 0.0, 1.0);
}

float4 DrawLinesPS(float4 position : SV_Position) : SV_Target
{
    return float4(0.5, 0.5, 1.0, 1.0);
}

technique11 RenderMask
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderMaskVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderMaskPS()));
        SetBlendState(Additive, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 EmitFreehandMask2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, EmitMask2DVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitMask2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 EmitFreehandMask3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, EmitMask3DVS()));
        SetGeometryShader(CompileShader(gs_5_0, EmitMask3DGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitMask3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 DrawLines
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, DrawLinesVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, DrawLinesPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
