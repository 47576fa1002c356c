// The field-to-field emitter: a source field's colour, tinted by
// FIELDCOLOUR or mapped through a colour ramp and scaled by BLENDAMOUNT,
// blended into the field, and its velocity, scaled by VELOCITYSCALE, added
// to the field's velocity. Each texel samples the source at its own
// normalised position (texel for texel when the sizes agree). The position
// comes from the pixel's own cell (interpolated coordinates carry the
// rasterizer's sub-pixel offsets, which would blend in a neighbour); a
// volume's slice s stands for w = s / D, which in the source lies half a
// source slice below a slice centre, so that equal depths copy slice for
// slice instead of blending two.
#include "FieldEmitterSlices.fxh"

float BlendAmount : BLENDAMOUNT;
float VelocityScale : VELOCITYSCALE;
float4 FieldColour : FIELDCOLOUR;
int UseColourRamp : USECOLOURRAMP;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
Texture2D SourceColour2D : FIELDCOLOUR2DTEXTURE;
Texture2D SourceVelocity2D : FIELDVELOCITY2DTEXTURE;
Texture3D SourceColour3D : FIELDCOLOUR3DTEXTURE;
Texture3D SourceVelocity3D : FIELDVELOCITY3DTEXTURE;

SamplerState FieldRampWrap { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = WRAP; AddressV = WRAP; };
BlendState FieldAdditive {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};

float4 CopiedColour(float4 s)
{
    float4 c = UseColourRamp != 0
                   ? ColourRampTexture.SampleLevel(FieldRampWrap, float2(s.a * (s.r + s.g + s.b) * 0.3333, 0.5), 0)
                   : s * FieldColour;
    return float4(c.rgb, c.a * BlendAmount);
}

float2 SourcePoint(float4 position) { return (floor(position.xy) + 0.5) * FieldInvGridSize.xy; }

float3 SourceSlicePoint(Texture3D source, float4 position, float3 uvw)
{
    uint width, height, depth;
    source.GetDimensions(width, height, depth);
    return float3(SourcePoint(position), uvw.z + 0.5 / float(max(depth, 1u)));
}

float4 EmitColour2DPS(FieldVertex i) : SV_Target
{
    return CopiedColour(SourceColour2D.SampleLevel(FieldLinearClamp, SourcePoint(i.position), 0));
}

float4 EmitColour3DPS(FieldSliceVertex i) : SV_Target
{
    const float3 at = SourceSlicePoint(SourceColour3D, i.position, i.uvw);
    return CopiedColour(SourceColour3D.SampleLevel(FieldLinearClamp, at, 0));
}

float4 EmitVelocity2DPS(FieldVertex i) : SV_Target
{
    const float2 v = SourceVelocity2D.SampleLevel(FieldLinearClamp, SourcePoint(i.position), 0).xy;
    return float4(v * VelocityScale, 0.0, 0.0);
}

float4 EmitVelocity3DPS(FieldSliceVertex i) : SV_Target
{
    const float3 at = SourceSlicePoint(SourceVelocity3D, i.position, i.uvw);
    return float4(SourceVelocity3D.SampleLevel(FieldLinearClamp, at, 0).xyz * VelocityScale, 0.0);
}

FIELD_EMIT_2D(EmitColour2D, EmitColour2DPS, CurrentBlendState)
FIELD_EMIT_3D(EmitColour3D, EmitColour3DPS, CurrentBlendState)
FIELD_EMIT_2D(EmitVelocity2D, EmitVelocity2DPS, FieldAdditive)
FIELD_EMIT_3D(EmitVelocity3D, EmitVelocity3DPS, FieldAdditive)
