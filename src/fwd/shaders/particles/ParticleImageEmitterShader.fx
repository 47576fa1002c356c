// The image emitter's passes: particles born on the pixels of an image.
//
// "CountParticlesPerPixel" (one thread per image pixel) culls each pixel by
// alpha, luminance or both against the threshold and writes how many
// particles it is worth this step (its thickness layers, or 1); a pixel that
// fails resets its emission counter, a pixel at its emission limit counts 0.
// "GenerateImageCellCounts" sums 2 x 2 blocks of the per-pixel counts into
// the base level of the count pyramid (pixels beyond the image count 0),
// "GenerateLevelCellCounts" sums 2 x 2 blocks of one level into the next,
// up to a 1 x 1 top holding the step's total T. All levels lie in one
// buffer, the base first. "EmitParticles" takes birth t to a dead slot,
// picks the key-th of the T particles and walks the pyramid down to its
// pixel, so pixels are chosen in proportion to their counts.
// "GenerateAffectorVelocities" (one thread per slot of the emitter) carries
// each particle's image point along a flow texture and writes the move as
// the particle's affector velocity; its colour follows the image by
// "Image Colour Adaption", and "Initial Velocity" adds the move once.
// With "Use Kinect Depths" the births are unprojected from a depth image.
//
// Every index read from a buffer is bounded by that buffer's length: GL
// neither drops nor zeroes out-of-range storage reads and writes.

#include "ParticlePixelEmitter.fxh"

Texture2D ImageTexture : IMAGETEXTURE;
Texture2D AlphaImageTexture : ALPHAIMAGETEXTURE;
Texture2D DepthImageTexture : DEPTHIMAGETEXTURE;
Texture2D OpticalFlowTexture : OPTICALFLOWTEXTURE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState PointClampSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

RWStructuredBuffer<float4> RWAffectorVelocityBuffer : RWAFFECTORVELOCITYBUFFER;
StructuredBuffer<float4> PositionLifeBuffer : POSITIONLIFEBUFFER;

int UseAlphaImage : USEALPHAIMAGE;
float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float Life : LIFE;
float LifeRandomness : LIFERANDOMNESS;
float Randomness : RANDOMNESS;
uint UseThickness : USETHICKNESS;
float ImageAlphaThreshold : IMAGEALPHATHRESHOLD;
float LuminanceOffsetScale : LUMINANCEOFFSETSCALE;
float Thickness : THICKNESS;
float MotionAmount : MOTIONAMOUNT;
float2 MotionVectorScale : MOTIONVECTORSCALE;
float MotionVectorMax : MOTIONVECTORMAX;
float ImageColourAdaption : IMAGECOLOURADAPTION;
float InitialVelocityAmount : INITIALVELOCITYAMOUNT;
int PixelCullMode : PIXELCULLMODE;
int UseImageAlpha : USEIMAGEALPHA;
float ImageAspect : IMAGEASPECT;
uint UseKinectDepths : USEKINECTDEPTHS;
uint Deterministic : DETERMINISTIC;
uint MaxParticleSlots : MAXNUMPARTICLES;

PYRAMID_LENGTH_OF(RWAffectorVelocityBuffer)
PYRAMID_LENGTH_OF(PositionLifeBuffer)

// ---- per-pixel counts

float PixelAlpha(float4 c, float2 uv)
{
    if (UseAlphaImage != 0) {
        float4 a = AlphaImageTexture.SampleLevel(LinearClampSampler, uv, 0);
        return (a.r + a.g + a.b) / 3.0;
    }
    return c.a;
}

// The image at uv with its alpha taken by the alpha rule, every channel saturated.
float4 ImageColourAt(float2 uv)
{
    float4 c = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    c.a = PixelAlpha(c, uv);
    return saturate(c);
}

[numthreads(64, 1, 1)]
void CountParticlesPerPixelCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    uint2 pixel;
    if (!CountedPixel(i, pixel)) return;
    // The pixel's corner, not its centre.
    float2 uv = float2(pixel) / float2(ImageWidth, ImageHeight);
    float4 c = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    float a = PixelAlpha(c, uv);
    float l = (c.r + c.g + c.b) * 0.3333;
    float value = PixelCullMode == 0 ? a : (PixelCullMode == 1 ? l : a * l);
    float t = max(0.0, (value - ImageAlphaThreshold) * Thickness);
    WritePixelCount(i, UseThickness != 0u ? uint(t) : (t > 0.0 ? 1u : 0u));
}

// ---- depth images

// The nearest depth of the 5 x 5 texels around uv.
float NearestDepthAround(float2 uv)
{
    uint w, h;
    DepthImageTexture.GetDimensions(w, h);
    float2 texel = 1.0 / float2(max(w, 1u), max(h, 1u));
    float d = 1.0e30;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            d = min(d, DepthImageTexture.SampleLevel(PointClampSampler, uv + float2(x, y) * texel, 0).r);
    return d;
}

// ---- emission

[numthreads(64, 1, 1)]
void EmitParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p, T;
    if (!PixelBirthSlot(group, thread, p, T)) return;

    uint e;
    InterlockedAdd(RWEmissionCounterBuffer[0].v, 1u, e);
    uint seed = Deterministic != 0u ? p : e;
    uint key = PyramidKey(seed, MaxSpawnCount, T);
    uint2 pixel = FindPyramidPixel(key);
    if (pixel.x >= ImageWidth || pixel.y >= ImageHeight) return;
    uint layer = key;

    float2 uv = float2(pixel) / float2(ImageWidth, ImageHeight);
    float3 position = float3(2.0 * float(pixel.x) * ImageAspect / float(ImageWidth) - 1.0,
                             2.0 * float(pixel.y) / float(ImageHeight) - 1.0, float(layer) / 255.0);
    if (UseKinectDepths != 0u) {
        float d = NearestDepthAround(uv);
        position = float3((2.0 * uv.x - 1.0) * d * 9.2561913, (2.0 * uv.y - 1.0) * d * 6.9421611, d * 20.4793758);
    }

    bool born = CountPixelBirth(pixel);
    float4 emission = PixelEmissionColour(seed);
    if (!born) return;

    float4 r = PixelBirthRandoms(p);
    float4 raw = ImageTexture.SampleLevel(LinearClampSampler, uv, 0);
    float l = (raw.r + raw.g + raw.b) * 0.33333;
    float4 c = ImageColourAt(uv);

    position += float3(2.0 * Randomness * r.x, 2.0 * Randomness * r.y, Randomness * r.z + LuminanceOffsetScale * l);
    position = mul(float4(position, 1.0), World).xyz;
    float life = Life * (1.0 - LifeRandomness) + r.w * Life * LifeRandomness;
    float4 colour = emission * c;
    if (UseImageAlpha == 0) colour.a = 1.0;
    WritePixelBirth(p, position, life, float3(0, 0, 0), colour, float3(0, 0, 1));
}

// ---- motion vectors, colour adaption and initial velocity

// The flow at x (flow-texture pixels), clamped, faded out within 1/500 of
// the texture's border.
float2 ImageFlowAt(float2 x, float2 texel)
{
    float2 u = x * texel;
    float2 flow = clamp(OpticalFlowTexture.SampleLevel(LinearClampSampler, u, 0).xy, -MotionVectorMax, MotionVectorMax);
    return flow * saturate(500.0 * min(min(u.x, u.y), min(1.0 - u.x, 1.0 - u.y)));
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    if (i >= Length_PositionLifeBuffer() || i >= Length_RWPropertyBuffer() || i >= Length_RWVelocityTimeBuffer() ||
        i >= MaxParticleSlots)
        return;
    ParticlePropertiesElement prop = RWPropertyBuffer[i];
    if ((prop.m_materialIndex & 255u) != ParticleMaterialIndex) return;
    float3 position = PositionLifeBuffer[i].xyz;

    // Image space.
    float3 q = mul(float4(position, 1.0), WorldInverse).xyz;
    float2 coords = q.xy;
    float depth = q.z;
    if (UseKinectDepths != 0u) {
        float z = abs(q.z) > 1.0e-6 ? q.z : 1.0e-6;
        coords = float2(q.x / z * 2.2125056, q.y / z * 2.95);
        depth = 0.2 * q.z;
    }
    float2 uv = coords * 0.5 + 0.5;
    uv.x /= ImageAspect != 0.0 ? ImageAspect : 1.0;
    float4 image = ImageColourAt(uv);

    // Carry the point along the flow.
    uint fw, fh;
    OpticalFlowTexture.GetDimensions(fw, fh);
    float2 F = float2(max(fw, 1u), max(fh, 1u));
    float2 texel = 1.0 / F;
    float2 e = uv * F;
    float2 s = MotionVectorScale * 0.1;
    for (int k = 0; k < 10; ++k) {
        float2 a = e + ImageFlowAt(e, texel) * s;
        float2 b = a - ImageFlowAt(a, texel) * s;
        e = a - 0.5 * (e - b);
    }

    uint iw, ih;
    ImageTexture.GetDimensions(iw, ih);
    float2 I = float2(max(iw, 1u), max(ih, 1u));
    float2 pixels = e * I / F;
    float3 target = float3(2.0 * pixels.x * ImageAspect / I.x - 1.0, 2.0 * pixels.y / I.y - 1.0, q.z);
    if (UseKinectDepths != 0u) {
        float d = 4.0958748 * NearestDepthAround(pixels / I);
        float z = min(depth + 0.01, d);
        target = float3(target.x * z, target.y * z, z) * float3(2.2598813, 1.6949153, 5.0);
    }
    target = mul(float4(target, 1.0), World).xyz;
    float3 delta = target - position;
    if (i < Length_RWAffectorVelocityBuffer()) {
        float4 v = RWAffectorVelocityBuffer[i];
        RWAffectorVelocityBuffer[i] = float4(delta * MotionAmount, v.w);
    }

    if (i < Length_RWColourBuffer()) {
        float4 old = UnpackHalf4(RWColourBuffer[i].v);
        RWColourBuffer[i].v = PackHalf4(old + ImageColourAdaption * (image - old));
    }

    if ((prop.m_materialIndex & 256u) == 0u && abs(InitialVelocityAmount) > 0.0) {
        float4 v = RWVelocityTimeBuffer[i].v;
        RWVelocityTimeBuffer[i].v = float4(v.xyz + delta * InitialVelocityAmount * 30.0, v.w);
        prop.m_materialIndex |= 256u;
        RWPropertyBuffer[i] = prop;
    }
}

#include "ParticleEmissionCounter.fxh"

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(CountParticlesPerPixel)
COMPUTE_TECHNIQUE(GenerateImageCellCounts)
COMPUTE_TECHNIQUE(GenerateLevelCellCounts)
COMPUTE_TECHNIQUE(EmitParticles)
COMPUTE_TECHNIQUE(GenerateAffectorVelocities)
COMPUTE_TECHNIQUE(IncrementEmissionCounter)
