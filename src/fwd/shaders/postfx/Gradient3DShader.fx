// "Gradient 3D": a two-colour gradient laid out in 3D, blended into a
// deferred layer's surface colour (before the lights) or lit colour (after
// the composition), sample by sample. Positions go into view space and
// through GRIDTRANSFORM into the gradient's space; the distance is |z|
// there (linear: from the gradient's XY plane, mirrored on both sides) or
// the length (radial: from its origin). t runs from 0 at INNERRANGE to 1 at
// OUTERRANGE, raised to FALLOFFPOWER; the gradient colour mixes colour 0
// into colour 1 by t. Blend modes: 0 multiply, 1 add, 2 subtract, 3 max,
// 4 min, each weighted by GRADIENTALPHA on the chosen objects (0 on the
// others). With LINEARSPACELIGHTING the blend works on display values.
#include "DeferredSurfaceSample.fxh"

float4x4 GradientView : VIEW;
float4x4 GridTransform : GRIDTRANSFORM;
float InnerRange : INNERRANGE;
float OuterRange : OUTERRANGE;
float FalloffPower : FALLOFFPOWER;
float4 GradientColour0 : GRADIENTCOLOUR0;
float4 GradientColour1 : GRADIENTCOLOUR1;
int GradientBlendMode : GRADIENTBLENDMODE;
float GradientAlpha : GRADIENTALPHA;
int LinearSpaceLighting : LINEARSPACELIGHTING;

float3 GradientBlend(float3 c, float3 g, float a)
{
    if (GradientBlendMode == 0) return c * (1.0 + a * (g - 1.0));
    if (GradientBlendMode == 1) return c + a * g;
    if (GradientBlendMode == 2) return c - a * g;
    if (GradientBlendMode == 3) return max(c, a * g);
    if (GradientBlendMode == 4) return c + a * (min(g, c) - c);
    return c;
}

float4 GradientSample(float2 pixelCentre, uint sampleIndex, bool radial)
{
    const SurfaceSample s = LoadSurfaceSample(pixelCentre, sampleIndex);
    const float3 v = mul(float4(s.world, 1.0), GradientView).xyz;
    const float3 l = mul(float4(v, 1.0), GridTransform).xyz;
    const float d = radial ? length(l) : abs(l.z);
    const float t = pow(saturate((d - InnerRange) / (OuterRange - InnerRange)), FalloffPower);
    const float3 g = GradientColour0.rgb + t * (GradientColour1.rgb - GradientColour0.rgb);
    float3 c = s.colour.rgb;
    if (LinearSpaceLighting != 0) c = pow(max(c, 0.0), 0.454545);
    const float a = SurfaceObjectChosen(s.colour.a) ? GradientAlpha : 0.0;
    c = GradientBlend(c, g, a);
    if (LinearSpaceLighting != 0) c = pow(max(c, 0.0), 2.2);
    return float4(c, s.colour.a);
}

float4 LinearGradientPS(float4 position : SV_Position, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    return GradientSample(position.xy, sampleIndex, false);
}

float4 RadialGradientPS(float4 position : SV_Position, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    return GradientSample(position.xy, sampleIndex, true);
}

technique11 LinearGradient { SURFACE_SAMPLE_PASS(LinearGradientPS) }
technique11 RadialGradient { SURFACE_SAMPLE_PASS(RadialGradientPS) }
