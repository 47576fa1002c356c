// Ray tests against planes, boxes, spheres and triangles, closest points
// and distances to triangles and line segments. A ray is an origin and a
// direction; the tests answer the ray parameter t of the nearest hit in
// front of the origin (t >= 0), or a negative value for a miss.
#ifndef RAYTRACE_PRIMITIVES_SHADER_H
#define RAYTRACE_PRIMITIVES_SHADER_H

#define RAY_MISS -1.0

// The plane is dot(n, p) + d = 0; a ray parallel to it misses.
float RayPlane(float3 origin, float3 direction, float3 n, float d)
{
    float denominator = dot(n, direction);
    if (abs(denominator) < 1e-8) return RAY_MISS;
    float t = -(dot(n, origin) + d) / denominator;
    return t >= 0.0 ? t : RAY_MISS;
}

// Slab test against an axis-aligned box; a ray starting inside hits the
// far side. Returns the entry and exit parameters in near/far.
bool RayBoxInterval(float3 origin, float3 direction, float3 boxMin, float3 boxMax, out float tNear, out float tFar)
{
    // Zero components give infinities, which the min/max below order.
    float3 inverse = 1.0 / direction;
    float3 t0 = (boxMin - origin) * inverse;
    float3 t1 = (boxMax - origin) * inverse;
    float3 low = min(t0, t1), high = max(t0, t1);
    tNear = max(max(low.x, low.y), low.z);
    tFar = min(min(high.x, high.y), high.z);
    return tFar >= max(tNear, 0.0);
}

float RayBox(float3 origin, float3 direction, float3 boxMin, float3 boxMax)
{
    float tNear, tFar;
    if (!RayBoxInterval(origin, direction, boxMin, boxMax, tNear, tFar)) return RAY_MISS;
    return tNear >= 0.0 ? tNear : tFar;
}

float RaySphere(float3 origin, float3 direction, float3 centre, float radius)
{
    float3 oc = origin - centre;
    float a = dot(direction, direction);
    if (a <= 0.0) return RAY_MISS;
    float b = dot(oc, direction);
    float c = dot(oc, oc) - radius * radius;
    float discriminant = b * b - a * c;
    if (discriminant < 0.0) return RAY_MISS;
    float root = sqrt(discriminant);
    float t = (-b - root) / a;
    if (t < 0.0) t = (-b + root) / a;
    return t >= 0.0 ? t : RAY_MISS;
}

// Möller-Trumbore; both faces hit. barycentric receives (u, v) of the hit
// (the weights of b and c).
float RayTriangle(float3 origin, float3 direction, float3 a, float3 b, float3 c, out float2 barycentric)
{
    barycentric = float2(0, 0);
    float3 e1 = b - a, e2 = c - a;
    float3 p = cross(direction, e2);
    float determinant = dot(e1, p);
    if (abs(determinant) < 1e-10) return RAY_MISS;
    float inverse = 1.0 / determinant;
    float3 s = origin - a;
    float u = dot(s, p) * inverse;
    if (u < 0.0 || u > 1.0) return RAY_MISS;
    float3 q = cross(s, e1);
    float v = dot(direction, q) * inverse;
    if (v < 0.0 || u + v > 1.0) return RAY_MISS;
    float t = dot(e2, q) * inverse;
    if (t < 0.0) return RAY_MISS;
    barycentric = float2(u, v);
    return t;
}

// The point of the segment a-b nearest to p.
float3 ClosestPointOnSegment(float3 p, float3 a, float3 b)
{
    float3 ab = b - a;
    float lengthSquared = dot(ab, ab);
    float t = lengthSquared > 0.0 ? saturate(dot(p - a, ab) / lengthSquared) : 0.0;
    return a + t * ab;
}

float DistanceToSegment(float3 p, float3 a, float3 b) { return length(p - ClosestPointOnSegment(p, a, b)); }

// The point of the triangle nearest to p, by the triangle's Voronoi regions.
float3 ClosestPointOnTriangle(float3 p, float3 a, float3 b, float3 c)
{
    float3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) return a;
    float3 bp = p - b;
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return a + ab * (d1 / (d1 - d3));
    float3 cp = p - c;
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denominator = 1.0 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

float DistanceToTriangle(float3 p, float3 a, float3 b, float3 c)
{
    return length(p - ClosestPointOnTriangle(p, a, b, c));
}

#endif
