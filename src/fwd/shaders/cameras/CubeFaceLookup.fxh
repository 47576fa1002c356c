// What the wide-angle cameras share: the copy of one view's tile of the
// layer into a face of a cube (six slices, +X, -X, +Y, -Y, +Z, -Z, each
// seen as a cube-map face is), and the lookup of a direction in it.

Texture2D<float4> InputTarget : INPUTTARGET;
Texture2DMS<float4> InputTargetMS : INPUTTARGETMS;
Texture2D<float> InputDepthTarget : INPUTDEPTHTARGET;
Texture2DMS<float> InputDepthTargetMS : INPUTDEPTHTARGETMS;
uint InputSamples : INPUTSAMPLES;
uint InputDepthSamples : INPUTDEPTHSAMPLES;
uint FaceOffsetX : FACEOFFSETX;
uint FaceOffsetY : FACEOFFSETY;

Texture2DArray<float4> SourceCubeMap : SOURCECUBEMAP;
Texture2DArray<float> SourceDepthCubeMap : SOURCEDEPTHCUBEMAP;
uint HasSourceDepth : HASSOURCEDEPTH;

SamplerState CubeLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState CubePointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

DepthStencilState CubeNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState CubeWriteDepthAlways { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
BlendState CubeNoBlend { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 15; };
RasterizerState CubeNoCull { CullMode = NONE; };

struct CubeScreenVertex {
    float4 Position : SV_Position;
    float2 Ndc : TEXCOORD0; // -1..1 over the viewport, y upwards
};

CubeScreenVertex CubeFullScreenVS(uint id : SV_VertexID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    CubeScreenVertex o;
    o.Ndc = corner * float2(2, -2) + float2(-1, 1);
    o.Position = float4(o.Ndc, 0, 1);
    return o;
}

float4 CopyTargetToFacePS(float4 position : SV_Position) : SV_Target
{
    int2 p = int2(position.xy) + int2(FaceOffsetX, FaceOffsetY);
    return InputSamples > 1 ? InputTargetMS.Load(p, 0) : InputTarget.Load(int3(p, 0));
}

float CopyDepthTargetToFacePS(float4 position : SV_Position) : SV_Target
{
    int2 p = int2(position.xy) + int2(FaceOffsetX, FaceOffsetY);
    return InputDepthSamples > 1 ? InputDepthTargetMS.Load(p, 0) : InputDepthTarget.Load(int3(p, 0));
}

#include "CubeFaceCoordinates.fxh"

float4 CubeColour(float3 d) { return SourceCubeMap.SampleLevel(CubeLinearClamp, CubeFaceCoordinates(d), 0); }

float CubeDepth(float3 d)
{
    return HasSourceDepth != 0 ? SourceDepthCubeMap.SampleLevel(CubePointClamp, CubeFaceCoordinates(d), 0) : 1.0;
}

struct CubeOutput {
    float4 Colour : SV_Target;
    float Depth : SV_Depth;
};

// The mean of an n x n grid of colours around the direction, spread over
// the pixel's footprint, and the nearest depth among them.
CubeOutput CubeSupersampled(float3 d, int n)
{
    float3 dx = ddx(d), dy = ddy(d);
    float step = 1.0 / n;
    CubeOutput o;
    o.Colour = float4(0, 0, 0, 0);
    o.Depth = 1.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float3 s = d + (j * step - 0.5) * dx + (i * step - 0.5) * dy;
            o.Colour += CubeColour(s);
            o.Depth = min(o.Depth, CubeDepth(s));
        }
    o.Colour /= float(n * n);
    return o;
}

#define CUBE_COPY_TECHNIQUE(NAME, PS)                                       \
    technique11 NAME                                                        \
    {                                                                       \
        pass P0                                                             \
        {                                                                   \
            SetVertexShader(CompileShader(vs_5_0, CubeFullScreenVS()));     \
            SetPixelShader(CompileShader(ps_5_0, PS()));                    \
            SetDepthStencilState(CubeNoDepth, 0);                           \
            SetBlendState(CubeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);     \
            SetRasterizerState(CubeNoCull);                                 \
        }                                                                   \
    }

#define CUBE_CONVERT_TECHNIQUE(NAME, VS, PS)                                \
    technique11 NAME                                                        \
    {                                                                       \
        pass P0                                                             \
        {                                                                   \
            SetVertexShader(CompileShader(vs_5_0, VS()));                   \
            SetPixelShader(CompileShader(ps_5_0, PS()));                    \
            SetDepthStencilState(CubeWriteDepthAlways, 0);                  \
            SetBlendState(CubeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);     \
            SetRasterizerState(CubeNoCull);                                 \
        }                                                                   \
    }
