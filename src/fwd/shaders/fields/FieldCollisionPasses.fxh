// The collision passes of both collision affectors. The including effect
// defines, for a cell's field point P:
//   float CollisionDistance2D(float3 P), CollisionDistance3D(float3 P)
//       the obstacle's signed distance (negative inside)
//   float CollisionCellSize2D(float3 P), CollisionCellSize3D(float3 P)
//       the depth of the shell just inside the surface
// Per cell, with the old velocity Vel and n the normalised central-difference
// gradient of the distance (offsets of 1.5 InvGridSize in P-space; in 2D
// taken into the velocity's grid frame):
//   d > 0        Vel unchanged
//   d < -c       the velocity zeroed (xy in 2D, xyz in 3D)
//   otherwise    (Vel - 2 s n) x CollisionVelocity where s = n . Vel < 0,
//                else Vel unchanged
// The remaining components are copied from Vel. A zero gradient gives a zero
// normal, which leaves the velocity unchanged.
#ifndef FIELD_COLLISION_PASSES_FXH
#define FIELD_COLLISION_PASSES_FXH

float3 CollisionNormal(float3 g)
{
    float m = length(g);
    return m > 1e-20 ? g / m : float3(0.0, 0.0, 0.0);
}

float4 ApplyPrimitive2DPS(FieldCellVertex v) : SV_Target
{
    uint width, height;
    VelocityTarget2D.GetDimensions(width, height);
    float4 vel = VelocityTarget2D.Load(int3(FieldCell2D(v.m_position, uint2(width, height)), 0));
    float3 P = FieldCellPoint2D(v.m_position);
    float d = CollisionDistance2D(P);
    if (d > 0.0)
        return vel;
    if (d < -CollisionCellSize2D(P))
        return float4(0.0, 0.0, vel.zw);
    float2 dx = float2(1.5 * InvGridSize.x, 0.0), dy = float2(0.0, 1.5 * InvGridSize.y);
    float2 g = float2(CollisionDistance2D(P + float3(dx, 0.0)) - CollisionDistance2D(P - float3(dx, 0.0)),
                      CollisionDistance2D(P + float3(dy, 0.0)) - CollisionDistance2D(P - float3(dy, 0.0)));
    // The normal in field space, turned into the velocity's grid frame.
    float2 n = FieldGridVelocity2D(CollisionNormal(float3(g, 0.0)).xy);
    float s = dot(n, vel.xy);
    if (s < 0.0)
        return float4((vel.xy - 2.0 * s * n) * CollisionVelocity, vel.zw);
    return vel;
}

float4 ApplyPrimitive3DPS(FieldSliceTarget v) : SV_Target
{
    uint width, height, depth;
    VelocityTarget3D.GetDimensions(width, height, depth);
    float4 vel = VelocityTarget3D.Load(int4(FieldCell3D(v.m_position, v.m_slice, uint3(width, height, depth)), 0));
    float3 P = FieldCellPoint3D(v.m_position, v.m_slice);
    float d = CollisionDistance3D(P);
    if (d > 0.0)
        return vel;
    if (d < -CollisionCellSize3D(P))
        return float4(0.0, 0.0, 0.0, vel.w);
    float3 dx = float3(1.5 * InvGridSize.x, 0.0, 0.0);
    float3 dy = float3(0.0, 1.5 * InvGridSize.y, 0.0);
    float3 dz = float3(0.0, 0.0, 1.5 * InvGridSize.z);
    float3 g = float3(CollisionDistance3D(P + dx) - CollisionDistance3D(P - dx),
                      CollisionDistance3D(P + dy) - CollisionDistance3D(P - dy),
                      CollisionDistance3D(P + dz) - CollisionDistance3D(P - dz));
    float3 n = CollisionNormal(g);
    float s = dot(n, vel.xyz);
    if (s < 0.0)
        return float4((vel.xyz - 2.0 * s * n) * CollisionVelocity, vel.w);
    return vel;
}

technique11 ApplyPrimitive2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, FieldCellVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ApplyPrimitive2DPS()));
        SetBlendState(NoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 ApplyPrimitive3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, FieldSliceVS()));
        SetGeometryShader(CompileShader(gs_5_0, FieldSliceGS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyPrimitive3DPS()));
        SetBlendState(NoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

#endif
