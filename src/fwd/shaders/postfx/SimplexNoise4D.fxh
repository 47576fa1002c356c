// Four-dimensional simplex noise without lookup textures (Gustavson and
// McEwan's formulation): lattice hashes by the permutation polynomial
// (34 x + 1) x mod 289, gradients from the 7-per-axis rule, each corner
// contributing (0.6 - |x|^2)^4 dot(g, x). SimplexSum4D is that sum without
// the customary final factor 49.
#ifndef SIMPLEX_NOISE_4D_FXH
#define SIMPLEX_NOISE_4D_FXH

float4 Simplex4Mod289(float4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
float Simplex4Mod289(float x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
float4 Simplex4Permute(float4 x) { return Simplex4Mod289(((x * 34.0) + 1.0) * x); }
float Simplex4Permute(float x) { return Simplex4Mod289(((x * 34.0) + 1.0) * x); }
float4 Simplex4InvSqrt(float4 r) { return 1.79284291400159 - 0.85373472095314 * r; }
float Simplex4InvSqrt(float r) { return 1.79284291400159 - 0.85373472095314 * r; }

float4 Simplex4Gradient(float j, float4 ip)
{
    float4 p;
    p.xyz = floor(frac(float3(j, j, j) * ip.xyz) * 7.0) * ip.z - 1.0;
    p.w = 1.5 - dot(abs(p.xyz), float3(1.0, 1.0, 1.0));
    float4 s = float4(p.x < 0.0 ? 1.0 : 0.0, p.y < 0.0 ? 1.0 : 0.0, p.z < 0.0 ? 1.0 : 0.0, p.w < 0.0 ? 1.0 : 0.0);
    p.xyz = p.xyz + (s.xyz * 2.0 - 1.0) * s.www;
    return p;
}

float SimplexSum4D(float4 v)
{
    // (5 - sqrt 5) / 20 and its multiples; (sqrt 5 - 1) / 4 skews.
    const float4 C = float4(0.138196601125011, 0.276393202250021, 0.414589803375032, -0.447213595499958);
    const float F4 = 0.309016994374947451;
    float4 i = floor(v + dot(v, float4(F4, F4, F4, F4)));
    float4 x0 = v - i + dot(i, C.xxxx);

    // The simplex's corners by ranking the components of x0.
    float4 i0;
    float3 isX = step(x0.yzw, x0.xxx);
    float3 isYZ = step(x0.zww, x0.yyz);
    i0.x = isX.x + isX.y + isX.z;
    i0.yzw = 1.0 - isX;
    i0.y += isYZ.x + isYZ.y;
    i0.zw += 1.0 - isYZ.xy;
    i0.z += isYZ.z;
    i0.w += 1.0 - isYZ.z;
    float4 i3 = clamp(i0, 0.0, 1.0);
    float4 i2 = clamp(i0 - 1.0, 0.0, 1.0);
    float4 i1 = clamp(i0 - 2.0, 0.0, 1.0);

    float4 x1 = x0 - i1 + C.xxxx;
    float4 x2 = x0 - i2 + C.yyyy;
    float4 x3 = x0 - i3 + C.zzzz;
    float4 x4 = x0 + C.wwww;

    i = Simplex4Mod289(i);
    float j0 = Simplex4Permute(Simplex4Permute(Simplex4Permute(Simplex4Permute(i.w) + i.z) + i.y) + i.x);
    float4 j1 = Simplex4Permute(
            Simplex4Permute(Simplex4Permute(Simplex4Permute(i.w + float4(i1.w, i2.w, i3.w, 1.0)) + i.z +
                                            float4(i1.z, i2.z, i3.z, 1.0)) +
                            i.y + float4(i1.y, i2.y, i3.y, 1.0)) +
            i.x + float4(i1.x, i2.x, i3.x, 1.0));

    float4 ip = float4(1.0 / 294.0, 1.0 / 49.0, 1.0 / 7.0, 0.0);
    float4 p0 = Simplex4Gradient(j0, ip);
    float4 p1 = Simplex4Gradient(j1.x, ip);
    float4 p2 = Simplex4Gradient(j1.y, ip);
    float4 p3 = Simplex4Gradient(j1.z, ip);
    float4 p4 = Simplex4Gradient(j1.w, ip);
    float4 norm = Simplex4InvSqrt(float4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
    p0 *= norm.x;
    p1 *= norm.y;
    p2 *= norm.z;
    p3 *= norm.w;
    p4 *= Simplex4InvSqrt(dot(p4, p4));

    float3 m0 = max(0.6 - float3(dot(x0, x0), dot(x1, x1), dot(x2, x2)), 0.0);
    float2 m1 = max(0.6 - float2(dot(x3, x3), dot(x4, x4)), 0.0);
    m0 = m0 * m0;
    m1 = m1 * m1;
    return dot(m0 * m0, float3(dot(p0, x0), dot(p1, x1), dot(p2, x2))) +
           dot(m1 * m1, float2(dot(p3, x3), dot(p4, x4)));
}

#endif
