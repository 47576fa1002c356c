// The vertex and geometry stages that the pattern generators share. A 2D
// emit draws the shared quad over the target; a 3D emit draws it once per
// slice of a volume (instance i goes to slice i and samples at w = i / depth).
// Two texture-coordinate conventions are in use: v growing upwards
// (uv = 0.5 x position + 0.5) and v growing downwards (uv = (0.5 x + 0.5,
// 0.5 - 0.5 y)), as each pattern was laid out.
#ifndef PATTERN_GENERATOR_STAGES_FXH
#define PATTERN_GENERATOR_STAGES_FXH

float3 PatternInvGridSize : INVGRIDSIZE;

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
DepthStencilState PatternNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState PatternNoCull { CullMode = NONE; };
SamplerState PatternRampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct PatternVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

struct PatternVolumeVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct PatternVolumeTarget {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

PatternVertex PatternUpVS(float3 position : POSITION)
{
    PatternVertex o;
    o.position = float4(position, 1.0);
    o.uv = 0.5 * position.xy + 0.5;
    return o;
}

PatternVertex PatternDownVS(float3 position : POSITION)
{
    PatternVertex o;
    o.position = float4(position, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

PatternVolumeVertex PatternVolumeUpVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    PatternVolumeVertex o;
    // The slice goes to the geometry stage; the clip depth stays on the quad
    // (a depth of the instance number would clip every slice past the first).
    o.position = float4(position, 1.0);
    o.uvw = float3(0.5 * position.xy + 0.5, float(instance) * PatternInvGridSize.z);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

PatternVolumeVertex PatternVolumeDownVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    PatternVolumeVertex o;
    o.position = float4(position, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, float(instance) * PatternInvGridSize.z);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void PatternVolumeGS(triangle PatternVolumeVertex input[3], inout TriangleStream<PatternVolumeTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        PatternVolumeTarget o;
        o.position = input[k].position;
        o.uvw = input[k].uvw;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

#endif
