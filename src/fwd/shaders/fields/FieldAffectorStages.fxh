// The stages that the field affector passes share. A 2D pass draws the
// shared quad over the whole velocity target; a 3D pass draws it once per
// slice (instance k goes to render-target slice k through the geometry
// stage). Each pixel stands for one cell:
//   2D cell (i, j), row j from the top:  u = (i + 0.5) / W, v = (j + 0.5) / H
//   3D cell (i, j, k):                   the same u, v and w = k / D
// and its point in field space is P = (2u - 1, 1 - 2v, 0) in 2D (the top row
// at +1) and (2u - 1, 2v - 1, 2w - 1) in 3D (row 0 at -1), where the
// emitters draw the same cell and the renderer shows it. A 2D velocity
// target holds velocities in grid steps with y along the rows (downwards),
// as the solver advects: a field-space velocity goes in with its y negated
// (FieldGridVelocity2D, its own inverse). The cell comes from the pixel's own
// position (its centre is exact, where interpolated coordinates carry the
// rasterizer's sub-pixel offsets), scaled by InvGridSize, which the passes
// set in 2D as well: (1/W, 1/H, 1). Row vectors: a point p maps to mul(p, M).
#ifndef FIELD_AFFECTOR_STAGES_FXH
#define FIELD_AFFECTOR_STAGES_FXH

// (1/W, 1/H, 1/D) of the grid a 3D pass draws into.
float3 InvGridSize : INVGRIDSIZE;

struct FieldCellVertex {
    float4 m_position : SV_Position;
};

struct FieldSliceVertex {
    float4 m_position : SV_Position;
    uint m_slice : TEXCOORD0;
};

struct FieldSliceTarget {
    float4 m_position : SV_Position;
    nointerpolation uint m_slice : TEXCOORD0;
    uint m_layer : SV_RenderTargetArrayIndex;
};

// The quad's corners are at clip (+-1, +-1) and cover the whole target.
FieldCellVertex FieldCellVS(float3 position : POSITION)
{
    FieldCellVertex o;
    o.m_position = float4(position.xy, 0.0, 1.0);
    return o;
}

FieldSliceVertex FieldSliceVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    FieldSliceVertex o;
    o.m_position = float4(position.xy, 0.0, 1.0);
    o.m_slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void FieldSliceGS(triangle FieldSliceVertex input[3], inout TriangleStream<FieldSliceTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        FieldSliceTarget o;
        o.m_position = input[k].m_position;
        o.m_slice = input[k].m_slice;
        o.m_layer = input[k].m_slice;
        output.Append(o);
    }
}

// (u, v, w) of the cell a pixel draws; w from the slice (0 in 2D).
float3 FieldCellCoordinates(float4 position, uint slice)
{
    return float3((floor(position.xy) + 0.5) * InvGridSize.xy, float(slice) * InvGridSize.z);
}

float3 FieldCellPoint2D(float4 position)
{
    float2 uv = FieldCellCoordinates(position, 0u).xy;
    return float3(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, 0.0);
}

// A 2D field-space vector in the velocity target's grid frame, and back.
float2 FieldGridVelocity2D(float2 v) { return float2(v.x, -v.y); }

float3 FieldCellPoint3D(float4 position, uint slice) { return 2.0 * FieldCellCoordinates(position, slice) - 1.0; }

// The integer cell of a pixel, clamped into a texture of the given size.
int2 FieldCell2D(float4 position, uint2 size)
{
    return clamp(int2(position.xy), int2(0, 0), int2(max(size, uint2(1, 1))) - 1);
}

int3 FieldCell3D(float4 position, uint slice, uint3 size)
{
    return clamp(int3(int2(position.xy), int(slice)), int3(0, 0, 0), int3(max(size, uint3(1, 1, 1))) - 1);
}

// The integer hash of the affectors: 31 bits from a seed, with 32-bit
// wrap-around.
uint FieldAffectorHash(uint x)
{
    x = x ^ (x << 13);
    return (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

BlendState AdditiveBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };
SamplerState FilteredClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };
SamplerState FilteredWrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; AddressW = WRAP; };

#endif
