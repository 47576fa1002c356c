// "Temporal Antialiasing": the current image mixed with the previous
// frame's result, reprojected through the depth buffer (or fetched along
// the motion vectors) and clipped to the colour range of the pixel's
// neighbourhood. Target 0 takes the image (its alpha the current frame's),
// target 1 the history: the colour and the pixel's distance from the eye.
// Multisampled layers use the "...MS" forms, which run per sample and read
// the history's sample 0. With several views the layer holds the views side
// by side (MvSampleScale, MvSampleOffset place the view drawn).
float TemporalAASoftness : TEMPORALAASOFTNESS;
float2 MvSampleScale : MVSAMPLESCALE;
float2 MvSampleOffset : MVSAMPLEOFFSET;
int MvIndex : MVINDEX;
float4x4 ReprojectViewProjection : REPROJECTVIEWPROJECTION;
float4x4 ViewProjectionInverse : TAAVIEWPROJECTIONINVERSE;
float3 ReprojectPrevEyePosition : REPROJECTPREVEYEPOSITION;
float3 EyePosition : TAAEYEPOSITION;
// Set while a history and a depth buffer are bound.
int HasHistory : HASHISTORY;
int HasDepth : HASDEPTH;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D HistoryBuffer : HISTORYBUFFER;
Texture2D DepthBuffer : TAADEPTHBUFFER;
Texture2D MotionBuffer : TAAMOTIONBUFFER;
Texture2DMS<float4> InputBufferMS : INPUTBUFFERMS;
Texture2DMS<float4> HistoryBufferMS : HISTORYBUFFERMS;
Texture2DMS<float> DepthBufferMS : TAADEPTHBUFFERMS;
Texture2DMS<float4> MotionBufferMS : TAAMOTIONBUFFERMS;

DepthStencilState TemporalNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState TemporalNoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; };
RasterizerState TemporalNoCull { CullMode = NONE; };

struct TemporalVertex {
    float4 position : SV_Position;
};

struct TemporalOutput {
    float4 colour : SV_Target0;
    float4 history : SV_Target1;
};

TemporalVertex TemporalVS(float3 position : POSITION)
{
    TemporalVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

// The layer's size.
float2 TemporalSize()
{
    float w, h;
    InputBuffer.GetDimensions(w, h);
    return float2(w, h);
}

float2 TemporalSizeMS()
{
    float w, h, samples;
    InputBufferMS.GetDimensions(w, h, samples);
    return float2(w, h);
}

int2 TemporalClamp(int2 p, float2 size) { return clamp(p, int2(0, 0), int2(size) - 1); }

// The texture coordinate of a layer position within the view drawn.
float2 TemporalViewUV(float2 position, float2 size)
{
    return (position / size - MvSampleOffset) / MvSampleScale;
}

float3 TemporalWorldPosition(float2 viewUV, float depth)
{
    const float4 p = mul(float4(viewUV.x * 2.0 - 1.0, 1.0 - viewUV.y * 2.0, depth, 1.0), ViewProjectionInverse);
    return p.xyz / p.w;
}

// The history coordinate (in layer pixels) of a world position seen
// through the previous frame's camera of the view.
float2 TemporalReprojected(float3 world, float2 size)
{
    const float4 q = mul(float4(world, 1.0), ReprojectViewProjection);
    float2 uv = saturate(q.xy / q.w * 0.5 + 0.5);
    uv.y = 1.0 - uv.y;
    return (uv * MvSampleScale + MvSampleOffset) * size;
}

// Bilinear weights of the four history texels round a pixel coordinate
// (the first texel at floor(coordinate - 0.5)).
float TemporalTapWeight(float2 f, int k)
{
    return ((k & 1) != 0 ? f.x : 1.0 - f.x) * ((k >> 1) != 0 ? f.y : 1.0 - f.y);
}

// The four texels blended; with distance weights when d is not negative.
float4 TemporalBlendHistory(float2 f, float4 t0, float4 t1, float4 t2, float4 t3, float d)
{
    if (HasHistory == 0) return 0;
    const float4 texels[4] = {t0, t1, t2, t3};
    float4 sum = 0;
    float total = 0;
    [unroll] for (int k = 0; k < 4; ++k) {
        float weight = TemporalTapWeight(f, k);
        if (d >= 0.0) weight *= 1.0 / (1.0 + 0.1 * abs(d - texels[k].w));
        sum += texels[k] * weight;
        total += weight;
    }
    return sum / max(total, 0.0001);
}

TemporalOutput TemporalFinish(float4 c, float4 n0, float4 n1, float4 n2, float4 n3, float4 history, float3 world)
{
    const float4 lo = min(min(min(c, n0), min(n1, n2)), n3);
    float4 hi = max(max(max(c, n0), max(n1, n2)), n3);
    hi += 0.01;
    float4 m = (lo + hi) * 0.5;
    m.a = c.a;
    const float4 e = (hi - lo) * 0.5;
    // A history texel was written where its distance is above zero.
    const bool valid = history.a > 0.0001;
    const float4 v = history - m;
    const float3 ratio = abs(v.rgb / e.rgb);
    const float t = max(ratio.x, max(ratio.y, ratio.z));
    if (t > 1.0) history = m + v / t;
    const float a = valid ? TemporalAASoftness : 0.0;
    float4 result = max(c + a * (history - c), 0.0);
    // The history's fourth channel is a distance, not an alpha.
    result.a = c.a;
    TemporalOutput o;
    o.colour = result;
    o.history = float4(result.rgb, length(world - EyePosition));
    return o;
}

// The pixel shaders of one sampling. INPUT(p), HISTORY(p), DEPTH(p) and
// MOTION(p) load at an integer layer position; SIZE() is the layer's size.
#define TEMPORAL_SHADERS(NAME, ARGS, ENTRY_ARGS, SIZE, INPUT, HISTORY, DEPTH, MOTION) \
    float3 NAME##World(int2 pixel, float2 size ARGS) \
    { \
        const float depth = HasDepth != 0 ? DEPTH(pixel) : 0.0; \
        return TemporalWorldPosition(TemporalViewUV(float2(pixel) + 0.5, size), depth); \
    } \
    float4 NAME##History(float2 coordinate, float2 size, float d) \
    { \
        const float2 t = coordinate - 0.5; \
        const int2 i0 = int2(floor(t)); \
        return TemporalBlendHistory(t - float2(i0), HISTORY(TemporalClamp(i0, size)), \
                                    HISTORY(TemporalClamp(i0 + int2(1, 0), size)), \
                                    HISTORY(TemporalClamp(i0 + int2(0, 1), size)), \
                                    HISTORY(TemporalClamp(i0 + int2(1, 1), size)), d); \
    } \
    TemporalOutput NAME##Finish(int2 pixel, float2 size, float4 c, float4 history, float3 world ARGS) \
    { \
        return TemporalFinish(c, INPUT(TemporalClamp(pixel + int2(-1, 0), size)), \
                              INPUT(TemporalClamp(pixel + int2(1, 0), size)), \
                              INPUT(TemporalClamp(pixel + int2(0, -1), size)), \
                              INPUT(TemporalClamp(pixel + int2(0, 1), size)), history, world); \
    } \
    TemporalOutput NAME##PS(TemporalVertex i ENTRY_ARGS) \
    { \
        const float2 size = SIZE(); \
        const int2 pixel = int2(i.position.xy); \
        const float4 c = max(INPUT(pixel), 0.0); \
        const float3 world = NAME##World(pixel, size TEMPORAL_PASS_SAMPLE); \
        const float4 history = \
                NAME##History(TemporalReprojected(world, size), size, length(world - ReprojectPrevEyePosition)); \
        return NAME##Finish(pixel, size, c, history, world TEMPORAL_PASS_SAMPLE); \
    } \
    TemporalOutput NAME##MotionVectorsPS(TemporalVertex i ENTRY_ARGS) \
    { \
        const float2 size = SIZE(); \
        const int2 pixel = int2(i.position.xy); \
        const float4 c = max(INPUT(pixel), 0.0); \
        const float3 world = NAME##World(pixel, size TEMPORAL_PASS_SAMPLE); \
        /* The pixel's centre (half a texel in) moved back along its motion. */ \
        const float2 uv = TemporalViewUV(float2(pixel) + 0.5, size) - MOTION(pixel) * float2(0.5, -0.5); \
        const float2 atlas = uv * MvSampleScale + MvSampleOffset; \
        return NAME##Finish(pixel, size, c, NAME##History(atlas * size, size, -1.0), world TEMPORAL_PASS_SAMPLE); \
    }

#define TEMPORAL_NO_ARGS
#define TEMPORAL_SAMPLE_ARGS , uint s
#define TEMPORAL_SAMPLE_ENTRY_ARGS , uint s : SV_SampleIndex

#define TEMPORAL_INPUT(p) InputBuffer.Load(int3(p, 0))
#define TEMPORAL_HISTORY(p) HistoryBuffer.Load(int3(p, 0))
#define TEMPORAL_DEPTH(p) DepthBuffer.Load(int3(p, 0)).r
#define TEMPORAL_MOTION(p) MotionBuffer.Load(int3(p, 0)).xy
#define TEMPORAL_PASS_SAMPLE
TEMPORAL_SHADERS(TemporalAntialias, TEMPORAL_NO_ARGS, TEMPORAL_NO_ARGS, TemporalSize, TEMPORAL_INPUT, TEMPORAL_HISTORY, TEMPORAL_DEPTH,
                 TEMPORAL_MOTION)
#undef TEMPORAL_PASS_SAMPLE

#define TEMPORAL_INPUT_MS(p) InputBufferMS.Load(p, s)
#define TEMPORAL_HISTORY_MS(p) HistoryBufferMS.Load(p, 0)
#define TEMPORAL_DEPTH_MS(p) DepthBufferMS.Load(p, s).r
#define TEMPORAL_MOTION_MS(p) MotionBufferMS.Load(p, s).xy
#define TEMPORAL_PASS_SAMPLE , s
TEMPORAL_SHADERS(TemporalAntialiasSamples, TEMPORAL_SAMPLE_ARGS, TEMPORAL_SAMPLE_ENTRY_ARGS, TemporalSizeMS, TEMPORAL_INPUT_MS,
                 TEMPORAL_HISTORY_MS, TEMPORAL_DEPTH_MS, TEMPORAL_MOTION_MS)
#undef TEMPORAL_PASS_SAMPLE

#define TEMPORAL_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, TemporalVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(TemporalNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(TemporalNoDepth, 0); \
        SetRasterizerState(TemporalNoCull); }

technique11 TemporalAntialias { TEMPORAL_PASS(TemporalAntialiasPS) }
technique11 TemporalAntialiasMotionVectors { TEMPORAL_PASS(TemporalAntialiasMotionVectorsPS) }
technique11 TemporalAntialiasMS { TEMPORAL_PASS(TemporalAntialiasSamplesPS) }
technique11 TemporalAntialiasMotionVectorsMS { TEMPORAL_PASS(TemporalAntialiasSamplesMotionVectorsPS) }
