// Image displacement: the colour of an image projected along z onto the
// particles becomes an offset (luminance or alpha along z, the colour as
// xyz, the colour biased to [-1, 1], or the luminance's slope in x and y),
// blended into the offset earlier displacement nodes wrote.

#include "ParticleDisplacementCommon.fxh"

float4x4 ImageTransform : IMAGETRANSFORM;
int ColourBlendMode : COLOURBLENDMODE;       // 0 multiply, 1 add, 2 subtract, 3 blend, 4 blend with alpha
int DisplaceColourMode : DISPLACECOLOURMODE; // 0 luminance, 1 RGB, 2 alpha, 3 RGB biased, 4 bump XY
float ColourBlendAmount : COLOURBLENDAMOUNT;
Texture2D<float4> ImageTexture : IMAGETEXTURE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float ImageDisplacementLuminance(float2 uv)
{
    float3 c = ImageTexture.SampleLevel(LinearClampSampler, uv, 0).rgb;
    return 0.33333 * (c.r + c.g + c.b);
}

float3 ImageDisplacementOffset(float2 uv, float4 image)
{
    if (DisplaceColourMode == 0) return float3(0.0, 0.0, 0.3333 * (image.r + image.g + image.b));
    if (DisplaceColourMode == 1) return image.rgb;
    if (DisplaceColourMode == 2) return float3(0.0, 0.0, image.a);
    if (DisplaceColourMode == 3) return image.rgb * 2.0 - 1.0;
    if (DisplaceColourMode == 4) {
        uint w, h;
        ImageTexture.GetDimensions(w, h);
        float2 texel = 1.0 / float2(max(w, 1u), max(h, 1u));
        return float3(ImageDisplacementLuminance(uv + float2(texel.x, 0.0)) -
                          ImageDisplacementLuminance(uv - float2(texel.x, 0.0)),
                      ImageDisplacementLuminance(uv + float2(0.0, texel.y)) -
                          ImageDisplacementLuminance(uv - float2(0.0, texel.y)),
                      0.0);
    }
    return float3(0.0, 0.0, 0.0);
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = DisplacementParticleIndex(id);
    if (!DisplacementSlotInRange(index) || !DisplacementSelectsParticle(index))
        return;
    float4 q = mul(float4(PositionLifeBuffer[index].xyz, 1.0), ImageTransform);
    float2 uv = float2(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5);
    float4 image = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    float3 d = ImageDisplacementOffset(uv, image);
    float3 e = UnpackDisplacement(RWDisplacementBuffer[index].v).xyz;
    float a = ColourBlendAmount;
    if (ColourBlendMode == 0) e = e * d;
    else if (ColourBlendMode == 1) e = e + d * a;
    else if (ColourBlendMode == 2) e = e - d * a;
    else if (ColourBlendMode == 3) e = e + (d - e) * a;
    else if (ColourBlendMode == 4) e = e + (d - e) * saturate(image.a) * a;
    StoreDisplacement(index, e);
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
