// Spline deformation: bends the points of a mesh along a Hermite spline. A
// point's z (shifted and scaled) is its parameter along the spline; its x
// and y become offsets across the spline in the spline's moving frame,
// scaled by the spline points' scale and turned by their bank.
//
// Spline points are 40 floats each (160 bytes), read as plain float arrays
// so that the layout is the same for every compiler:
//   0 position, 3 scale, 6 rotation (pitch, heading, bank), 9 up,
//   12 outgoing and 15 incoming position tangent, 18 outgoing and
//   21 incoming scale tangent, 24 outgoing and 27 incoming rotation
//   tangent, 30 outgoing and 33 incoming up tangent, 36 parameter.

struct SplinePointElement { float v[40]; };
StructuredBuffer<SplinePointElement> SplinePointBuffer : SPLINEPOINTBUFFER;
struct SplineOutputElement { float4 v; };
RWStructuredBuffer<SplineOutputElement> RWVertexBuffer : RWVERTEXBUFFER;

uint PointCount : POINTCOUNT;
uint NumSplinePoints : NUMSPLINEPOINTS;
float ShiftOffset : SHIFTOFFSET;
float ShiftScale : SHIFTSCALE;
float3 PositionOffset : POSITIONOFFSET;

uint SplinePointTotal()
{
    uint n, s;
    SplinePointBuffer.GetDimensions(n, s);
    return min(n, NumSplinePoints);
}

float SplineValue(uint index, uint field) { return SplinePointBuffer[index].v[field]; }

float3 SplineVector(uint index, uint field)
{
    return float3(SplineValue(index, field), SplineValue(index, field + 1), SplineValue(index, field + 2));
}

// The curve's handle at a point: along the point's z axis, as long as its
// scale z.
float3 PointHandle(uint index)
{
    float3 rotation = SplineVector(index, 6);
    float pitch = rotation.x, heading = rotation.y;
    return SplineValue(index, 5) * float3(cos(pitch) * sin(heading), -sin(pitch), cos(pitch) * cos(heading));
}

float3 SafeNormalize(float3 v, float3 fallback)
{
    float l = length(v);
    return l > 0.0000001 ? v / l : fallback;
}

[numthreads(64, 1, 1)]
void ApplySplineDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint j = id.x;
    uint outputs, stride;
    RWVertexBuffer.GetDimensions(outputs, stride);
    uint n = SplinePointTotal();
    if (j >= PointCount || j >= outputs || n == 0)
        return;
    float3 p = RWVertexBuffer[j].v.xyz + PositionOffset;
    float s = p.z * ShiftScale + ShiftOffset;

    uint k = 0;
    while (k + 1 < n && s >= SplineValue(k + 1, 36))
        ++k;
    uint k1 = min(k + 1, n - 1);
    float span = SplineValue(k1, 36) - SplineValue(k, 36);
    // At or past the last point (and on a one-point spline) the point sits
    // on the last point's cross-section.
    float u = (k1 != k && span != 0.0) ? (s - SplineValue(k, 36)) / span : 0.0;

    float u2 = u * u, u3 = u2 * u;
    float h00 = 2.0 * u3 - 3.0 * u2 + 1.0, h01 = -2.0 * u3 + 3.0 * u2;
    float h10 = u3 - 2.0 * u2 + u, h11 = u3 - u2;
    float d00 = 6.0 * u2 - 6.0 * u, d01 = 6.0 * u - 6.0 * u2;
    float d10 = 3.0 * u2 - 4.0 * u + 1.0, d11 = 3.0 * u2 - 2.0 * u;

    float3 pos0 = SplineVector(k, 0), pos1 = SplineVector(k1, 0);
    float3 handle0 = PointHandle(k), handle1 = PointHandle(k1);
    float3 curve = h00 * pos0 + h01 * pos1 + h10 * handle0 + h11 * handle1;
    float3 direction = SafeNormalize(d00 * pos0 + d01 * pos1 + d10 * handle0 + d11 * handle1, float3(0, 0, 1));

    float3 scale = h00 * SplineVector(k, 3) + h01 * SplineVector(k1, 3) + h10 * SplineVector(k, 18) +
                   h11 * SplineVector(k, 21);
    float2 sigma = s < 0.0 ? float2(0, 0) : scale.xy;

    float bank = h00 * SplineValue(k, 8) + h01 * SplineValue(k1, 8) + h10 * SplineValue(k, 26) +
                 h11 * SplineValue(k, 29);
    float3 up = SafeNormalize(h00 * SplineVector(k, 9) + h01 * SplineVector(k1, 9) + h10 * SplineVector(k, 30) +
                              h11 * SplineVector(k, 33), float3(0, 1, 0));
    float c = cos(bank), sn = sin(bank);
    float3 banked = SafeNormalize(up * c + cross(direction, up) * sn + direction * dot(direction, up) * (1.0 - c), up);
    float3 side = SafeNormalize(cross(direction, banked), float3(1, 0, 0));

    RWVertexBuffer[j].v = float4(curve - p.x * sigma.x * side + p.y * sigma.y * banked, 1.0);
}

technique11 ApplySplineDeformer { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplySplineDeformerCS())); } }
