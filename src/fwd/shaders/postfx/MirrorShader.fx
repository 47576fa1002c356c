// "Mirror": the layer image looked up through one of three symmetric
// remaps and mixed with the input by the common post-process blend. Every
// lookup is bilinear with wrapping addresses; (u, v) runs with v downwards.
//
// - "ApplyMirror": the half of the image on the positive side of a line
//   through MirrorPosition (texture units, worked in -1..1), turned by
//   MirrorRotation, shows the other half mirrored.
// - "ApplySimpleKalaidoscope": both axes of the turned frame folded about
//   the middle of the screen (a four-way fold).
// - "ApplyKalaidoscope": the angle about MirrorPosition (texture units)
//   folded into NumMirrors segments, turned and scrolled by the clock.
#include "ImageWarpCommon.fxh"

float NumMirrors : NUMMIRRORS;
float MirrorRotation : MIRRORROTATION;
float2 MirrorPosition : MIRRORPOSITION;
float KalaidoscopeTime : KALAIDOSCOPETIME;

Texture2D InputBuffer : INPUTBUFFER;

float2 MirrorRotate(float2 p, float a)
{
    const float c = cos(a), s = sin(a);
    return float2(p.x * c - p.y * s, p.y * c + p.x * s);
}

float4 MirrorResult(float2 uv, float2 lookup)
{
    const float4 input = InputBuffer.SampleLevel(WarpLinearWrap, uv, 0);
    const float4 looked = InputBuffer.SampleLevel(WarpLinearWrap, lookup, 0);
    return PostProcessBlend(input, looked);
}

float4 ApplyMirrorPS(WarpVertex i) : SV_Target
{
    // MirrorPosition is in texture units like the other modes' (Position X
    // -1 at the left edge); the line's frame works in -1..1 screen units.
    const float2 m = 2.0 * MirrorPosition - 1.0;
    float2 q = MirrorRotate(2.0 * i.uv - 1.0 - m, MirrorRotation);
    if (q.x > 0.0) q.x = -q.x;
    return MirrorResult(i.uv, 0.5 * (MirrorRotate(q, -MirrorRotation) + m) + 0.5);
}

float4 ApplySimpleKalaidoscopePS(WarpVertex i) : SV_Target
{
    const float2 m = MirrorPosition;
    float2 q = MirrorRotate(i.uv - m, MirrorRotation) + m;
    q = abs(2.0 * q - 1.0) * 0.5 + 0.5;
    return MirrorResult(i.uv, MirrorRotate(q - m, -MirrorRotation) + m);
}

float4 ApplyKalaidoscopePS(WarpVertex i) : SV_Target
{
    static const float kPi = 3.14159265358979;
    const float2 m = MirrorPosition;
    const float t = KalaidoscopeTime;
    const float2 q = MirrorRotate(i.uv - m, MirrorRotation) + m;
    const float2 p = 2.0 * q - 1.0;
    const float r = length(p);
    const float a = atan2(p.y, p.x);
    const float w = kPi / NumMirrors;
    const float k = floor(0.5 * w * a);
    float phi = 2.0 * a - 4.0 * w * k;
    if (phi > 2.0 * w) phi = 4.0 * w - phi;
    phi += 0.1 * t;
    const float2 s = float2(r * sin(phi) - 0.2 * t, r * cos(phi) - 0.2 * t);
    const float2 d = float2(s.y - m.x, s.x - m.y);
    return MirrorResult(i.uv, MirrorRotate(d, -MirrorRotation) + m);
}

IMAGE_WARP_2D(ApplyMirror, ApplyMirrorPS)
IMAGE_WARP_2D(ApplySimpleKalaidoscope, ApplySimpleKalaidoscopePS)
IMAGE_WARP_2D(ApplyKalaidoscope, ApplyKalaidoscopePS)
