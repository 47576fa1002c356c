// "Field Position-Based Warp": a grid of positions (texture coordinates)
// carried by a field's velocities, relaxed towards rest, and turned into
// offsets by which the image is sampled.
// - "GenerateInitialPositions": every cell holds its own coordinate;
// - "ApplyVelocities": the cell takes the old grid at the backward step
//   corrected by the forward error (a = uv - V(uv) dt, b = a + V(a) dt,
//   q = a + (uv - b));
// - "DampenPositions": P + (uv - P) Dampening;
// - "SmoothPositions": the mean of the four neighbours (not used by the node);
// - "GenerateOffsets": P - uv;
// - "ApplyDeformer": the image at uv + O(uv) DisplacementScale, mixed with
//   the image at uv by BlendAmount (2D only; the 3D form writes it as is).
// The 2D passes draw the full-screen quad; the 3D ones draw it once per
// slice (instanced), each instance routed to its slice.

float TimeDelta : TIMEDELTA;
float3 InvGridSize : INVGRIDSIZE;
float Dampening : DAMPENING;
float DisplacementScale : DISPLACEMENTSCALE;
float PositionBlendAmount : BLENDAMOUNT;
float3 Inv3DTextureSize : INV3DTEXTURESIZE;

Texture2D<float4> Velocity2D : VELOCITYBUFFER2D;
Texture2D<float4> Colour2D : COLOURBUFFER2D;
Texture2D<float4> Position2D : POSITIONBUFFER2D;
Texture3D<float4> Velocity3D : VELOCITYBUFFER3D;
Texture3D<float4> Colour3D : COLOURBUFFER3D;
Texture3D<float4> Position3D : POSITIONBUFFER3D;

SamplerState PositionLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

DepthStencilState PositionNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState PositionNoBlend { BlendEnable[0] = FALSE; };
RasterizerState PositionNoCull { CullMode = NONE; };

// The cell's texture coordinate comes from its pixel centre, so that a
// grid at rest reads back exactly: the grid passes draw into targets of
// the grid's size, "ApplyDeformer" into one of the image's.
struct PositionVertex2D {
    float4 position : SV_Position;
};

PositionVertex2D Position2DVS(float3 position : POSITION)
{
    PositionVertex2D o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

float2 GridUV(PositionVertex2D v) { return v.position.xy * InvGridSize.xy; }

float4 GenerateInitialPositions2DPS(PositionVertex2D v) : SV_Target
{
    return float4(GridUV(v), 0, 0);
}

float4 ApplyVelocities2DPS(PositionVertex2D v) : SV_Target
{
    float2 uv = GridUV(v);
    float2 a = uv - Velocity2D.SampleLevel(PositionLinearClamp, uv, 0).xy * TimeDelta;
    float2 b = a + Velocity2D.SampleLevel(PositionLinearClamp, a, 0).xy * TimeDelta;
    float2 q = a + (uv - b);
    return float4(Position2D.SampleLevel(PositionLinearClamp, q, 0).xy, 0, 0);
}

float4 DampenPositions2DPS(PositionVertex2D v) : SV_Target
{
    float2 uv = GridUV(v);
    float2 p = Position2D.SampleLevel(PositionLinearClamp, uv, 0).xy;
    return float4(p + (uv - p) * Dampening, 0, 0);
}

float4 SmoothPositions2DPS(PositionVertex2D v) : SV_Target
{
    float2 uv = GridUV(v);
    float2 d = InvGridSize.xy;
    float2 p = Position2D.SampleLevel(PositionLinearClamp, uv + float2(d.x, 0), 0).xy
               + Position2D.SampleLevel(PositionLinearClamp, uv - float2(d.x, 0), 0).xy
               + Position2D.SampleLevel(PositionLinearClamp, uv + float2(0, d.y), 0).xy
               + Position2D.SampleLevel(PositionLinearClamp, uv - float2(0, d.y), 0).xy;
    return float4(0.25 * p, 0, 0);
}

float4 GenerateOffsets2DPS(PositionVertex2D v) : SV_Target
{
    float2 uv = GridUV(v);
    return float4(Position2D.SampleLevel(PositionLinearClamp, uv, 0).xy - uv, 0, 0);
}

float4 ApplyDeformer2DPS(PositionVertex2D v) : SV_Target
{
    uint w, h;
    Colour2D.GetDimensions(w, h);
    float2 uv = v.position.xy / float2(w, h);
    float2 offset = Position2D.SampleLevel(PositionLinearClamp, uv, 0).xy;
    float4 input = Colour2D.Load(int3(v.position.xy, 0));
    float4 displaced = Colour2D.SampleLevel(PositionLinearClamp, uv + offset * DisplacementScale, 0);
    return input + PositionBlendAmount * (displaced - input);
}

// ---- volumes: one instance per slice

struct PositionVertex3D {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct PositionSlice3D {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

PositionVertex3D Position3DVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    PositionVertex3D o;
    o.position = float4(position.xy, 0, 1);
    o.uvw = float3(position.x * 0.5 + 0.5, -position.y * 0.5 + 0.5, (instance + 0.5) * Inv3DTextureSize.z);
    o.slice = instance;
    return o;
}

[maxvertexcount(3)]
void Position3DGS(triangle PositionVertex3D input[3], inout TriangleStream<PositionSlice3D> output)
{
    for (int i = 0; i < 3; ++i) {
        PositionSlice3D o;
        o.position = input[i].position;
        o.uvw = input[i].uvw;
        o.slice = input[i].slice;
        output.Append(o);
    }
}

float4 GenerateInitialPositions3DPS(PositionSlice3D v) : SV_Target { return float4(v.uvw, 0); }

float4 ApplyVelocities3DPS(PositionSlice3D v) : SV_Target
{
    float3 a = v.uvw - Velocity3D.SampleLevel(PositionLinearClamp, v.uvw, 0).xyz * TimeDelta;
    float3 b = a + Velocity3D.SampleLevel(PositionLinearClamp, a, 0).xyz * TimeDelta;
    float3 q = a + (v.uvw - b);
    return float4(Position3D.SampleLevel(PositionLinearClamp, q, 0).xyz, 0);
}

float4 DampenPositions3DPS(PositionSlice3D v) : SV_Target
{
    float3 p = Position3D.SampleLevel(PositionLinearClamp, v.uvw, 0).xyz;
    return float4(p + (v.uvw - p) * Dampening, 0);
}

float4 GenerateOffsets3DPS(PositionSlice3D v) : SV_Target
{
    return float4(Position3D.SampleLevel(PositionLinearClamp, v.uvw, 0).xyz - v.uvw, 0);
}

float4 ApplyDeformer3DPS(PositionSlice3D v) : SV_Target
{
    float3 offset = Position3D.SampleLevel(PositionLinearClamp, v.uvw, 0).xyz;
    return Colour3D.SampleLevel(PositionLinearClamp, v.uvw + offset * DisplacementScale, 0);
}

#define POSITION_PASS_2D(name)                                                                                     \
    technique11 name##2D                                                                                           \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, Position2DVS()));                                                \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, name##2DPS()));                                                   \
            SetBlendState(PositionNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                        \
            SetDepthStencilState(PositionNoDepth, 0);                                                              \
            SetRasterizerState(PositionNoCull);                                                                    \
        }                                                                                                          \
    }

#define POSITION_PASS_3D(name)                                                                                     \
    technique11 name##3D                                                                                           \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, Position3DVS()));                                                \
            SetGeometryShader(CompileShader(gs_5_0, Position3DGS()));                                              \
            SetPixelShader(CompileShader(ps_5_0, name##3DPS()));                                                   \
            SetBlendState(PositionNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                        \
            SetDepthStencilState(PositionNoDepth, 0);                                                              \
            SetRasterizerState(PositionNoCull);                                                                    \
        }                                                                                                          \
    }

POSITION_PASS_2D(GenerateInitialPositions)
POSITION_PASS_2D(ApplyVelocities)
POSITION_PASS_2D(DampenPositions)
POSITION_PASS_2D(SmoothPositions)
POSITION_PASS_2D(GenerateOffsets)
POSITION_PASS_2D(ApplyDeformer)
POSITION_PASS_3D(GenerateInitialPositions)
POSITION_PASS_3D(ApplyVelocities)
POSITION_PASS_3D(DampenPositions)
POSITION_PASS_3D(GenerateOffsets)
POSITION_PASS_3D(ApplyDeformer)
