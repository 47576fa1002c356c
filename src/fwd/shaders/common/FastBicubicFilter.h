// Cubic B-spline filtering of textures in two and three dimensions. The
// weights of the four texels around a coordinate sum to one; the fast
// samplers fold them into two linear reads per axis (four in 2D, eight in
// 3D) and need a sampler with linear filtering.
#ifndef FAST_BICUBIC_FILTER_H
#define FAST_BICUBIC_FILTER_H

// Weights of the texels at -1, 0, +1 and +2 around the fraction f in [0, 1).
float4 BSplineWeights(float f)
{
    float f2 = f * f, f3 = f2 * f;
    float w0 = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    float w1 = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    float w2 = (1.0 + 3.0 * f + 3.0 * f2 - 3.0 * f3) / 6.0;
    float w3 = f3 / 6.0;
    return float4(w0, w1, w2, w3);
}

// The two linear-read offsets (in texels, from the texel below the
// coordinate) and the two weights of the folded pairs, per axis.
void BSplineFold(float f, out float2 offsets, out float2 weights)
{
    float4 w = BSplineWeights(f);
    weights = float2(w.x + w.y, w.z + w.w);
    offsets = float2(-1.0 + w.y / weights.x, 1.0 + w.w / weights.y);
}

float4 SampleBicubic(Texture2D<float4> source, SamplerState linearSampler, float2 uv, float2 size)
{
    float2 texel = uv * size - 0.5;
    float2 base = floor(texel);
    float2 f = texel - base;
    float2 ox, wx, oy, wy;
    BSplineFold(f.x, ox, wx);
    BSplineFold(f.y, oy, wy);
    float2 inverse = 1.0 / size;
    float2 c = base + 0.5;
    float4 s00 = source.SampleLevel(linearSampler, (c + float2(ox.x, oy.x)) * inverse, 0);
    float4 s10 = source.SampleLevel(linearSampler, (c + float2(ox.y, oy.x)) * inverse, 0);
    float4 s01 = source.SampleLevel(linearSampler, (c + float2(ox.x, oy.y)) * inverse, 0);
    float4 s11 = source.SampleLevel(linearSampler, (c + float2(ox.y, oy.y)) * inverse, 0);
    return wy.x * (wx.x * s00 + wx.y * s10) + wy.y * (wx.x * s01 + wx.y * s11);
}

float4 SampleTricubic(Texture3D<float4> source, SamplerState linearSampler, float3 uvw, float3 size)
{
    float3 texel = uvw * size - 0.5;
    float3 base = floor(texel);
    float3 f = texel - base;
    float2 ox, wx, oy, wy, oz, wz;
    BSplineFold(f.x, ox, wx);
    BSplineFold(f.y, oy, wy);
    BSplineFold(f.z, oz, wz);
    float3 inverse = 1.0 / size;
    float3 c = base + 0.5;
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int k = 0; k < 2; ++k)
        [unroll] for (int j = 0; j < 2; ++j)
            [unroll] for (int i = 0; i < 2; ++i) {
                float3 at = c + float3(ox[i], oy[j], oz[k]);
                sum += wx[i] * wy[j] * wz[k] * source.SampleLevel(linearSampler, at * inverse, 0);
            }
    return sum;
}

// The B-spline filtered value of a 2D texture that repeats (uv wraps), at
// the texture's own size; reads through its own linear wrapping sampler.
SamplerState BicubicLinearWrapSampler
{
    Filter = Min_Mag_Mip_Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

float4 SampleBicubic2D(Texture2D<float4> tex, float2 uv)
{
    uint width, height;
    tex.GetDimensions(width, height);
    return SampleBicubic(tex, BicubicLinearWrapSampler, uv, float2(max(width, 1u), max(height, 1u)));
}

#endif
