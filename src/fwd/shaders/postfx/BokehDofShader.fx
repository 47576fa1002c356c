// "Bokeh Depth of Field": sprites for the pixels that stand out, a
// depth-aware gather for the rest, in linear light (input^2.2, output
// ^(1/2.2)).
//
// The blur amount of a pixel is a = max(|z - F| - I, 0) / R (F the focus
// plane, I the in-focus range, R the focus range), spread towards nearer
// pixels with less blur so that edges of blurred areas in front of sharp
// ones grow. A pixel of an aligned 2 x 2 block that is bright, or brighter
// than the locally blurred image, leaves the image and becomes a sprite of
// four times its colour (one per block); sprites are drawn as quads of
// the bokeh texture's first channel, hidden where the scene lies in front.

float BlurSize : BLURSIZE;
float FocusPlaneDepth : BLURFOCUSPLANEDEPTH;
float FocusRange : BLURFOCUSRANGE;
float InFocusRange : BLURINFOCUSRANGE;
float InvFocusRange : BLURINVFOCUSRANGE;
float ColourDifferenceThreshold : COLOURDIFFERENCETHRESHOLD;
float ColourLuminanceThreshold : COLOURLUMINANCETHRESHOLD;
float MaxSpriteLuminance : MAXSPRITELUMINANCE;
int ParticlesOnly : PARTICLESONLY;
float2 ImageSize : IMAGESIZE;
float2 InvImageSize : INVIMAGESIZE;
float ImageWidth : IMAGEWIDTH;
float SpriteFeedback : SPRITEFEEDBACK;
int NumAASamples : NUMAASAMPLES;
float4 CameraBackProject : CAMERABACKPROJECT;

cbuffer PoissonSamplesBuffer { float4 PoissonSamples[64]; };

Texture2D ColourBuffer : COLOURBUFFER;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
Texture2D FocusBuffer : FOCUSBUFFER;
Texture2D BlurredFocusBuffer : BLURREDFOCUSBUFFER;
Texture2D BlurredColourBuffer : BLURREDCOLOURBUFFER;
Texture2D PointTarget : POINTTARGET;
Texture2D LowResPointTarget : LOWRESPOINTTARGET;
Texture2D SpriteComposite : SPRITECOMPOSITE;
Texture2D BokehTexture : BOKEHTEXTURE;

StructuredBuffer<uint4> PointBuffer : POINTBUFFER;
AppendStructuredBuffer<uint4> RWPointBuffer : RWPOINTBUFFER;
AppendStructuredBuffer<uint4> RWLowResPointBuffer : RWLOWRESPOINTBUFFER;
RWTexture2D<float4> RWColourTarget : RWCOLOURTARGET;

SamplerState BokehLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState BokehPointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

BlendState BokehNoBlend { BlendEnable[0] = FALSE; };
BlendState BokehAdditive {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
};
DepthStencilState BokehNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState BokehNoCull { CullMode = NONE; };

struct BokehVertex {
    float4 position : SV_Position;
};

BokehVertex BokehVS(float3 position : POSITION)
{
    BokehVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

int2 ImageExtent()
{
    uint width, height;
    ColourBuffer.GetDimensions(width, height);
    return int2(width, height);
}

// ---- blur amounts

float4 CalculateFocusWeightsPS(BokehVertex v) : SV_Target
{
    int2 p = int2(v.position.xy);
    float d = NumAASamples > 1 ? DepthBufferMS.Load(p, 0) : DepthBuffer.Load(int3(p, 0));
    float z = CameraBackProject.y / (d - CameraBackProject.x);
    float a = max(abs(z - FocusPlaneDepth) - InFocusRange, 0.0) * InvFocusRange;
    if (ParticlesOnly) a = d >= 0.999999 ? 1.0 : 0.0;
    return float4(z, saturate(a), saturate(a), 0);
}

float4 BlurFocus(int2 p, int2 axis)
{
    int2 size = int2(ImageSize);
    float4 centre = FocusBuffer.Load(int3(p, 0));
    int n = min(int(ImageSize.x * BlurSize), 20) + 3;
    float weighted = 0, weights = 0, plain = 0, count = 0;
    for (int k = -n; k <= n; ++k) {
        int2 q = p + axis * k;
        float inside = (q.x >= 0 && q.y >= 0 && q.x < size.x && q.y < size.y) ? 1.0 : 0.0;
        float4 t = FocusBuffer.Load(int3(clamp(q, int2(0, 0), size - 1), 0));
        float w = min(1.0, (centre.x >= t.x ? 1.0 : 0.0) * saturate(t.y - centre.y) + (k == 0 ? 1.0 : 0.0)) /
                  (abs(k) + 1.0);
        weighted += t.y * w * inside;
        weights += w * inside;
        plain += t.y * inside;
        count += inside;
    }
    return float4(centre.x, weighted / max(weights, 1e-6), plain / max(count, 1.0), 0);
}

float4 BlurFocusBufferXPS(BokehVertex v) : SV_Target { return BlurFocus(int2(v.position.xy), int2(1, 0)); }
float4 BlurFocusBufferYPS(BokehVertex v) : SV_Target { return BlurFocus(int2(v.position.xy), int2(0, 1)); }

// ---- the local average

float4 BlurLocal(int2 p, int2 axis)
{
    int2 size = ImageExtent();
    float4 sum = 0;
    for (int k = -5; k <= 5; ++k) {
        float w = 1.0 / (1.0 + 0.5 * abs(k));
        sum += ColourBuffer.Load(int3(clamp(p + axis * k, int2(0, 0), size - 1), 0)) * (w * w);
    }
    return sum * 0.323167;
}

float4 BlurLocalColourBufferXPS(BokehVertex v) : SV_Target { return BlurLocal(int2(v.position.xy), int2(1, 0)); }
float4 BlurLocalColourBufferYPS(BokehVertex v) : SV_Target { return BlurLocal(int2(v.position.xy), int2(0, 1)); }

// ---- sprites out of the image

uint2 PackColour(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

float4 UnpackColour(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFF), f16tof32(w.y & 0xFFFF), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

float4 SpriteColour(int2 p, int2 size)
{
    float4 c = ColourBuffer.Load(int3(clamp(p, int2(0, 0), size - 1), 0));
    return min(float4(c.rgb, 1.0), MaxSpriteLuminance);
}

[numthreads(8, 8, 1)]
void GenerateColourBufferCS(uint3 id : SV_DispatchThreadID)
{
    int2 size = ImageExtent();
    int2 p = int2(id.xy);
    if (p.x >= size.x || p.y >= size.y) return;
    float4 c = SpriteColour(p, size);
    int2 corner = p & ~1;
    float m = 0;
    float3 average = 0;
    for (int k = 0; k < 4; ++k) {
        float4 t = SpriteColour(corner + int2(k & 1, k >> 1), size);
        m = max(m, (t.r + t.g + t.b) / 3.0);
        average += t.rgb * 0.25;
    }
    float3 difference = max(average - BlurredColourBuffer.Load(int3(corner, 0)).rgb, 0);
    float d = (difference.r + difference.g + difference.b) / 3.0;
    float score = (d > 2.0 * ColourDifferenceThreshold ? 1.0 : 0.0) + (m > ColourLuminanceThreshold ? 1.0 : 0.0);
    float blur = BlurredFocusBuffer.Load(int3(p, 0)).y;
    float w = float(size.x), h = float(size.y);
    float2 extent = 2.0 * clamp(blur * BlurSize * float2(1.0, w / h), 0, float2(50.0 / w, 50.0 / h));
    float4 linearColour = float4(pow(max(c.rgb, 0), 2.2), c.a);
    if (extent.x > 3.0 / w && extent.y > 3.0 / h && score > 0.2) {
        RWColourTarget[p] = 0;
        if ((p.x & 1) == 0 && (p.y & 1) == 0) RWPointBuffer.Append(uint4(uint(p.x), uint(p.y), PackColour(4.0 * linearColour)));
    } else {
        RWColourTarget[p] = float4(linearColour.rgb, 1.0);
    }
}

// ---- sprites drawn

struct SpriteVertex {
    float2 centre : TEXCOORD0; // in texture units of the full image
    float2 depthBlur : TEXCOORD1;
    float4 colour : COLOR0;
};

struct SpritePixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float depth : TEXCOORD1;
    float4 colour : COLOR0;
};

SpriteVertex RenderPointSpritesVS(uint id : SV_VertexID)
{
    uint count, stride;
    PointBuffer.GetDimensions(count, stride);
    uint4 record = PointBuffer[min(id, count - 1)];
    float2 full = float2(ImageWidth, ImageWidth * ImageSize.y / ImageSize.x);
    SpriteVertex o;
    o.centre = (float2(record.xy) + 0.5) / full;
    uint fw, fh;
    BlurredFocusBuffer.GetDimensions(fw, fh);
    float4 f = BlurredFocusBuffer.Load(int3(min(int2(record.xy), int2(fw, fh) - 1), 0));
    o.depthBlur = float2(f.x, f.y);
    o.colour = UnpackColour(record.zw);
    return o;
}

// A particle sprite: pixel x | y << 16, then its view depth and blur as
// halves, then its colour.
SpriteVertex RenderParticlePointSpritesVS(uint id : SV_VertexID)
{
    uint count, stride;
    PointBuffer.GetDimensions(count, stride);
    uint4 record = PointBuffer[min(id, count - 1)];
    float2 full = float2(ImageWidth, ImageWidth * ImageSize.y / ImageSize.x);
    SpriteVertex o;
    o.centre = (float2(record.x & 0xFFFF, record.x >> 16) + 0.5) / full;
    o.depthBlur = float2(f16tof32(record.y & 0xFFFF), f16tof32(record.y >> 16));
    o.colour = UnpackColour(record.zw);
    return o;
}

[maxvertexcount(4)]
void RenderPointSpritesGS(point SpriteVertex input[1], inout TriangleStream<SpritePixel> stream)
{
    float2 full = float2(ImageWidth, ImageWidth * ImageSize.y / ImageSize.x);
    float r = BlurSize * input[0].depthBlur.y;
    float2 extent = 2.0 * clamp(float2(r, r * full.x / full.y), 0, float2(50.0 / full.x, 50.0 / full.y));
    extent = max(extent, 1.1 * InvImageSize);
    float scale = (1.0 + 0.25 * min(r * full.x, 50.0)) * (1.0 + 0.25 * min(r * full.y, 50.0));
    float2 centre = input[0].centre + 0.5 * InvImageSize;
    for (int k = 0; k < 4; ++k) {
        float2 corner = float2(k & 1, k >> 1);
        float2 t = centre + (corner * 2.0 - 1.0) * 1.1 * extent;
        SpritePixel o;
        o.position = float4(t.x * 2.0 - 1.0, 1.0 - t.y * 2.0, 0, 1);
        o.uv = corner;
        o.depth = input[0].depthBlur.x;
        o.colour = input[0].colour / scale;
        stream.Append(o);
    }
}

float4 RenderPointSpritesPS(SpritePixel v) : SV_Target
{
    float4 f = BlurredFocusBuffer.SampleLevel(BokehPointClamp, v.position.xy * InvImageSize, 0);
    float visibility = saturate(saturate(f.x - v.depth + 0.05) + f.y);
    return BokehTexture.Sample(BokehLinearClamp, v.uv).r * v.colour * visibility;
}

// ---- the gather for the rest

float4 BlurColour(int2 p, int2 axis)
{
    int2 size = ImageExtent();
    float w = float(size.x), h = float(size.y);
    float4 centre = BlurredFocusBuffer.Load(int3(p, 0));
    float reach = centre.y * BlurSize * w * 0.95 + 1.0;
    int n = min(int(w * BlurSize), 50);
    float4 sum = 0;
    float weights = 0;
    for (int k = -n; k <= n; ++k) {
        int2 q = p + axis * k;
        float inside = (q.x >= 0 && q.y >= 0 && q.x < size.x && q.y < size.y) ? 1.0 : 0.0;
        int2 c = clamp(q, int2(0, 0), size - 1);
        float4 f = BlurredFocusBuffer.Load(int3(c, 0));
        float4 t = ColourBuffer.Load(int3(c, 0));
        float spread = (1.0 + 0.25 * min(f.y * BlurSize * w, 50.0)) * (1.0 + 0.25 * min(f.y * BlurSize * h, 50.0));
        float weight = inside * 2.0 * saturate(reach - abs(k)) * (f.x >= centre.x ? 1.0 : 0.0) * t.a / spread;
        sum += t * weight;
        weights += weight;
    }
    return weights < 0.0005 ? ColourBuffer.Load(int3(p, 0)) : sum;
}

float4 BlurColourBufferXPS(BokehVertex v) : SV_Target { return BlurColour(int2(v.position.xy), int2(1, 0)); }
float4 BlurColourBufferYPS(BokehVertex v) : SV_Target { return BlurColour(int2(v.position.xy), int2(0, 1)); }

// ---- composites

float4 CompositeSpriteTargetsPS(BokehVertex v) : SV_Target
{
    int2 size = int2(ImageSize);
    float2 uv = v.position.xy / float2(size);
    float4 sprites = PointTarget.SampleLevel(BokehLinearClamp, uv, 0) + LowResPointTarget.SampleLevel(BokehLinearClamp, uv, 0);
    float4 previous = ColourBuffer.SampleLevel(BokehLinearClamp, uv, 0);
    return sprites + SpriteFeedback * (previous - sprites);
}

float4 CompositeSpriteLayersPS(BokehVertex v) : SV_Target
{
    int2 p = int2(v.position.xy);
    float4 sum = BlurredColourBuffer.Load(int3(p, 0)) + SpriteComposite.Load(int3(p, 0));
    if (sum.a > 0.000001) sum /= sum.a;
    return float4(pow(max(sum.rgb, 0), 1.0 / 2.2), sum.a);
}

#define BOKEH_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, BokehVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(BokehNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(BokehNoDepth, 0); \
        SetRasterizerState(BokehNoCull); }

#define BOKEH_SPRITES(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, RenderPointSpritesVS())); \
        SetGeometryShader(CompileShader(gs_5_0, RenderPointSpritesGS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(BokehAdditive, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(BokehNoDepth, 0); \
        SetRasterizerState(BokehNoCull); }

technique11 RenderPointSprites { BOKEH_SPRITES(RenderPointSpritesPS) }
technique11 RenderParticlePointSprites
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderParticlePointSpritesVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderPointSpritesGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderPointSpritesPS()));
        SetBlendState(BokehAdditive, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(BokehNoDepth, 0);
        SetRasterizerState(BokehNoCull);
    }
}
technique11 CompositeSpriteLayers { BOKEH_PASS(CompositeSpriteLayersPS) }
technique11 CalculateFocusWeights { BOKEH_PASS(CalculateFocusWeightsPS) }
technique11 BlurFocusBufferX { BOKEH_PASS(BlurFocusBufferXPS) }
technique11 BlurFocusBufferY { BOKEH_PASS(BlurFocusBufferYPS) }
technique11 BlurColourBufferX { BOKEH_PASS(BlurColourBufferXPS) }
technique11 BlurColourBufferY { BOKEH_PASS(BlurColourBufferYPS) }
technique11 BlurLocalColourBufferX { BOKEH_PASS(BlurLocalColourBufferXPS) }
technique11 BlurLocalColourBufferY { BOKEH_PASS(BlurLocalColourBufferYPS) }
technique11 GenerateColourBuffer { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateColourBufferCS())); } }
technique11 CompositeSpriteTargets { BOKEH_PASS(CompositeSpriteTargetsPS) }
