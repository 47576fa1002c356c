// The field velocity affector: adds velocity to a field's cells inside a
// falloff region around the affector. Per cell, q = P in the affector's
// space (WorldInverse); the distance d is length(q) (point), length(q.yz)
// (line along the local x axis) or |q.z| (plane, the local xy plane); the
// falloff f = saturate(1 - (d - inner) / (outer - inner)). The direction is
// the local z axis tilted by a random angle within the spread about a random
// azimuth (directional), or away from (repel) or towards (attract) the
// centre; the amount is f x VelocityScale x TimeDelta x (1 + Randomness x
// r), r in [-1, 0) from the cell's seed. The level-set variant only acts
// where the level set's distance is small (phi <= 0.02 full, >= 0.03 none).
#include "FieldAffectorStages.fxh"

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float AffectorRadius : AFFECTORRADIUS;
float AffectorInnerRadius : AFFECTORINNERRADIUS;
float VelocitySpread : VELOCITYSPREAD;
float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
float4 LifeEffectCoeffs : LIFEEFFECTCOEFFS;
uint AffectorEmitterMask0 : AFFECTOREMITTERMASK0;
uint AffectorEmitterMask1 : AFFECTOREMITTERMASK1;
float TimeDelta : TIMEDELTA;
uint VelocityMode : VELOCITYMODE;
float4 DebugRenderColour : DEBUGRENDERCOLOUR;
uint AffectorFalloffShape : AFFECTORFALLOFFSHAPE;
Texture3D<float4> LevelSet3DTexture : LEVELSET3DTEXTURE;

// [-1, 1) and [-1, 0) from a seed.
float VelocitySignedRandom(uint seed) { return float(FieldAffectorHash(seed)) * (1.0 / 1073741824.0) - 1.0; }
float VelocityNegativeRandom(uint seed) { return float(FieldAffectorHash(seed)) * (1.0 / 2147483648.0) - 1.0; }

float3 VelocityNormalised(float3 d)
{
    float m = length(d);
    return m > 0.0 ? d / m : float3(0.0, 0.0, 0.0);
}

// The velocity added at field point P with the cell's seed.
float3 VelocityAt(float3 P, uint seed)
{
    float3 q = mul(float4(P, 1.0), WorldInverse).xyz;
    float d = length(q);
    if (AffectorFalloffShape == 1u)
        d = length(q.yz);
    else if (AffectorFalloffShape == 2u)
        d = abs(q.z);
    float f = saturate(1.0 - (d - AffectorInnerRadius) / (AffectorRadius - AffectorInnerRadius));
    if (!(f > 0.0))
        return float3(0.0, 0.0, 0.0);
    float3x3 rotation = (float3x3)World;
    float3 direction;
    if (VelocityMode == 1u || VelocityMode == 2u) {
        float l = length(q);
        if (l <= 0.0001)
            return float3(0.0, 0.0, 0.0);
        float3 n = q / l;
        direction = VelocityNormalised(mul(VelocityMode == 1u ? n : -n, rotation));
    } else {
        float a = VelocitySignedRandom(13u * seed + 1337u) * VelocitySpread;
        float b = VelocitySignedRandom(7u * seed + 19u) * VelocitySpread;
        direction = VelocityNormalised(mul(float3(sin(b) * cos(a), sin(b) * sin(a), cos(b)), rotation));
    }
    float m = f * VelocityScale * TimeDelta * (1.0 + Randomness * VelocityNegativeRandom(seed));
    return direction * m;
}

// All cells on one ray from the field's z axis share a seed.
uint VelocitySeed3D(float3 P)
{
    return uint(int((atan2(P.y, P.x) * 0.159235671 + 0.5) * 1000.0));
}

float4 GenerateField2DVelocitiesPS(FieldCellVertex v) : SV_Target
{
    uint2 pixel = uint2(max(v.m_position.xy, float2(0.0, 0.0)));
    uint seed = pixel.y * 2048u + pixel.x + 1024u;
    return float4(FieldGridVelocity2D(VelocityAt(FieldCellPoint2D(v.m_position), seed).xy), 0.0, 0.0);
}

float4 GenerateField3DVelocitiesPS(FieldSliceTarget v) : SV_Target
{
    float3 P = FieldCellPoint3D(v.m_position, v.m_slice);
    return float4(VelocityAt(P, VelocitySeed3D(P)), 0.0);
}

float4 GenerateField3DLevelSetVelocitiesPS(FieldSliceTarget v) : SV_Target
{
    float3 P = FieldCellPoint3D(v.m_position, v.m_slice);
    float phi = LevelSet3DTexture.SampleLevel(FilteredClampSampler, FieldCellCoordinates(v.m_position, v.m_slice), 0).x;
    return float4(VelocityAt(P, VelocitySeed3D(P)) * saturate(1.0 - 100.0 * (phi - 0.02)), 0.0);
}

float4 RenderArrowVS(float3 position : POSITION) : SV_Position
{
    return mul(float4(position, 1.0), WorldViewProjection);
}

float4 RenderArrowPS() : SV_Target { return DebugRenderColour; }

technique11 GenerateField2DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, FieldCellVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, GenerateField2DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 GenerateField3DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, FieldSliceVS()));
        SetGeometryShader(CompileShader(gs_5_0, FieldSliceGS()));
        SetPixelShader(CompileShader(ps_5_0, GenerateField3DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 GenerateField3DLevelSetVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, FieldSliceVS()));
        SetGeometryShader(CompileShader(gs_5_0, FieldSliceGS()));
        SetPixelShader(CompileShader(ps_5_0, GenerateField3DLevelSetVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 RenderArrow
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderArrowVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderArrowPS()));
        SetBlendState(NoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
