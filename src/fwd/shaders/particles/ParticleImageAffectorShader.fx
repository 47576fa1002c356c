// Image affector: an image in the affector's XY plane (its unit square
// spanning -1..1) as a shape. Pixels whose alpha (or luminance) passes the
// threshold are filled; a pyramid of render targets gives every texel the
// texture coordinate of its nearest filled pixel (100000 where none is).
// Particles are pushed from (repel) or pulled to (attract) that pixel, or
// moved onto the height surface the image's brightness makes (displace),
// and may take on the pixel's colour. The push is blended into the
// affector velocity by adding, blending or keeping the larger.

#include "ParticleAffectorCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;           // at least the inner radius + 0.001
float AffectorInnerRadius : AFFECTORINNERRADIUS; // at least 0
float VelocitySpread : VELOCITYSPREAD;           // not read by these kernels
float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;
int VelocityMode : VELOCITYMODE; // 0 repel, 1 attract, 2 collision, 3 displace
int ImageSearchMode : IMAGESEARCHMODE;
float ImageAlphaThreshold : IMAGEALPHATHRESHOLD;
float LuminanceOffsetScale : LUMINANCEOFFSETSCALE;
float ImageColourAdaption : IMAGECOLOURADAPTION;
int PixelCullMode : PIXELCULLMODE; // 0 alpha, 1 luminance
float ImageAspect : IMAGEASPECT;
int AffectorBlendMode : AFFECTORBLENDMODE; // 0 add, 1 blend, 2 max
float AffectorBlendWeight : AFFECTORBLENDWEIGHT;
uint UseThickness : USETHICKNESS;
float Thickness : THICKNESS;

Texture2D<float4> ImageTexture : IMAGETEXTURE;
Texture2D<float4> ClosestParticleTexture : CLOSESTPARTICLETEXTURE;
Texture2D<float4> ImagePositionTexture : IMAGEPOSITIONTEXTURE;
Texture2D<float4> ImagePositionTexture2 : IMAGEPOSITIONTEXTURE2;
Texture2D<float4> HistoPyramidTexture : HISTOPYRAMIDTEXTURE;
Texture2D<float4> ParticleCountTexture : PARTICLECOUNTTEXTURE;

RWStructuredBuffer<uint2> RWColourBuffer : RWCOLOURBUFFER;

static const float ImageNoPixel = 100000.0;

// ---- the nearest-filled-pixel pyramid

float2 ImageTexelUV(float2 pixel, uint2 size) { return (floor(pixel) + 0.5) / float2(size); }

// The size of the pyramid's first level.
uint2 PyramidBaseSize : PYRAMIDBASESIZE;

float4 GetClosestFilledPixel0PS(AffectorFieldVertex v) : SV_Target
{
    float2 uv = ImageTexelUV(v.m_position.xy, max(PyramidBaseSize, uint2(1u, 1u)));
    float4 c = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    float value = PixelCullMode == 1 ? (c.r + c.g + c.b) / 3.0 : c.a;
    bool filled = max((value - ImageAlphaThreshold) * Thickness, 0.0) > 0.0;
    return filled ? float4(uv, 0.0, 0.0) : float4(ImageNoPixel, ImageNoPixel, 0.0, 0.0);
}

// The nearest to uv of the coordinates stored in a square of texels of
// source around centre, within its bounds.
void ImageSearch(Texture2D<float4> source, int2 centre, int reach, float2 uv, inout float2 best,
                 inout float bestDistance)
{
    uint w, h, levels;
    source.GetDimensions(0, w, h, levels);
    for (int y = -reach; y <= reach; ++y) {
        for (int x = -reach; x <= reach; ++x) {
            int2 p = centre + int2(x, y);
            if (p.x < 0 || p.y < 0 || p.x >= int(w) || p.y >= int(h))
                continue;
            float2 candidate = source.Load(int3(p, 0)).xy;
            float d = distance(candidate, uv);
            if (d < bestDistance) {
                bestDistance = d;
                best = candidate;
            }
        }
    }
}

// ImagePositionTexture: the finer level; the target is half its size.
float4 GetClosestFilledPixelDownPS(AffectorFieldVertex v) : SV_Target
{
    uint w, h, levels;
    ImagePositionTexture.GetDimensions(0, w, h, levels);
    uint2 size = max(uint2(w / 2u, h / 2u), uint2(1u, 1u));
    int2 own = int2(v.m_position.xy);
    float2 uv = ImageTexelUV(v.m_position.xy, size);
    float2 best = float2(ImageNoPixel, ImageNoPixel);
    float bestDistance = 1e30;
    ImageSearch(ImagePositionTexture, own * 2, 4, uv, best, bestDistance);
    return float4(best, 0.0, 0.0);
}

// ImagePositionTexture: this level; ImagePositionTexture2: the coarser
// result.
float4 GetClosestFilledPixelUpPS(AffectorFieldVertex v) : SV_Target
{
    uint w, h, levels;
    ImagePositionTexture.GetDimensions(0, w, h, levels);
    int2 own = int2(v.m_position.xy);
    float2 uv = ImageTexelUV(v.m_position.xy, uint2(max(w, 1u), max(h, 1u)));
    float2 best = ImagePositionTexture.Load(int3(min(own, int2(int(w) - 1, int(h) - 1)), 0)).xy;
    float bestDistance = distance(best, uv);
    ImageSearch(ImagePositionTexture2, own / 2, 3, uv, best, bestDistance);
    ImageSearch(ImagePositionTexture, own, 3, uv, best, bestDistance);
    return float4(best, 0.0, 0.0);
}

// ---- the particle kernels

float ImageFalloff(float dist)
{
    return 1.0 - saturate((dist - AffectorInnerRadius) / AffectorRadius - AffectorInnerRadius);
}

float3 ImageBlend(float3 a, float3 v, float weight)
{
    if (AffectorBlendMode == 1)
        return a + weight * (v - a);
    if (AffectorBlendMode == 2)
        return length(weight * v) > length(a) ? weight * v : a;
    return a + weight * v;
}

float4 ImageUnpackColour(uint2 p)
{
    return float4(f16tof32(p.x & 0xFFFFu), f16tof32(p.y & 0xFFFFu), f16tof32(p.x >> 16), f16tof32(p.y >> 16));
}

uint2 ImagePackColour(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

// Moves the particle's colour towards the image's by k (alpha too when
// asked).
void ImageAdaptColour(uint index, float4 target, float k, bool alpha)
{
    uint colours, stride;
    RWColourBuffer.GetDimensions(colours, stride);
    if (index >= colours)
        return;
    float4 c = ImageUnpackColour(RWColourBuffer[index]);
    float4 blended = lerp(c, target, k);
    if (!alpha)
        blended.a = c.a;
    RWColourBuffer[index] = ImagePackColour(blended);
}

// The nearest-pixel coordinate at uv (a texel's stored value).
float2 ImageClosestAt(float2 uv)
{
    uint w, h, levels;
    ClosestParticleTexture.GetDimensions(0, w, h, levels);
    uint2 size = uint2(max(w, 1u), max(h, 1u));
    int2 texel = clamp(int2(floor(uv * float2(size))), int2(0, 0), int2(size) - 1);
    return ClosestParticleTexture.Load(int3(texel, 0)).xy + 0.5 / float2(size);
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float life = AffectorLifeFactor(positionLife, velocityTime);
    float3 l = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float2 c = ImageClosestAt(l.xy * 0.5 + 0.5);
    float4 colour = ImageTexture.SampleLevel(LinearClampSampler, c, 0);
    float rx = AffectorSignedRandom(AffectorHash(index));
    float ry = AffectorSignedRandom(AffectorHash(index + 0x1E1000u));
    float rz = AffectorSignedRandom(AffectorHash(index + 0x4B5C00u));
    float3 target = float3((c.x + Randomness * rx) * 2.0 - 1.0, (c.y + Randomness * ry) * 2.0 - 1.0,
                           l.z + Randomness * rz + LuminanceOffsetScale * (colour.r + colour.g + colour.b) / 3.0);
    float3 t = mul(float4(target, 1.0), World).xyz;
    float3 d = t - positionLife.xyz;
    float dist = length(d);
    float3 direction = dist > 0.0001 ? d / dist * min(5.0 * dist, 1.0) : d;
    float w = life * ImageFalloff(dist) * min(25.0 * dist, 1.0);
    // No filled pixel (an infinite target in the half-float pyramid) or out
    // of range: nothing, and no 0 x infinity into the sum.
    if (!(w > 0.0) || !(dist < 1e30))
        return;
    float s = (VelocityMode == 0 ? -VelocityScale : VelocityScale) * TimeDelta;
    float4 a = RWAffectorVelocityBuffer[index];
    a.xyz = ImageBlend(a.xyz, s * direction, w * AffectorBlendWeight);
    RWAffectorVelocityBuffer[index] = a;
    if (ImageColourAdaption > 0.0)
        ImageAdaptColour(index, colour, saturate(w * ImageColourAdaption * TimeDelta), true);
}

[numthreads(64, 1, 1)]
void GenerateAffectorDisplaceVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float life = AffectorLifeFactor(positionLife, velocityTime);
    float3 l = mul(float4(positionLife.xyz, 1.0), WorldInverse).xyz;
    float4 colour = ImageTexture.SampleLevel(LinearClampSampler, l.xy * 0.5 + 0.5, 0);
    float3 target = float3(l.xy, (colour.r + colour.g + colour.b) / 3.0 * colour.a * LuminanceOffsetScale);
    float3 d = mul(float4(target, 1.0), World).xyz - positionLife.xyz;
    float weight = life * ImageFalloff(length(d)) * AffectorBlendWeight;
    if (!(weight != 0.0))
        return;
    float4 a = RWAffectorVelocityBuffer[index];
    a.xyz = ImageBlend(a.xyz, d * TimeDelta * VelocityScale, weight);
    RWAffectorVelocityBuffer[index] = a;
    if (ImageColourAdaption > 0.0)
        ImageAdaptColour(index, colour, saturate(weight * ImageColourAdaption * TimeDelta), false);
}

// The collision stage: nothing changes.
[numthreads(64, 1, 1)]
void GenerateCollisionsCS(uint3 id : SV_DispatchThreadID)
{
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}

technique11 GenerateAffectorDisplaceVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorDisplaceVelocitiesCS())); }
}

technique11 GenerateCollisions
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateCollisionsCS())); }
}

BlendState ImageNoBlend { BlendEnable[0] = FALSE; };

#define IMAGE_PYRAMID_PASS(ps) \
    pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, AffectorFieldVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(ImageNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepthState, 0); \
        SetRasterizerState(DefaultRasterState); }

technique11 GetClosestFilledPixel0 { IMAGE_PYRAMID_PASS(GetClosestFilledPixel0PS) }
technique11 GetClosestFilledPixelDown { IMAGE_PYRAMID_PASS(GetClosestFilledPixelDownPS) }
technique11 GetClosestFilledPixelUp { IMAGE_PYRAMID_PASS(GetClosestFilledPixelUpPS) }

// ---- the editor's preview: the full-screen triangle through the image's
// placement, kept to its -1..1 square, showing each texel's nearest filled
// pixel (red u, green v; clear where there is none).

float4x4 ImagePreviewWorldViewProjection : WORLDVIEWPROJECTION;

AffectorFieldVertex ImagePreviewVS(uint vertex : SV_VertexID)
{
    AffectorFieldVertex o = AffectorFieldVS(vertex);
    o.m_position = mul(float4(o.m_clip, 0.0, 1.0), ImagePreviewWorldViewProjection);
    return o;
}

float4 ImagePreviewPS(AffectorFieldVertex v) : SV_Target
{
    if (any(abs(v.m_clip) > 1.0))
        discard;
    float2 nearest = ImageClosestAt(v.m_clip * 0.5 + 0.5);
    bool found = all(nearest < 2.0);
    return found ? float4(saturate(nearest), 0.0, 0.75) : float4(0.0, 0.0, 0.0, 0.0);
}

BlendState ImagePreviewBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};

technique11 ColorNormal
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, ImagePreviewVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ImagePreviewPS()));
        SetBlendState(ImagePreviewBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
