// Signed-distance volumes of objects, in texels of the volume:
// - "RenderGeometry" marks the texels the surface passes through: the
//   triangles are rasterised three times, seen along x, y and z, and each
//   covered pixel marks the texel at its interpolated position (so no
//   surface is missed for being edge-on to one axis);
// - "CopySlicesToVolume" turns the marks into distances: 0 on the surface,
//   far elsewhere (one instance per slice);
// - "BlurOutSlices", repeated, spreads distances one texel per pass
//   (the smallest neighbour + 1);
// - "ValidateDistanceField" walks each texel column front to back and makes
//   the texels between an odd and an even surface crossing negative;
//   "ValidateDistanceFieldReverse" walks back to front and keeps a texel
//   negative only when both walks agree, which drops the false insides that
//   a column grazing a surface would otherwise leave.
float4x4 World : WORLD;
float4x4 SdfTransform : SDFTRANSFORM;
float3 SdfSize : SDFSIZE;
float3 InvSdfSize : INVSDFSIZE;
int SdfWidth : SDFWIDTH;
int SdfHeight : SDFHEIGHT;
int SdfDepth : SDFDEPTH;
int UseSignedDistances : USESIGNEDDISTANCES;

StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;
int HasIndexBuffer : OBJECTHASINDEXBUFFER;

RWTexture3D<uint> SliceMarks : RWSLICETEXTURE;
Texture3D<uint> Slices : SLICETEXTURE;
Texture3D<float> SliceVolume : SLICEVOLUMETEXTURE;
RWTexture3D<float> SliceVolumeOut : RWSLICEVOLUMETEXTURE;

static const float kFar = 1.0e6;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

uint BoundedIndex(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

int3 VolumeSize() { return int3(SdfWidth, SdfHeight, SdfDepth); }

struct MarkVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
};

MarkVertex Project(uint id, int axis)
{
    uint count, stride;
    uint index = id;
    if (HasIndexBuffer != 0) {
        Indices.GetDimensions(count, stride);
        index = Indices[BoundedIndex(id, count)];
    }
    Positions.GetDimensions(count, stride);
    float4 world = mul(float4(Positions[BoundedIndex(index, count)].xyz, 1.0), World);
    float3 u = mul(world, SdfTransform).xyz;
    float2 plane = axis == 0 ? u.yz : (axis == 1 ? u.xz : u.xy);
    MarkVertex o;
    o.position = float4(plane.x * 2.0 - 1.0, 1.0 - plane.y * 2.0, 0.5, 1.0);
    o.uvw = u;
    return o;
}

MarkVertex ProjectXVS(uint id : SV_VertexID) { return Project(id, 0); }
MarkVertex ProjectYVS(uint id : SV_VertexID) { return Project(id, 1); }
MarkVertex ProjectZVS(uint id : SV_VertexID) { return Project(id, 2); }

void MarkPS(MarkVertex i)
{
    if (any(i.uvw < 0.0) || any(i.uvw > 1.0))
        return;
    int3 size = VolumeSize();
    int3 texel = clamp(int3(i.uvw * SdfSize), int3(0, 0, 0), size - 1);
    uint previous;
    InterlockedMin(SliceMarks[texel], 0u, previous);
}

struct SliceVertex {
    float4 position : SV_Position;
    uint slice : TEXCOORD0;
};

struct SliceTarget {
    float4 position : SV_Position;
    uint slice : SV_RenderTargetArrayIndex;
};

SliceVertex SliceVS(float3 position : POSITION, float2 uv : TEXCOORD0, uint instance : SV_InstanceID)
{
    SliceVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.slice = instance;
    return o;
}

[maxvertexcount(3)]
void SliceGS(triangle SliceVertex input[3], inout TriangleStream<SliceTarget> output)
{
    for (int k = 0; k < 3; ++k) {
        SliceTarget o;
        o.position = input[k].position;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

float CopyPS(SliceTarget i) : SV_Target
{
    uint mark = Slices.Load(int4(int2(i.position.xy), (int)i.slice, 0));
    return mark == 0 ? 0.0 : kFar;
}

float BlurPS(SliceTarget i) : SV_Target
{
    int3 size = VolumeSize();
    int3 t = int3(int2(i.position.xy), (int)i.slice);
    float v = SliceVolume.Load(int4(t, 0));
    const int3 steps[6] = {int3(1, 0, 0), int3(-1, 0, 0), int3(0, 1, 0), int3(0, -1, 0), int3(0, 0, 1),
                           int3(0, 0, -1)};
    [unroll] for (int k = 0; k < 6; ++k) {
        int3 n = t + steps[k];
        if (all(n >= 0) && all(n < size))
            v = min(v, SliceVolume.Load(int4(n, 0)) + 1.0);
    }
    return v;
}

// Walks one column; a surface run ends an outside or inside stretch.
[numthreads(8, 8, 1)]
void ValidateCS(uint3 id : SV_DispatchThreadID)
{
    int3 size = VolumeSize();
    if ((int)id.x >= size.x || (int)id.y >= size.y)
        return;
    bool inside = false;
    bool onSurface = false;
    for (int z = 0; z < size.z; ++z) {
        int3 t = int3(id.xy, z);
        float v = SliceVolume.Load(int4(t, 0));
        bool surface = v == 0.0;
        if (onSurface && !surface)
            inside = !inside;
        onSurface = surface;
        SliceVolumeOut[t] = (UseSignedDistances != 0 && inside && !surface) ? -abs(v) : abs(v);
    }
}

[numthreads(8, 8, 1)]
void ValidateReverseCS(uint3 id : SV_DispatchThreadID)
{
    int3 size = VolumeSize();
    if ((int)id.x >= size.x || (int)id.y >= size.y)
        return;
    bool inside = false;
    bool onSurface = false;
    for (int z = size.z - 1; z >= 0; --z) {
        int3 t = int3(id.xy, z);
        float v = SliceVolume.Load(int4(t, 0));
        bool surface = v == 0.0;
        if (onSurface && !surface)
            inside = !inside;
        onSurface = surface;
        // Negative from the forward walk and inside from this one.
        SliceVolumeOut[t] = (inside && v < 0.0) ? v : abs(v);
    }
}

// The marking technique and its variants. Marks are the same for signed
// and unsigned volumes (USESIGNEDDISTANCES decides the sign when the
// columns are validated), and a deformed object hands its deformed points
// in through the same position buffer, so the variants differ only in
// name.
#define MARK_PASS(NAME, VS)                                                                                        \
    pass NAME                                                                                                      \
    {                                                                                                              \
        SetVertexShader(CompileShader(vs_5_0, VS()));                                                              \
        SetGeometryShader(NULL);                                                                                   \
        SetPixelShader(CompileShader(ps_5_0, MarkPS()));                                                           \
        SetDepthStencilState(NoDepth, 0);                                                                          \
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                    \
        SetRasterizerState(NoCull);                                                                                \
    }
#define MARK_TECHNIQUE(NAME)                                                                                       \
    technique11 NAME { MARK_PASS(AlongX, ProjectXVS) MARK_PASS(AlongY, ProjectYVS) MARK_PASS(AlongZ, ProjectZVS) }

MARK_TECHNIQUE(RenderGeometry)
MARK_TECHNIQUE(RenderGeometryUnsigned)
MARK_TECHNIQUE(RenderGeometryDeformers)
MARK_TECHNIQUE(RenderGeometryDeformersUnsigned)

technique11 CopySlicesToVolume
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, SliceVS()));
        SetGeometryShader(CompileShader(gs_5_0, SliceGS()));
        SetPixelShader(CompileShader(ps_5_0, CopyPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 BlurOutSlices
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, SliceVS()));
        SetGeometryShader(CompileShader(gs_5_0, SliceGS()));
        SetPixelShader(CompileShader(ps_5_0, BlurPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 ValidateDistanceField
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, ValidateCS()));
    }
}

technique11 ValidateDistanceFieldReverse
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, ValidateReverseCS()));
    }
}
