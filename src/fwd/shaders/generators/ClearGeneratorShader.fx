// The flat colour generator: one colour over the whole target, shaped for
// the generator's blend mode. The blend itself is the render manager's
// state for the mode (CurrentBlendState), set by the generator base.
//
// Output, with a = BLENDAMOUNT (already clamped to 0..1):
//   a linked colour ramp     (ramp at (0, 0.5)).rgb, ramp alpha x a
//   modes that blend by alpha (1, 1, 1, a) x CLEARCOLOUR
//   the other modes          (a, a, a, 1) x CLEARCOLOUR
// The 3D technique writes the same into every slice of a volume, one quad
// instance per slice.

float4x4 World : WORLD;
float4 ClearColour : CLEARCOLOUR;
float4 BaseColour : BASECOLOUR;
float BlendAmount : BLENDAMOUNT;
int UseColourRamp : USECOLOURRAMP;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
float3 InvGridSize : INVGRIDSIZE;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

SamplerState RampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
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

struct VolumeVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct VolumeTarget {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

QuadVertex EmitClear2DVS(float3 position : POSITION)
{
    QuadVertex o;
    o.position = float4(position, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

VolumeVertex EmitClear3DVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    VolumeVertex o;
    o.position = float4(position, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, float(instance) * InvGridSize.z);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void EmitClear3DGS(triangle VolumeVertex input[3], inout TriangleStream<VolumeTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        VolumeTarget o;
        o.position = input[k].position;
        o.uvw = input[k].uvw;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

float4 ClearColourOutput()
{
    float a = BlendAmount;
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(RampSampler, float2(0.0, 0.5), 0);
        return float4(ramp.rgb, ramp.a * a);
    }
    if (BlendModeUsesAlpha != 0)
        return float4(1.0, 1.0, 1.0, a) * ClearColour;
    return float4(a, a, a, 1.0) * ClearColour;
}

float4 EmitClear2DPS(QuadVertex v) : SV_Target
{
    return ClearColourOutput();
}

float4 EmitClear3DPS(VolumeTarget v) : SV_Target
{
    return ClearColourOutput();
}

technique11 EmitClear2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, EmitClear2DVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitClear2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 EmitClear3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, EmitClear3DVS()));
        SetGeometryShader(CompileShader(gs_5_0, EmitClear3DGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitClear3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
