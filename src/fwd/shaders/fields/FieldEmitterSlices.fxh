// The stages an emitter draws a field with: a 2D emit draws the shared
// quad over the whole target, a 3D emit draws it once per slice of the
// volume (instance i goes to render-target slice i). The pixel stage gets
// the texel's normalised position (u, v, w) = ((c + 0.5)/W, (r + 0.5)/H,
// s/D), v growing downwards with the rows, and its clip position
// (2u - 1, 1 - 2v, 2w - 1).
#ifndef FIELD_EMITTER_SLICES_FXH
#define FIELD_EMITTER_SLICES_FXH

float3 FieldInvGridSize : INVGRIDSIZE;

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
// Level sets keep the nearest surface of all emitters.
BlendState FieldMinimumBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = MIN;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = MIN;
};
DepthStencilState FieldNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState FieldNoCull { CullMode = NONE; };
SamplerState FieldLinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

struct FieldVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct FieldSliceVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

FieldVertex FieldQuadVS(float3 position : POSITION)
{
    FieldVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, 0.5);
    o.slice = 0;
    return o;
}

FieldVertex FieldVolumeVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    FieldVertex o;
    o.position = float4(position.xy, 0.5, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, float(instance) * FieldInvGridSize.z);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void FieldVolumeGS(triangle FieldVertex input[3], inout TriangleStream<FieldSliceVertex> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        FieldSliceVertex o;
        o.position = input[k].position;
        o.uvw = input[k].uvw;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

// The clip-space point of a texel: (x_c, y_c) and the slice's z = 2w - 1.
float4 FieldClipPoint(float3 uvw) { return float4(2.0 * uvw.x - 1.0, 1.0 - 2.0 * uvw.y, 2.0 * uvw.z - 1.0, 1.0); }

#define FIELD_EMIT_2D(NAME, PS, BLEND)                                                                              \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass P0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, FieldQuadVS()));                                                 \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(BLEND, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                  \
            SetDepthStencilState(FieldNoDepth, 0);                                                                 \
            SetRasterizerState(FieldNoCull);                                                                       \
        }                                                                                                          \
    }

#define FIELD_EMIT_3D(NAME, PS, BLEND)                                                                              \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass P0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, FieldVolumeVS()));                                               \
            SetGeometryShader(CompileShader(gs_5_0, FieldVolumeGS()));                                             \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(BLEND, float4(0, 0, 0, 0), 0xFFFFFFFF);                                                  \
            SetDepthStencilState(FieldNoDepth, 0);                                                                 \
            SetRasterizerState(FieldNoCull);                                                                       \
        }                                                                                                          \
    }

#endif
