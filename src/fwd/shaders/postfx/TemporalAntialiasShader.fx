// "Temporal Antialiasing": the current image mixed with the previous
// frame's result, reprojected through the depth buffer (or fetched along
// the motion vectors) and clipped to the colour range of the pixel's
// neighbourhood. Target 0 takes the image (its alpha the current frame's),
// target 1 the history: the colour and the pixel's distance from the eye.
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

float2 TemporalSize()
{
    float w, h;
    InputBuffer.GetDimensions(w, h);
    return float2(w, h);
}

float4 TemporalLoadClamped(Texture2D image, int2 p, float2 size)
{
    return image.Load(int3(clamp(p, int2(0, 0), int2(size) - 1), 0));
}

float3 TemporalWorldPosition(int2 pixel, float2 size)
{
    const float2 uv = (float2(pixel) + 0.5) / size;
    const float depth = HasDepth != 0 ? DepthBuffer.Load(int3(pixel, 0)).r : 0.0;
    const float4 p = mul(float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0), ViewProjectionInverse);
    return p.xyz / p.w;
}

// The four history texels round a pixel coordinate, bilinear; with
// distance weights when d is not negative.
float4 TemporalHistory(float2 coordinate, float2 size, float d)
{
    if (HasHistory == 0) return 0;
    const float2 t = coordinate - 0.5;
    const int2 i0 = int2(floor(t));
    const float2 f = t - float2(i0);
    float4 sum = 0;
    float total = 0;
    [unroll] for (int k = 0; k < 4; ++k) {
        const int2 o = int2(k & 1, k >> 1);
        const float4 texel = TemporalLoadClamped(HistoryBuffer, i0 + o, size);
        float weight = (o.x != 0 ? f.x : 1.0 - f.x) * (o.y != 0 ? f.y : 1.0 - f.y);
        if (d >= 0.0) weight *= 1.0 / (1.0 + 0.1 * abs(d - texel.w));
        sum += texel * weight;
        total += weight;
    }
    return sum / max(total, 0.0001);
}

TemporalOutput TemporalFinish(int2 pixel, float2 size, float4 c, float4 history, float3 world)
{
    float4 lo = c, hi = c;
    const int2 offsets[4] = {int2(-1, 0), int2(1, 0), int2(0, -1), int2(0, 1)};
    [unroll] for (int k = 0; k < 4; ++k) {
        const float4 n = TemporalLoadClamped(InputBuffer, pixel + offsets[k], size);
        lo = min(lo, n);
        hi = max(hi, n);
    }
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

TemporalOutput TemporalAntialiasPS(TemporalVertex i)
{
    const float2 size = TemporalSize();
    const int2 pixel = int2(i.position.xy);
    const float4 c = max(InputBuffer.Load(int3(pixel, 0)), 0.0);
    const float3 world = TemporalWorldPosition(pixel, size);
    const float4 q = mul(float4(world, 1.0), ReprojectViewProjection);
    float2 uv = saturate(q.xy / q.w * 0.5 + 0.5);
    uv.y = 1.0 - uv.y;
    uv = uv * MvSampleScale + MvSampleOffset;
    const float4 history = TemporalHistory(uv * size, size, length(world - ReprojectPrevEyePosition));
    return TemporalFinish(pixel, size, c, history, world);
}

TemporalOutput TemporalAntialiasMotionVectorsPS(TemporalVertex i)
{
    const float2 size = TemporalSize();
    const int2 pixel = int2(i.position.xy);
    const float4 c = max(InputBuffer.Load(int3(pixel, 0)), 0.0);
    const float3 world = TemporalWorldPosition(pixel, size);
    const float2 motion = MotionBuffer.Load(int3(pixel, 0)).xy;
    float2 uv = (float2(pixel) + 0.5) / size - motion * float2(0.5, -0.5);
    uv = uv * MvSampleScale + MvSampleOffset + 0.5 / size;
    const float4 history = TemporalHistory(uv * size, size, -1.0);
    return TemporalFinish(pixel, size, c, history, world);
}

#define TEMPORAL_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, TemporalVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(TemporalNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(TemporalNoDepth, 0); \
        SetRasterizerState(TemporalNoCull); }

technique11 TemporalAntialias { TEMPORAL_PASS(TemporalAntialiasPS) }
technique11 TemporalAntialiasMotionVectors { TEMPORAL_PASS(TemporalAntialiasMotionVectorsPS) }
