// Clone To Spline: clones spread evenly by index over a stretch of a spline
// of SplineStruct records (by knot or by arc length), each at a random angle
// around the curve at a distance, turned along the curve or towards its
// offset, scaled by the spline's scale channel. "World" is the spline
// node's world matrix. Coincident points, zero tangents and an up vector
// along the tangent leave the directions they would divide by at zero
// instead of making NaNs.
#include "CloneSourceCommon.fxh"
#include "CloneSourceRecords.h"

float4x4 World : WORLD;

StructuredBuffer<SplineStruct> SplinePoints : SPLINEPOINTBUFFER;
uint NumSplinePoints : NUMSPLINEPOINTS;
uint SplineLooping : SPLINELOOPING;
uint IsNodeTrail : ISNODETRAIL;
float SplineOffset : SPLINEOFFSET;
float SplineDuration : SPLINEDURATION;
uint SplineTimeMode : SPLINETIMEMODE;
uint RotationAxes : ROTATIONAXES;
uint StaticSplineSpread : STATICSPLINESPREAD;
float DistanceFromSurface : DISTANCEFROMSURFACE;

uint PointCount()
{
    uint n, s;
    SplinePoints.GetDimensions(n, s);
    return min(NumSplinePoints, n);
}

SplineStruct SplinePoint(uint k, uint count) { return SplinePoints[min(k, count - 1)]; }

// The point after k + step: wrapped on a loop, else held at the last.
uint SplineNeighbour(uint k, uint step, uint count)
{
    uint j = k + step;
    if (j >= count)
        j = SplineLooping != 0 ? j % count : count - 1;
    return j;
}

[numthreads(64, 1, 1)]
void GenerateCloneTransformsSplineCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint count = PointCount();
    if (i < FirstClone || i >= CloneCount || count == 0)
        return;
    uint last = count - 1;

    // The spline parameter of the clone, or none.
    float u = float(i) / float(CloneCount);
    float t;
    if (StaticSplineSpread != 0) {
        t = u;
        if (SplineLooping != 0)
            t = frac(t);
        if (t < SplineOffset || t > SplineOffset + SplineDuration)
            return;
    } else {
        t = u * SplineDuration + SplineOffset;
        if (SplineLooping != 0)
            t = frac(t);
        if (t < 0.0 || t > 1.0)
            return;
    }
    t = max(t, 0.0);

    // Segment k and the parameter f along it.
    uint k;
    float f;
    if (SplineTimeMode == 1) {
        float s = SplineLooping != 0 ? t : min(t, 1.0) * SplineLengthTime(SplinePoint(last, count));
        k = last;
        for (uint j = 0; j < last; ++j) {
            if (SplineLengthTime(SplinePoint(j + 1, count)) > s) {
                k = j;
                break;
            }
        }
        SplineStruct seg = SplinePoint(k, count);
        float span = SplineNextLengthTime(seg) - SplineLengthTime(seg);
        f = abs(span) > 1e-12 ? (s - SplineLengthTime(seg)) / span : 0.0;
    } else {
        float tk = min(t, 0.99999) * float(SplineLooping != 0 ? count : last);
        k = uint(tk);
        k = SplineLooping != 0 ? k % count : min(k, last);
        f = frac(tk);
    }
    SplineStruct seg = SplinePoint(k, count);

    // Cubic Hermite point and tangent.
    float f2 = f * f, f3 = f2 * f;
    float3 p = (2 * f3 - 3 * f2 + 1) * SplinePosition(seg) + (f3 - 2 * f2 + f) * SplineOutgoingTangent(seg) +
               (-2 * f3 + 3 * f2) * SplineNextPosition(seg) + (f3 - f2) * SplineIncomingTangent(seg);
    float3 tangent = (6 * f2 - 6 * f) * SplinePosition(seg) + (3 * f2 - 4 * f + 1) * SplineOutgoingTangent(seg) +
                     (-6 * f2 + 6 * f) * SplineNextPosition(seg) + (3 * f2 - 2 * f) * SplineIncomingTangent(seg);
    float3 d = SafeNormalise(tangent);

    // Catmull-Rom blend of the scale's x over points k - 1 .. k + 2.
    uint previous = k > 0 ? k - 1 : 0;
    float sc = (-0.5 * f3 + f2 - 0.5 * f) * SplineScale(SplinePoint(previous, count)).x +
               (1.5 * f3 - 2.5 * f2 + 1) * SplineScale(seg).x +
               (-1.5 * f3 + 2 * f2 + 0.5 * f) * SplineScale(SplinePoint(SplineNeighbour(k, 1, count), count)).x +
               (0.5 * f3 - 0.5 * f2) * SplineScale(SplinePoint(SplineNeighbour(k, 2, count), count)).x;

    float3 up0 = SplineUp(seg);
    float3 up = SafeNormalise(up0 + (SplineUp(SplinePoint(SplineNeighbour(k, 1, count), count)) - up0) * f);
    float3 side = SafeNormalise(cross(up, d));

    float a = 6.31 * NormalisedRand(i);
    float3 o = side * cos(a) + up * sin(a);
    float3 position = mul(float4(p + o * DistanceFromSurface * sc, 1.0), World).xyz;

    // Each angle times its axis switch (0 or 1).
    float3 rotation = float3(0, 0, 0);
    float3 v = RotationAffectsClones == 2 ? SafeNormalise(mul(o, (float3x3)World)) : d;
    if (RotationAffectsClones != 0 && length(v) > 0.001) {
        float pitch = asin(clamp(v.y, -1.0, 1.0));
        float heading = (abs(v.x) > 0.001 || abs(v.z) > 0.001) ? atan2(v.x, v.z) : 0.0;
        float3 bankFrom = RotationAffectsClones == 2 ? d : up;
        float bank = (abs(bankFrom.z) > 1e-6 || abs(bankFrom.y) > 1e-6) ? atan2(bankFrom.z, bankFrom.y) : 0.0;
        float3 axes = float3((RotationAxes & 1) != 0 ? 1.0 : 0.0, (RotationAxes & 2) != 0 ? 1.0 : 0.0,
                             (RotationAxes & 4) != 0 ? 1.0 : 0.0);
        rotation = float3(-pitch, heading, bank) * axes;
    }
    float scale = (ScaleAffectsClones != 0 ? sc : 1.0) * max(CloneScale, 0.0);
    AppendCloneRecord(MakeCloneRecord(position, rotation, float3(scale, scale, scale), i, float4(1, 1, 1, 1)));
}

technique11 GenerateCloneTransformsSpline { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsSplineCS())); } }
