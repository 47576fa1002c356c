// Attribute shading: one of a particle's own attributes (a component of
// its motion, its speed, its motion along or facing a direction, its
// remaining life, age or fraction of life left), optionally its absolute
// value, scaled, biased and saturated to v; v reads a colour ramp (weight:
// the radial falloff) or weights TargetColour (weight v x falloff), which
// is blended into the shading colour (see ShadingBlend); mode 4 scales the
// alpha by v without the falloff.

#include "ParticleShadingCommon.fxh"

// The node's inverse world matrix.
float4x4 NodeTransform : NODETRANSFORM;
uint ColourBlendMode : COLOURBLENDMODE;
float ColourBlendAmount : COLOURBLENDAMOUNT;
float Radius : RADIUS;
float InnerRadius : INNERRADIUS;
float FalloffPower : FALLOFFPOWER;
float ValueScale : VALUESCALE;
float ValueBias : VALUEBIAS;
float4 TargetColour : TARGETCOLOUR;
float4 FacingDirection : FACINGDIRECTION; // xyz
uint InputChannel : INPUTCHANNEL;
uint UseAbsValue : USEABSVALUE;
uint UseColourRamp : USECOLOURRAMP;
Texture2D<float4> ColourRampTexture : COLOURRAMPTEXTURE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
StructuredBuffer<float4> MotionBuffer : MOTIONBUFFER;

float ParticleAttribute(uint index)
{
    uint motions, stride;
    MotionBuffer.GetDimensions(motions, stride);
    float3 m = index < motions ? MotionBuffer[index].xyz : float3(0.0, 0.0, 0.0);
    float life = PositionLifeBuffer[index].w;
    float span = VelocityTimeBuffer[index].w;
    switch (InputChannel) {
    case 0u: return m.x;
    case 1u: return m.y;
    case 2u: return m.z;
    case 3u: return dot(m, FacingDirection.xyz);
    case 4u: return dot(length(m) < 0.00001 ? float3(0.0, 0.0, 1.0) : normalize(m), FacingDirection.xyz);
    case 5u: return length(m);
    case 6u: return life;
    case 7u: return span - life;
    case 8u: return span != 0.0 ? life / span : 0.0;
    default: return 0.0;
    }
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    float v = ParticleAttribute(index);
    if (UseAbsValue != 0u)
        v = abs(v);
    v = saturate(v * ValueScale + ValueBias);
    float3 p = PositionLifeBuffer[index].xyz + ShadingDisplacement(index);
    float3 q = mul(float4(p, 1.0), NodeTransform).xyz;
    float f = ShadingRadialFalloff(length(q), InnerRadius, Radius, FalloffPower);
    float3 c = TargetColour.rgb;
    float w = v * f;
    if (UseColourRamp != 0u) {
        c = ColourRampTexture.SampleLevel(LinearClampSampler, float2(v, 0.5), 0).rgb;
        w = f;
    }
    float4 s = LoadShadedColour(index);
    float a = ColourBlendAmount;
    // Scale alpha ignores the falloff.
    float alpha = s.a * (1.0 + a * (v - 1.0));
    StoreShadedColour(index, ShadingBlend(s, c, w * a, ColourBlendMode, alpha));
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
