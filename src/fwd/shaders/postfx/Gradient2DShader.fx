// "Gradient 2D": a two-colour gradient (or a linked colour ramp, optionally
// cross-faded into the next one) drawn as a background or 3D quad, or
// multiplied into the unlit surface colour of chosen objects.
//
// The gradient position x runs from 0 at the inner range to 1 at the outer
// range, raised to the falloff power. Linear gradients measure the distance
// from the horizontal axis (with an optional wave distortion on the quads),
// radial ones the distance from the origin.

float4x4 GridTransform : GRIDTRANSFORM;
float InnerRange : INNERRANGE;
float OuterRange : OUTERRANGE;
float FalloffPower : FALLOFFPOWER;
float4 GradientColour0 : GRADIENTCOLOUR0;
float4 GradientColour1 : GRADIENTCOLOUR1;
float ViewportWidth : VIEWPORTWIDTH;
float ViewportHeight : VIEWPORTHEIGHT;
float RampTextureAmount : RAMPTEXTUREAMOUNT;
float RampTextureInterpolateAmount : RAMPTEXTUREINTERPOLATEAMOUNT;
float GradientDepth : GRADIENTDEPTH;
float4x4 GradientRenderTransform : GRADIENTRENDERTRANSFORM;
float DistortionAmount : DISTORTIONAMOUNT;
float DistortionScale : DISTORTIONSCALE;
uint AffectingObjectMask : AFFECTINGOBJECTMASK;
float GradientAlpha : GRADIENTALPHA;

Texture2D ColourBuffer : COLOURBUFFER;
Texture2D DepthBuffer : DEPTHBUFFER;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
Texture2D ColourRampNextTexture : COLOURRAMPNEXTTEXTURE;

SamplerState GradientLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

// Over the target, keeping the target's alpha.
BlendState GradientOver {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = ONE;
};
BlendState GradientNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState GradientDepthTest { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
DepthStencilState GradientNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState GradientNoCull { CullMode = NONE; };

struct GradientVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

GradientVertex GradientVS(float3 position : POSITION)
{
    GradientVertex o;
    o.position = mul(float4(position.xy, GradientDepth, 1), GradientRenderTransform);
    o.uv = float2(position.x, -position.y);
    return o;
}

float4 GradientColourAt(float d)
{
    float x = pow(saturate((d - InnerRange) / (OuterRange - InnerRange)), FalloffPower);
    float4 g = GradientColour0 + x * (GradientColour1 - GradientColour0);
    float4 ramp = lerp(ColourRampTexture.SampleLevel(GradientLinearClamp, float2(x, 0), 0),
                       ColourRampNextTexture.SampleLevel(GradientLinearClamp, float2(x, 0), 0),
                       RampTextureInterpolateAmount);
    return lerp(g, ramp, RampTextureAmount);
}

float4 LinearQuadPS(GradientVertex v) : SV_Target
{
    float s = v.uv.x, t = v.uv.y;
    float d = abs(0.5 * t + 0.5 + DistortionAmount * cos(s * DistortionScale) +
                  0.25 * DistortionAmount * sin(4.0 * s * DistortionScale));
    float4 c = GradientColourAt(d);
    return float4(c.rgb, c.a * GradientAlpha);
}

float4 RadialQuadPS(GradientVertex v) : SV_Target
{
    float4 c = GradientColourAt(length(v.uv));
    return float4(c.rgb, c.a * GradientAlpha);
}

float4 ShadeObjects(float4 position, bool radial)
{
    int2 pixel = int2(position.xy);
    // The surface image covers the viewport: its size is the viewport's.
    uint width, height;
    ColourBuffer.GetDimensions(width, height);
    float2 n = 2.0 * float2(pixel) / float2(width, height) - 1.0;
    float4 q = mul(float4(n.x, -n.y, 0, 1), GridTransform);
    float d = radial ? length(q.xyz) : abs(q.y);
    float4 c = ColourBuffer.Load(int3(pixel, 0));
    uint bit = uint(int(c.a * 256.0 + 0.0001)) % 32u;
    float3 rgb = c.rgb;
    if ((AffectingObjectMask >> bit) & 1u) rgb *= GradientColourAt(d).rgb;
    return float4(rgb, c.a);
}

float4 LinearObjectsPS(GradientVertex v) : SV_Target { return ShadeObjects(v.position, false); }
float4 RadialObjectsPS(GradientVertex v) : SV_Target { return ShadeObjects(v.position, true); }

#define GRADIENT_QUAD_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, GradientVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(GradientOver, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(GradientDepthTest, 0); \
        SetRasterizerState(GradientNoCull); }

#define GRADIENT_SCREEN_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, GradientVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(GradientNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(GradientNoDepth, 0); \
        SetRasterizerState(GradientNoCull); }

technique11 LinearGradientQuad { GRADIENT_QUAD_PASS(LinearQuadPS) }
technique11 RadialGradientQuad { GRADIENT_QUAD_PASS(RadialQuadPS) }
technique11 LinearGradient { GRADIENT_SCREEN_PASS(LinearObjectsPS) }
technique11 RadialGradient { GRADIENT_SCREEN_PASS(RadialObjectsPS) }
