// The field primitive emitter: an analytic shape written into a field.
// Every texel of the target (or of each slice of a volume) is drawn by one
// pixel of a quad over the whole target; the pixel's field-space point is
// (x, y, 0) in 2D and (x, -y, z) in 3D, with x, y the clip position of the
// texel's centre and z = 2 slice / depth - 1, and World maps it into the
// emitter's space. The shape's distance d gives a falloff f; the output is
// (colour.rgb, colour.a x f x Amount), blended with CurrentBlendState (the
// render manager's entry for the emitter's blend mode). The level-set
// techniques write d itself into all four channels and keep the minimum.

float4x4 World : WORLD;
float Amount : AMOUNT;
float RadiusOuter : RADIUS0;
float RadiusInner : RADIUS1;
float Hardness : HARDNESS;
float Angle : ANGLE0;
float FanBladeWidth : FANBLADEWIDTH;
float ColourRampAngleScale : COLOURRAMPANGLESCALE;
int ShapeType : SHAPETYPE;
float4 PrimitiveColour : PRIMITIVECOLOUR;
int UseColourRamp : USECOLOURRAMP;
float3 InvGridSize : INVGRIDSIZE;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

SamplerState RampWrapSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = WRAP; AddressV = CLAMP; };
SamplerState RampClampSampler { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
BlendState MinimumBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = MIN;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = MIN;
};
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

struct FieldQuadVertex {
    float4 position : SV_Position;
    float3 fieldPos : TEXCOORD0;
};

struct FieldSliceVertex {
    float4 position : SV_Position;
    float3 fieldPos : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct FieldSliceTarget {
    float4 position : SV_Position;
    float3 fieldPos : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

FieldQuadVertex Emit2DVS(float3 position : POSITION)
{
    FieldQuadVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.fieldPos = float3(position.xy, 0.0);
    return o;
}

FieldSliceVertex Emit3DVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    FieldSliceVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.fieldPos = float3(position.x, -position.y, 2.0 * float(instance) * InvGridSize.z - 1.0);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void Emit3DGS(triangle FieldSliceVertex input[3], inout TriangleStream<FieldSliceTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        FieldSliceTarget o;
        o.position = input[k].position;
        o.fieldPos = input[k].fieldPos;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

float3 EmitterPoint(float3 fieldPoint)
{
    return mul(float4(fieldPoint, 1.0), World).xyz;
}

float BoxDistance(float3 q)
{
    return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}

float BoxDistance2D(float2 q)
{
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}

float RingDistance(float r, float z, bool flat)
{
    float d = max(r - RadiusOuter, RadiusInner - r);
    return flat ? d : max(d, abs(z) - 0.1);
}

float Blade(float3 p)
{
    return frac((atan2(p.y, p.x) + 3.142) * Angle) < FanBladeWidth ? 1.0 : 0.0;
}

// The distance (x) and the falloff (y) of the shape at p.
float2 Shape3D(float3 p)
{
    float r = length(p.xy);
    float d;
    switch (ShapeType) {
    case 0: d = max(r - RadiusOuter, abs(p.z) - 0.1); return float2(d, saturate(1.0 - d * Hardness));
    case 1: d = length(p) - RadiusOuter; return float2(d, saturate(1.0 - d * Hardness));
    case 2: d = RingDistance(r, p.z, false); return float2(d, saturate(1.0 - d * Hardness));
    case 3: d = length(float2(r - RadiusOuter, p.z)) - RadiusInner; return float2(d, saturate(-d * Hardness));
    case 4: d = BoxDistance(abs(p) - RadiusOuter); return float2(d, saturate(-d * Hardness));
    case 5: d = abs(p.y) - RadiusOuter; return float2(d, saturate(-d * Hardness));
    case 6: d = r - RadiusOuter; return float2(d, saturate(-d * Hardness));
    case 7: d = RingDistance(r, p.z, false); return float2(d, saturate(1.0 - d * Hardness) * Blade(p));
    case 8: return float2(p.y, 1.0);
    default: return float2(1.0e6, 0.0);
    }
}

// The 2D forms (Sphere, Torus and Plane arrive remapped to Circle, Ring, Box).
float2 Shape2D(float3 p)
{
    float r = length(p.xy);
    float d;
    switch (ShapeType) {
    case 0: d = r - RadiusOuter; return float2(d, saturate(1.0 - d * Hardness));
    case 2: d = RingDistance(r, 0.0, true); return float2(d, saturate(1.0 - d * Hardness));
    case 4: d = BoxDistance2D(abs(p.xy) - RadiusOuter); return float2(d, saturate(-d * Hardness));
    case 6: d = abs(p.y) - RadiusOuter; return float2(d, saturate(-d * Hardness));
    case 7: d = RingDistance(r, 0.0, true); return float2(d, saturate(1.0 - d * Hardness) * Blade(p));
    case 8: return float2(p.y, 1.0);
    default: return float2(1.0e6, 0.0);
    }
}

float4 EmitPrimitive2DPS(FieldQuadVertex v) : SV_Target
{
    float3 p = EmitterPoint(v.fieldPos);
    float falloff = Shape2D(p).y;
    float4 colour = PrimitiveColour;
    if (UseColourRamp != 0) {
        float u = (atan2(p.y, p.x) / 6.28 + 0.5) * ColourRampAngleScale;
        colour = ColourRampTexture.SampleLevel(RampWrapSampler, float2(u, 0.5), 0);
    }
    return float4(colour.rgb, colour.a * falloff * Amount);
}

float4 EmitPrimitive3DPS(FieldSliceTarget v) : SV_Target
{
    float3 p = EmitterPoint(v.fieldPos);
    float falloff = Shape3D(p).y;
    float4 colour = PrimitiveColour;
    if (UseColourRamp != 0) {
        float u = falloff;
        if (ShapeType == 5) u = saturate(abs(p.y) / RadiusInner);
        else if (ShapeType == 8) u = saturate(0.5 * p.y + 0.5);
        colour = ColourRampTexture.SampleLevel(RampClampSampler, float2(u, 0.5), 0);
    }
    return float4(colour.rgb, colour.a * falloff * Amount);
}

float4 EmitPrimitiveLevelSet2DPS(FieldQuadVertex v) : SV_Target
{
    return Shape2D(EmitterPoint(v.fieldPos)).xxxx;
}

float4 EmitPrimitiveLevelSet3DPS(FieldSliceTarget v) : SV_Target
{
    return Shape3D(EmitterPoint(v.fieldPos)).xxxx;
}

technique11 EmitPrimitive2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, Emit2DVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitPrimitive2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 EmitPrimitive3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, Emit3DVS()));
        SetGeometryShader(CompileShader(gs_5_0, Emit3DGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitPrimitive3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 EmitPrimitiveLevelSet2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, Emit2DVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitPrimitiveLevelSet2DPS()));
        SetBlendState(MinimumBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 EmitPrimitiveLevelSet3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, Emit3DVS()));
        SetGeometryShader(CompileShader(gs_5_0, Emit3DGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitPrimitiveLevelSet3DPS()));
        SetBlendState(MinimumBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
