// "Curl Noise Warp": each pixel moves along the curl of a three-channel
// gradient noise whose gradients are rows of the flow-noise texture
// (column k feeds channel k); the source wraps at the edges.
#include "ImageWarpCommon.fxh"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float NoiseScale : NOISESCALE;
Texture2D<float4> FlowNoiseTexture : FLOWNOISETEXTURE;

// Channel k of the noise at x: the trilinear blend (quintic fade) of the
// eight corner values dot(g, f - c), corner c's gradient g being texel k of
// row (i.x + i.y + i.z + 1 + c.x + c.y + c.z) mod 256.
float CurlWarpNoise(float3 x, int k)
{
    float3 s = x * NoiseScale;
    float3 i = floor(s);
    float3 f = s - i;
    float3 w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    int base = int(i.x + i.y + i.z) + 1;
    float corners[8];
    [unroll] for (int c = 0; c < 8; ++c) {
        float3 corner = float3(c & 1, (c >> 1) & 1, (c >> 2) & 1);
        int row = (base + (c & 1) + ((c >> 1) & 1) + ((c >> 2) & 1)) & 255;
        corners[c] = dot(FlowNoiseTexture.Load(int3(k, row, 0)).xyz, f - corner);
    }
    return lerp(lerp(lerp(corners[0], corners[1], w.x), lerp(corners[2], corners[3], w.x), w.y),
                lerp(lerp(corners[4], corners[5], w.x), lerp(corners[6], corners[7], w.x), w.y), w.z);
}

float4 CurlNoiseWarpPS(WarpVertex v) : SV_Target
{
    const float2 here = WarpPixelUV(v);
    float m = WarpMask(here);
    float3 P = mul(float4(here, 0.5, 1.0), WorldInverse).xyz;
    const float e = 0.0001;
    float3 ex = float3(e, 0, 0), ey = float3(0, e, 0), ez = float3(0, 0, e);
    float cx = (CurlWarpNoise(P + ey, 2) - CurlWarpNoise(P - ey, 2)) - (CurlWarpNoise(P + ez, 1) - CurlWarpNoise(P - ez, 1));
    float cy = (CurlWarpNoise(P + ez, 0) - CurlWarpNoise(P - ez, 0)) - (CurlWarpNoise(P + ex, 2) - CurlWarpNoise(P - ex, 2));
    float2 d = float2(cx, cy) * 5000.0 * m * DisplacementAmount;
    return PostProcessBlend(WarpSource(WarpLinearClamp, here), WarpSource(WarpLinearWrap, here + d));
}

IMAGE_WARP_2D(ApplyDisplacement2D, CurlNoiseWarpPS)
