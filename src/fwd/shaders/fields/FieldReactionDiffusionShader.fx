// Gray-Scott reaction-diffusion of two chemicals (A, B) over a 2D field,
// one pass per iteration. The state (A, B) lives in a two-channel target of
// the affector's own; the pass writes the next state and a picture of B (a
// smooth step from 0.1 to 0.4) as the field's new colour. A parameter image
// shifts feed and kill per cell (F + K stays 0.096) and seeds B.
//
// Cell (X, Y) is the pixel; state cells outside the state target read (0, 0).

float Amount : AMOUNT;
float CurrentTime : CURRENTTIME;
int Counter : COUNTER;
// Non-zero while an image is bound to ParameterBuffer.
int HasParameterBuffer : HASPARAMETERBUFFER;

Texture2D<float4> ColourTarget : COLOURTARGET;
Texture2D<float4> BlurredColourTarget : BLURREDCOLOURTARGET;
Texture2D<float4> ParameterBuffer : PARAMETERBUFFER;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState FilteredWrapSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = WRAP; AddressV = WRAP; };

BlendState NoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; };
BlendState AdditiveBlend { BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD; };
BlendState CurrentBlendState { BlendEnable[0] = FALSE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

struct AffectVertex {
    float4 position : SV_Position;
};

AffectVertex AffectVS(float3 position : POSITION)
{
    AffectVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    return o;
}

float2 ReactionState(int2 c)
{
    uint w, h;
    BlurredColourTarget.GetDimensions(w, h);
    if (any(c < 0) || any(c >= int2(w, h))) return float2(0, 0);
    return BlurredColourTarget.Load(int3(c, 0)).xy;
}

struct ReactionOutput {
    float4 colour : SV_Target0;
    float4 state : SV_Target1;
};

ReactionOutput AffectPS(AffectVertex v)
{
    int2 c = int2(v.position.xy);
    uint w, h;
    ColourTarget.GetDimensions(w, h);
    float2 uv = (float2(c) + 0.5) / float2(max(w, 1u), max(h, 1u));

    float2 s = ReactionState(c);
    float2 laplacian = ReactionState(c + int2(1, 0)) + ReactionState(c - int2(1, 0)) + ReactionState(c + int2(0, 1))
                       + ReactionState(c - int2(0, 1)) - 4.0 * s;
    float p = 0.0;
    if (HasParameterBuffer != 0) {
        // Read the way the image emitter and the image affector read a
        // picture: its first row along the field's bottom row.
        float3 image = ParameterBuffer.SampleLevel(LinearClampSampler, float2(uv.x, 1.0 - uv.y), 0).rgb;
        p = (image.r + image.g + image.b) / 3.0;
    }
    float q = 1.0 - p;
    float feed = 0.035 - 0.0014 * q;
    float kill = 0.061 + 0.0014 * q;
    float reaction = s.x * s.y * s.y;
    float dA = 0.128 * laplacian.x - reaction + feed * (1.0 - s.x);
    float dB = 0.064 * laplacian.y + reaction - (feed + kill) * s.y;
    float a = s.x + 1.5 * dA - 0.001 * p;
    float b = s.y + 1.5 * dB + 0.006 * p;

    float t = saturate((b - 0.1) * (10.0 / 3.0));
    float picture = t * t * (3.0 - 2.0 * t);
    ReactionOutput o;
    o.colour = float4(picture, picture, picture, 1.0);
    o.state = float4(a, b, 0.0, 1.0);
    return o;
}

technique11 Affect2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, AffectPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
