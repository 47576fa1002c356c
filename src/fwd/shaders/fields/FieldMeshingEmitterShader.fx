// The procedural emitter: a meshing tree's signed distance written into a
// field. The procedural shader generator puts the tree's distance function
// (EvaluateDistanceFieldLinear, with USE_GENERATED_SHADER defined) in front
// of this source; compiled alone the shape is a sphere of radius 0.5.
// Every texel of the target (or of each slice of a volume) evaluates the
// distance d at its grid point: (x, -y, 0) in 2D, (x, -y, z) through World
// in 3D, with x, y the clip position of the texel's centre and
// z = 2 slice / depth - 1. The colour (white unless the tree sets it) gets
// alpha saturate(-d x DistanceToAlpha) x BlendAmount and is blended with
// CurrentBlendState; the level-set techniques write d into all four
// channels and keep the minimum.
#include "ShaderRandom.h"
#include "FieldEmitterSlices.fxh"

float4x4 PeWorld : WORLD;
float PeBlendAmount : BLENDAMOUNT;
float PeDistanceToAlpha : DISTANCETOALPHA;

float PeEvaluate(float3 position, out float4 colour)
{
    colour = float4(1, 1, 1, 1);
#ifdef USE_GENERATED_SHADER
    float d = EvaluateDistanceFieldLinear(position, colour);
#else
    float d = length(position) - 0.5;
#endif
    colour.a = saturate(-d * PeDistanceToAlpha) * PeBlendAmount;
    return d;
}

float3 PePoint2D(float3 uvw)
{
    float4 p = FieldClipPoint(uvw);
    return float3(p.x, -p.y, 0.0);
}

float3 PePoint3D(float3 uvw)
{
    float4 p = FieldClipPoint(uvw);
    return mul(float4(p.x, -p.y, p.z, 1.0), PeWorld).xyz;
}

float4 PS_Emit2D(FieldVertex i) : SV_Target
{
    float4 colour;
    PeEvaluate(PePoint2D(i.uvw), colour);
    return colour;
}

float4 PS_Emit3D(FieldSliceVertex i) : SV_Target
{
    float4 colour;
    PeEvaluate(PePoint3D(i.uvw), colour);
    return colour;
}

float4 PS_Emit2DLevelSet(FieldVertex i) : SV_Target
{
    float4 colour;
    return PeEvaluate(PePoint2D(i.uvw), colour).xxxx;
}

float4 PS_Emit3DLevelSet(FieldSliceVertex i) : SV_Target
{
    float4 colour;
    return PeEvaluate(PePoint3D(i.uvw), colour).xxxx;
}

FIELD_EMIT_2D(Emit2D, PS_Emit2D, CurrentBlendState)
FIELD_EMIT_3D(Emit3D, PS_Emit3D, CurrentBlendState)
FIELD_EMIT_2D(Emit2DLevelSet, PS_Emit2DLevelSet, FieldMinimumBlend)
FIELD_EMIT_3D(Emit3DLevelSet, PS_Emit3DLevelSet, FieldMinimumBlend)
