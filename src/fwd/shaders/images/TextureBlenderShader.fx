// The texture blender: two textures, each scaled by its own brightness,
// mixed by the blend amount (clamped to 0-1) and scaled by the overall
// brightness; or one texture copied with both brightnesses applied. Texels
// are read one for one at the pixel's integer position: no filtering, no
// scaling. A second texture smaller than the first reads as transparent
// black outside its own size (the bounds are tested here, since an
// out-of-range fetch has no defined result on every driver).

Texture2D BlendTexture0 : BLENDTEXTURE0;
Texture2D BlendTexture1 : BLENDTEXTURE1;
float BlendAmount : BLENDAMOUNT;
float Brightness0 : BRIGHTNESS0;
float Brightness1 : BRIGHTNESS1;
float Brightness : BRIGHTNESS;
float Contrast : CONTRAST;

DepthStencilState BlenderNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState BlenderNoBlend { BlendEnable[0] = FALSE; };
RasterizerState BlenderDefaultRaster { CullMode = NONE; };

struct BlenderVertex {
    float4 position : SV_Position;
};

BlenderVertex BlenderVS(float3 position : POSITION)
{
    BlenderVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

bool InsideOf(uint w, uint h, int2 p)
{
    return p.x >= 0 && p.y >= 0 && uint(p.x) < w && uint(p.y) < h;
}

float4 ReadTexel0(int2 p)
{
    uint w, h;
    BlendTexture0.GetDimensions(w, h);
    if (!InsideOf(w, h, p)) return float4(0, 0, 0, 0);
    return BlendTexture0.Load(int3(p, 0));
}

float4 ReadTexel1(int2 p)
{
    uint w, h;
    BlendTexture1.GetDimensions(w, h);
    if (!InsideOf(w, h, p)) return float4(0, 0, 0, 0);
    return BlendTexture1.Load(int3(p, 0));
}

float4 BlendPS(BlenderVertex v) : SV_Target
{
    int2 p = int2(v.position.xy);
    float4 c0 = ReadTexel0(p) * Brightness0;
    float4 c1 = ReadTexel1(p) * Brightness1;
    return (c0 + saturate(BlendAmount) * (c1 - c0)) * Brightness;
}

float4 CopyPS(BlenderVertex v) : SV_Target
{
    return ReadTexel0(int2(v.position.xy)) * Brightness0 * Brightness;
}

#define BLENDER_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, BlenderVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(BlenderNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(BlenderNoDepth, 0); \
        SetRasterizerState(BlenderDefaultRaster); }

technique11 TextureBlender { BLENDER_PASS(BlendPS) }
technique11 TextureCopy { BLENDER_PASS(CopyPS) }
