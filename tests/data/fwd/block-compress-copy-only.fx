// A replacement for the block compressors' effects with their copy and
// draw-back passes but none of the coding passes: a compressor given it
// must refuse to code rather than hand out blocks nobody wrote.

Texture2D InputTexture : INPUTTEXTURE;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

struct PassVertex {
    float4 position : SV_Position;
};

PassVertex PassThroughVS(uint id : SV_VertexID)
{
    PassVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    return o;
}

float4 CopyPS(PassVertex v) : SV_Target
{
    return InputTexture.Load(int3(int2(v.position.xy), 0));
}

#define COPY_ONLY_PASS pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PassThroughVS())); \
        SetPixelShader(CompileShader(ps_5_0, CopyPS())); \
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); }

technique11 CopySources { COPY_ONLY_PASS }
technique11 CopyToOutput { COPY_ONLY_PASS }
technique11 DownsampleSource { COPY_ONLY_PASS }
