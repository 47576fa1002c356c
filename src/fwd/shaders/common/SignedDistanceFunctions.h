// Signed distances from a point p to shapes centred at the origin:
// negative inside, positive outside.
#ifndef SIGNED_DISTANCE_FUNCTIONS_H
#define SIGNED_DISTANCE_FUNCTIONS_H

float SdBox(float3 p, float3 halfSize)
{
    float3 q = abs(p) - halfSize;
    return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}

float SdSphere(float3 p, float radius) { return length(p) - radius; }

// A torus in the xz plane: (ring radius, tube radius).
float SdTorus(float3 p, float2 radii)
{
    float2 q = float2(length(p.xz) - radii.x, p.y);
    return length(q) - radii.y;
}

// A capped cylinder along y: (radius, half height).
float SdCylinder(float3 p, float2 size)
{
    float2 d = abs(float2(length(p.xz), p.y)) - size;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

// A capped cone along y with its tip at the origin: (sin, cos) of the half
// angle and its height.
float SdCone(float3 p, float2 sinCos, float height)
{
    float2 q = height * float2(sinCos.x / sinCos.y, -1.0);
    float2 w = float2(length(p.xz), p.y);
    float2 a = w - q * saturate(dot(w, q) / dot(q, q));
    float2 b = w - q * float2(saturate(w.x / q.x), 1.0);
    float k = sign(q.y);
    float d = min(dot(a, a), dot(b, b));
    float s = max(k * (w.x * q.y - w.y * q.x), k * (w.y - q.y));
    return sqrt(d) * sign(s);
}

// The plane through the origin with unit normal n, shifted by offset.
float SdPlane(float3 p, float3 n, float offset) { return dot(p, n) + offset; }

// A hexagonal prism along z: (inner radius, half length).
float SdHexPrism(float3 p, float2 size)
{
    const float3 k = float3(-0.8660254, 0.5, 0.57735);
    p = abs(p);
    p.xy -= 2.0 * min(dot(k.xy, p.xy), 0.0) * k.xy;
    float2 d = float2(length(p.xy - float2(clamp(p.x, -k.z * size.x, k.z * size.x), size.x)) * sign(p.y - size.x),
                      p.z - size.y);
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

// A triangular prism along z: (size, half length).
float SdTriPrism(float3 p, float2 size)
{
    float3 q = abs(p);
    return max(q.z - size.y, max(q.x * 0.866025 + p.y * 0.5, -p.y) - size.x * 0.5);
}

#endif
