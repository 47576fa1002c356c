// Distance shading: a falloff over the distance of a particle's drawn
// position (position plus displacement) from the reference frame's origin
// (mode 0), y axis (1) or xy plane (2): 0 inside InnerRadius, 1 beyond
// DistanceScale, raised to FalloffPower and optionally inverted; it weights
// DistanceColour into the shading colour (see ShadingBlend) or, in mode 4,
// becomes the shading alpha's factor.

#include "ParticleShadingCommon.fxh"

float4x4 PositionTransform : POSITIONTRANSFORM;
float4 DistanceColour : DISTANCECOLOUR;
uint ColourBlendMode : COLOURBLENDMODE;
float ColourBlendAmount : COLOURBLENDAMOUNT;
uint DistanceMode : DISTANCEMODE;
uint InvertDistance : INVERTDISTANCE;
float DistanceScale : DISTANCESCALE;
float InnerRadius : INNERRADIUS;
float FalloffPower : FALLOFFPOWER;

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    float3 p = PositionLifeBuffer[index].xyz + ShadingDisplacement(index);
    float3 q = mul(float4(p, 1.0), PositionTransform).xyz;
    float d = DistanceMode == 1u ? length(q.xz) : (DistanceMode == 2u ? abs(q.z) : length(q));
    float f = saturate(max(d - InnerRadius, 0.0) / max(DistanceScale - InnerRadius, 0.00001));
    f = pow(f, FalloffPower);
    if (InvertDistance != 0u)
        f = 1.0 - f;
    float4 s = LoadShadedColour(index);
    float alpha = s.a * f;
    StoreShadedColour(index, ShadingBlend(s, DistanceColour.rgb, f * ColourBlendAmount, ColourBlendMode, alpha));
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
