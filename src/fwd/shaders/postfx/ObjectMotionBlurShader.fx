// "Motion Blur": every pixel with motion scatters its colour along its
// screen velocity (backwards, or both ways) into four fixed-point
// accumulators, weighted by a falloff over the trail and a depth test; the
// resolve divides the pixel's own colour plus what it received by one plus
// the received weight. The accumulators saturate instead of wrapping.
// Multisampled images are read through their multisample views: the
// scatter from the first sample, the resolve sample by sample.

float VelocityScale : VELOCITYSCALE;
float MaxBlurLength : MAXBLURLENGTH;
float RayStepSize : RAYSTEPSIZE;
float Decay : DECAY;
float MotionBlurAmount : BLENDAMOUNT;
int MaxBlurSamples : MAXBLURSAMPLES;
int UseZTest : USEZTEST;
float4x4 MotionProjectionInverse : PROJECTIONINVERSE;

Texture2D CompositeBufferMS : COMPOSITEBUFFERMS;
Texture2D<float> DepthBufferMS : DEPTHBUFFERMS;
Texture2D<float2> VelocityBufferMS : VELOCITYBUFFERMS;
// The same images where they are multisampled: colour (x), depth (y) and
// velocity (z) each 1 when read from the multisample view.
uint3 MotionMultisampled : MOTIONMULTISAMPLED;
uint2 MotionSize : MOTIONSIZE;
Texture2DMS<float4> CompositeSamples : COMPOSITEBUFFERSAMPLES;
Texture2DMS<float> DepthSamples : DEPTHBUFFERSAMPLES;
Texture2DMS<float2> VelocitySamples : VELOCITYBUFFERSAMPLES;
RWTexture2D<uint> RWRTexture : RWRTEXTURE;
RWTexture2D<uint> RWGTexture : RWGTEXTURE;
RWTexture2D<uint> RWBTexture : RWBTEXTURE;
RWTexture2D<uint> RWATexture : RWATEXTURE;
Texture2D<uint> RTexture : RTEXTURE;
Texture2D<uint> GTexture : GTEXTURE;
Texture2D<uint> BTexture : BTEXTURE;
Texture2D<uint> ATexture : ATEXTURE;

#define MOTION_FIXED_POINT 16384.0

DepthStencilState MotionNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState MotionNoBlend { BlendEnable[0] = FALSE; };
RasterizerState MotionNoCull { CullMode = NONE; };

// The layer's colour, depth and velocity at a pixel: sample s, or the
// single-sample images.
float4 LayerColour(int2 p, uint s)
{
    return MotionMultisampled.x != 0 ? CompositeSamples.Load(p, s) : CompositeBufferMS.Load(int3(p, 0));
}
float LayerDepth(int2 p) { return MotionMultisampled.y != 0 ? DepthSamples.Load(p, 0) : DepthBufferMS.Load(int3(p, 0)); }
float2 LayerVelocity(int2 p)
{
    return MotionMultisampled.z != 0 ? VelocitySamples.Load(p, 0) : VelocityBufferMS.Load(int3(p, 0));
}

// The view depth of a stored depth.
float ViewDepth(float depth)
{
    const float4 p = mul(float4(0.0, 0.0, depth, 1.0), MotionProjectionInverse);
    return p.z / p.w;
}

// Adds without wrapping: a sum that passes the largest value stays there.
#define SATURATING_ADD(target, q, value) { \
        const uint add = (value); \
        uint before; \
        InterlockedAdd(target[q], add, before); \
        if (before > 0xFFFFFFFFu - add) InterlockedMax(target[q], 0xFFFFFFFFu, before); }

void Deposit(int2 q, float4 payload, float s, float len, float z0)
{
    float wz = 1.0;
    if (UseZTest != 0) wz = saturate((ViewDepth(LayerDepth(q)) - z0 + 0.5) * 10.0);
    if (wz <= 0.0) return;
    const float t = 1.0 - max(2.0 * (saturate(s / len) - 0.5), 0.0);
    const float f = t * t * t;
    // Converted within the range of the accumulators.
    const float4 v = min(payload * f * wz, 4294967040.0);
    SATURATING_ADD(RWRTexture, q, uint(v.r))
    SATURATING_ADD(RWGTexture, q, uint(v.g))
    SATURATING_ADD(RWBTexture, q, uint(v.b))
    SATURATING_ADD(RWATexture, q, uint(v.a))
}

// One walk from the pixel centre along d: exactly every pixel the line
// crosses, or samples RayStepSize apart.
void Walk(float2 centre, float2 d, float len, float4 payload, float z0, int2 size, bool stepped)
{
    float s = 1.0;
    int2 last = int2(floor(centre));
    const int samples = min(MaxBlurSamples, 4096);
    for (int n = 0; n < samples && s <= len; ++n) {
        const float2 pos = centre + s * d;
        const int2 q = int2(floor(pos));
        const bool inside = all(q >= 0) && all(q < size);
        if (stepped) {
            if (inside && any(q != last)) Deposit(q, payload, s, len, z0);
            last = q;
            s += RayStepSize;
        } else {
            if (inside) Deposit(q, payload, s, len, z0);
            const float2 cell = floor(pos);
            const float dx = d.x > 0.0 ? cell.x + 1.0 - pos.x : pos.x - cell.x;
            const float dy = d.y > 0.0 ? cell.y + 1.0 - pos.y : pos.y - cell.y;
            const float tx = dx / max(abs(d.x), 0.0001);
            const float ty = dy / max(abs(d.y), 0.0001);
            s += min(tx, ty) + 0.005;
        }
    }
}

void Scatter(uint2 id, bool frontBack, bool stepped)
{
    const uint w = MotionSize.x, h = MotionSize.y;
    if (id.x >= w || id.y >= h) return;
    const int2 p = int2(id.xy);
    const float2 v = LayerVelocity(p) * float2(-1.0, 1.0) * 0.5 * VelocityScale;
    const float2 pixels = v * float2(w, h);
    const float full = sqrt(dot(pixels, pixels));
    const float len = min(full, MaxBlurLength);
    if (!(len > 0.0)) return;
    const float2 d = pixels / full;
    const float4 payload = float4(max(LayerColour(p, 0).rgb, 0.0) * MOTION_FIXED_POINT, MOTION_FIXED_POINT);
    const float z0 = ViewDepth(LayerDepth(p));
    const float2 centre = float2(id.xy) + 0.5;
    Walk(centre, d, len, payload, z0, int2(w, h), stepped);
    if (frontBack) Walk(centre, -d, len, payload, z0, int2(w, h), stepped);
}

[numthreads(8, 8, 1)] void ScatterDDACS(uint3 id : SV_DispatchThreadID) { Scatter(id.xy, false, false); }
[numthreads(8, 8, 1)] void ScatterDDAFrontBackCS(uint3 id : SV_DispatchThreadID) { Scatter(id.xy, true, false); }
[numthreads(8, 8, 1)] void ScatterSteppedCS(uint3 id : SV_DispatchThreadID) { Scatter(id.xy, false, true); }
[numthreads(8, 8, 1)] void ScatterSteppedFrontBackCS(uint3 id : SV_DispatchThreadID) { Scatter(id.xy, true, true); }

struct MotionVertex {
    float4 position : SV_Position;
};

MotionVertex MotionVS(float3 position : POSITION)
{
    MotionVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

float4 RenderObjectMotionBlurPS(MotionVertex v, uint s : SV_SampleIndex) : SV_Target
{
    const int3 p = int3(v.position.xy, 0);
    const float4 acc = float4(RTexture.Load(p), GTexture.Load(p), BTexture.Load(p), ATexture.Load(p)) / MOTION_FIXED_POINT;
    const float4 colour = LayerColour(p.xy, s);
    return float4((colour.rgb + acc.rgb) / (1.0 + acc.a), 1.0 + acc.a);
}

technique11 ScatterDDA { pass p0 { SetComputeShader(CompileShader(cs_5_0, ScatterDDACS())); } }
technique11 ScatterDDAFrontBack { pass p0 { SetComputeShader(CompileShader(cs_5_0, ScatterDDAFrontBackCS())); } }
technique11 ScatterStepped { pass p0 { SetComputeShader(CompileShader(cs_5_0, ScatterSteppedCS())); } }
technique11 ScatterSteppedFrontBack { pass p0 { SetComputeShader(CompileShader(cs_5_0, ScatterSteppedFrontBackCS())); } }
technique11 RenderObjectMotionBlur
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, MotionVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderObjectMotionBlurPS()));
        SetBlendState(MotionNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(MotionNoDepth, 0);
        SetRasterizerState(MotionNoCull);
    }
}
