// What the forward mesh warps share: the image drawn as a mesh whose
// vertices the control points place (positions made from the vertex
// index, no vertex streams), and the overlay of the control lattice and
// points drawn over it with alpha blending.
#ifndef CONTROL_POINT_WARP_COMMON_FXH
#define CONTROL_POINT_WARP_COMMON_FXH

#include "PostProcessCommon.h"

Texture2D SourceTexture : SOURCETEXTURE;

SamplerState ControlPointLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState ControlPointAlphaBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = INV_SRC_ALPHA; BlendOpAlpha[0] = ADD;
};
RasterizerState ControlPointLines { CullMode = NONE; AntialiasedLineEnable = TRUE; };

// The corners of a quad's two triangles, in vertex order.
static const float2 kControlPointCorners[6] = {
    float2(0, 0), float2(0, 1), float2(1, 0), float2(1, 0), float2(0, 1), float2(1, 1)
};

// Half the side of the square drawn at a control point (texture units).
static const float kControlPointHalfSize = 0.005;
static const float4 kControlPointColour = float4(0.8, 1.0, 0.8, 0.8);

struct MeshVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

struct OverlayVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

// A point of the output (0..1, y up) in clip space.
float4 ControlPointClip(float2 p) { return float4(2.0 * p - 1.0, 0.0, 1.0); }

// Vertex `corner` of the square around a control point.
OverlayVertex ControlPointSquare(float2 centre, uint corner)
{
    OverlayVertex o;
    o.position = ControlPointClip(centre + (2.0 * kControlPointCorners[corner] - 1.0) * kControlPointHalfSize);
    o.colour = kControlPointColour;
    return o;
}

// The source at the mesh's texture coordinate, blended with the source
// texel under the pixel.
float4 ControlPointMeshPS(MeshVertex v) : SV_Target
{
    float4 input = SourceTexture.Load(int3(v.position.xy, 0));
    float4 warped = SourceTexture.SampleLevel(ControlPointLinearClamp, v.uv, 0);
    return PostProcessBlend(input, warped);
}

float4 ControlPointOverlayPS(OverlayVertex v) : SV_Target { return v.colour; }

#define CONTROL_POINT_TECHNIQUES(meshVS, linesVS, pointsVS)                                                        \
    technique11 ApplyDisplacement2D                                                                                \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, meshVS()));                                                      \
            SetPixelShader(CompileShader(ps_5_0, ControlPointMeshPS()));                                           \
            SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                     \
            SetDepthStencilState(PostProcessNoDepth, 0);                                                           \
            SetRasterizerState(PostProcessNoCull);                                                                 \
        }                                                                                                          \
    }                                                                                                              \
    technique11 ShowLines                                                                                          \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, linesVS()));                                                     \
            SetPixelShader(CompileShader(ps_5_0, ControlPointOverlayPS()));                                        \
            SetBlendState(ControlPointAlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                 \
            SetDepthStencilState(PostProcessNoDepth, 0);                                                           \
            SetRasterizerState(ControlPointLines);                                                                 \
        }                                                                                                          \
    }                                                                                                              \
    technique11 DrawPoints                                                                                         \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, pointsVS()));                                                    \
            SetPixelShader(CompileShader(ps_5_0, ControlPointOverlayPS()));                                        \
            SetBlendState(ControlPointAlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                 \
            SetDepthStencilState(PostProcessNoDepth, 0);                                                           \
            SetRasterizerState(PostProcessNoCull);                                                                 \
        }                                                                                                          \
    }

#endif
