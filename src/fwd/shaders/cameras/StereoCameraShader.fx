// The stereo camera's composition of its two eye views. The layer's output
// holds the views side by side (left eye in the left half); each technique
// draws a quad over the bound viewport and reads the input at
// uv * InUVScale + InUVOffset, uv running 0..1 across the viewport.
// GammaPower is 1/2.2 when this pass also turns linear colour into display
// values, else 1.

Texture2D InputTarget : INPUTTARGET;
float2 InUVScale : INUVSCALE;
float2 InUVOffset : INUVOFFSET;
float GammaPower : GAMMAPOWER;
float4 LeftColour : LEFTCOLOUR;
float4 RightColour : RIGHTCOLOUR;

SamplerState StereoLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState StereoNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState StereoNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState StereoNoCull { CullMode = NONE; };

struct StereoVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

StereoVertex StereoQuadVS(float3 position : POSITION)
{
    StereoVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.uv = float2(position.x * 0.5 + 0.5, 0.5 - position.y * 0.5);
    return o;
}

// The input at a view's uv, filtered within that view's own rectangle so
// that the neighbouring eye never bleeds in at its edge.
float4 StereoRead(float2 uv, float2 offset)
{
    float width, height;
    InputTarget.GetDimensions(width, height);
    float2 texel = 1.0 / float2(max(width, 1.0), max(height, 1.0));
    float2 lower = offset + 0.5 * texel;
    float2 upper = offset + InUVScale - 0.5 * texel;
    float2 at = clamp(uv * InUVScale + offset, lower, max(lower, upper));
    return InputTarget.SampleLevel(StereoLinearClamp, at, 0);
}

float4 StereoGamma(float4 colour)
{
    return float4(pow(max(colour.rgb, 0.0), GammaPower), colour.a);
}

float4 CopyTargetPS(StereoVertex v) : SV_Target
{
    return StereoGamma(StereoRead(v.uv, InUVOffset));
}

// Left view through LeftColour, right view through RightColour, added.
float4 AnaglyphPS(StereoVertex v) : SV_Target
{
    float4 left = StereoRead(v.uv, float2(0.0, 0.0));
    float4 right = StereoRead(v.uv, InUVOffset);
    float3 rgb = left.rgb * LeftColour.rgb + right.rgb * RightColour.rgb;
    return StereoGamma(float4(rgb, max(left.a * LeftColour.a, right.a * RightColour.a)));
}

// One-pixel cells: the left view on even cells (x + y even), the right
// view on odd ones.
float4 CheckerboardPS(StereoVertex v) : SV_Target
{
    uint2 pixel = uint2(v.position.xy);
    bool odd = ((pixel.x + pixel.y) & 1u) != 0u;
    return StereoGamma(StereoRead(v.uv, odd ? InUVOffset : float2(0.0, 0.0)));
}

#define STEREO_PASS(ps)                                      \
    pass P0 {                                                \
        SetVertexShader(CompileShader(vs_5_0, StereoQuadVS())); \
        SetGeometryShader(NULL);                             \
        SetPixelShader(CompileShader(ps_5_0, ps()));         \
        SetBlendState(StereoNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(StereoNoDepth, 0);              \
        SetRasterizerState(StereoNoCull);                    \
    }

technique11 CopyTarget { STEREO_PASS(CopyTargetPS) }
technique11 OutputAnaglyphStereo { STEREO_PASS(AnaglyphPS) }
technique11 OutputCheckerboard { STEREO_PASS(CheckerboardPS) }
