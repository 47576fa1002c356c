// Image shading: an image projected onto the particles through
// ImageTransform (x and y of the transformed position, -1 to 1 across the
// image, y up) and blended into the shading rgb: 0 multiply, 1 add,
// 2 subtract, 3 blend, 4 blend by the image's alpha. Wrap modes per axis:
// 0 clamp, 1 repeat, 2 mirror, 3 border (transparent black outside),
// 4 clip (particles outside keep their colour).

#include "ParticleShadingCommon.fxh"

float4x4 ImageTransform : IMAGETRANSFORM;
uint ColourBlendMode : COLOURBLENDMODE;
float ColourBlendAmount : COLOURBLENDAMOUNT;
uint WrapModeX : WRAPMODEX;
uint WrapModeY : WRAPMODEY;
Texture2D<float4> ImageTexture : IMAGETEXTURE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

// One coordinate through its wrap mode; false for a clipped one.
bool WrapImageCoordinate(inout float u, uint mode, inout bool outside)
{
    outside = u < 0.0 || u > 1.0;
    if (mode == 1u) {
        u = frac(u);
    } else if (mode == 2u) {
        float m = frac(u * 0.5);
        u = m <= 0.5 ? 2.0 * m : 2.0 - 2.0 * m;
    } else if (mode == 4u && outside) {
        return false;
    }
    return true;
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    float4 q = mul(float4(PositionLifeBuffer[index].xyz, 1.0), ImageTransform);
    float2 uv = float2(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5);
    bool outsideX = false, outsideY = false;
    if (!WrapImageCoordinate(uv.x, WrapModeX, outsideX) || !WrapImageCoordinate(uv.y, WrapModeY, outsideY))
        return;
    float4 image = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    if ((WrapModeX == 3u && outsideX) || (WrapModeY == 3u && outsideY))
        image = float4(0.0, 0.0, 0.0, 0.0);
    float4 s = LoadShadedColour(index);
    float a = ColourBlendAmount;
    if (ColourBlendMode == 0u) s.rgb = s.rgb + (s.rgb * image.rgb - s.rgb) * a;
    else if (ColourBlendMode == 1u) s.rgb = s.rgb + image.rgb * a;
    else if (ColourBlendMode == 2u) s.rgb = s.rgb - image.rgb * a;
    else if (ColourBlendMode == 3u) s.rgb = s.rgb + (image.rgb - s.rgb) * a;
    else if (ColourBlendMode == 4u) s.rgb = s.rgb + (image.rgb - s.rgb) * saturate(image.a * a);
    StoreShadedColour(index, s);
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
