// The face mask of the facial-tracking geometry: the face mesh's triangles,
// each corner fetched from the landmark positions (x, y in -1 .. 1 of the
// tracker's image) by its index, drawn straight into the bound target's
// clip space. Inside the face the mask is white, or, with
// SOURCETEXTUREBLEND at 1, the source image under the face (the landmark
// position read as the image's coordinates, y up).

struct FacePosition { float4 v; };
StructuredBuffer<FacePosition> FacePositions : POSITIONBUFFER;
Texture2D SourceTexture : SOURCETEXTURE;
float SourceTextureBlend : SOURCETEXTUREBLEND;

SamplerState FaceLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct FaceMaskVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

FaceMaskVertex RenderMaskVS(uint vertexId : SV_VertexID)
{
    uint count, stride;
    FacePositions.GetDimensions(count, stride);
    float4 p = vertexId < count ? FacePositions[vertexId].v : float4(0, 0, 0, 1);
    FaceMaskVertex o;
    o.position = float4(p.xy, 0.5, 1.0);
    o.uv = float2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    return o;
}

float4 RenderMaskPS(FaceMaskVertex i) : SV_Target
{
    float4 white = float4(1, 1, 1, 1);
    if (SourceTextureBlend <= 0.0) return white;
    float4 image = SourceTexture.SampleLevel(FaceLinearClamp, i.uv, 0);
    return lerp(white, float4(image.rgb, 1), saturate(SourceTextureBlend));
}

RasterizerState FaceNoCull { CullMode = NONE; };
DepthStencilState FaceNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState FaceNoBlend { BlendEnable[0] = FALSE; };

technique11 RenderMask
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderMaskVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderMaskPS()));
        SetRasterizerState(FaceNoCull);
        SetDepthStencilState(FaceNoDepth, 0);
        SetBlendState(FaceNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}
