// The primitive collision affector: an analytic obstacle placed by the
// affector's transform. q = P in the shape's space (WorldInverse), r =
// |q.xy|, R0 = Radius0, R1 = Radius1, the sign flipped by InvertShape:
//   0 Circle  2D max(+-(r - R0), |q.z| - 0.1)   3D +-max(r - R0, |q.z| - 0.1)
//   1 Sphere  3D +-(|q| - R0)
//   2 Ring    +-max(r - R0, R1 - r, |q.z| - 0.1)
//   3 Torus   3D +-(|(r - R0, q.z)| - R1)
//   4 Box     +-(min(max component of b, 0) + |max(b, 0)|), b = |q| - R0
//             (xy in 2D, xyz in 3D)
//   5 Plane   3D +-(|q.z| - R0)
// The 2D pass receives Sphere, Torus and Plane already remapped to Circle,
// Ring and Box. The shell is one diagonal cell step deep in the shape's space.
#include "FieldCollisionCommon.fxh"

float3 ShapePoint(float3 P) { return mul(float4(P, 1.0), WorldInverse).xyz; }
float ShapeSign() { return InvertShape != 0 ? -1.0 : 1.0; }

float CollisionDistance2D(float3 P)
{
    float3 q = ShapePoint(P);
    float r = length(q.xy);
    float flip = ShapeSign();
    if (ShapeType == 0)
        return max(flip * (r - Radius0), abs(q.z) - 0.1);
    if (ShapeType == 2)
        return flip * max(max(r - Radius0, Radius1 - r), abs(q.z) - 0.1);
    if (ShapeType == 4) {
        float2 b = abs(q.xy) - Radius0;
        return flip * (min(max(b.x, b.y), 0.0) + length(max(b, 0.0)));
    }
    return 0.0;
}

float CollisionDistance3D(float3 P)
{
    float3 q = ShapePoint(P);
    float r = length(q.xy);
    float flip = ShapeSign();
    if (ShapeType == 0)
        return flip * max(r - Radius0, abs(q.z) - 0.1);
    if (ShapeType == 1)
        return flip * (length(q) - Radius0);
    if (ShapeType == 2)
        return flip * max(max(r - Radius0, Radius1 - r), abs(q.z) - 0.1);
    if (ShapeType == 3)
        return flip * (length(float2(r - Radius0, q.z)) - Radius1);
    if (ShapeType == 4) {
        float3 b = abs(q) - Radius0;
        return flip * (min(max(max(b.x, b.y), b.z), 0.0) + length(max(b, 0.0)));
    }
    if (ShapeType == 5)
        return flip * (abs(q.z) - Radius0);
    return 0.0;
}

float CollisionCellSize2D(float3 P)
{
    return length(ShapePoint(P + float3(2.0 * InvGridSize.x, 2.0 * InvGridSize.y, 0.0)) - ShapePoint(P));
}

float CollisionCellSize3D(float3 P)
{
    float3 step = float3(2.0 * InvGridSize.x, -2.0 * InvGridSize.y, 2.0 * InvGridSize.z);
    return length(ShapePoint(P + step) - ShapePoint(P));
}

#include "FieldCollisionPasses.fxh"
