// Joint bilateral refinement of masks and velocity fields guided by colour,
// over an image pyramid: per level a windowed sum of (background, mask,
// weight) or (velocity, weight), the sums carried from coarse to fine
// levels, and a final division. Every pass is full-screen.

int BlurWidth : BLURWIDTH;
float EdgeThreshold : EDGETHRESHOLD;
int SrcMipLevel : SRCMIPLEVEL;
int SourceImageWidth : SOURCEIMAGEWIDTH;
int SourceImageHeight : SOURCEIMAGEHEIGHT;
int CompIntoAlpha : COMPINTOALPHA;
float2 InvOpticalFlowSize : INVOPTICALFLOWSIZE;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D UpsampledInputBuffer : UPSAMPLEDINPUTBUFFER;
Texture2D MaskBuffer : MASKBUFFER;
Texture2D DisparityBuffer : DISPARITYBUFFER;
Texture2D VelocityBuffer : VELOCITYBUFFER;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState RefineNoBlend { BlendEnable[0] = FALSE; };
BlendState RefineAdditive {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState RefineNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState RefineNoCull { CullMode = NONE; };

struct RefineVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

RefineVertex RefineFullScreenVS(uint id : SV_VertexID)
{
    RefineVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = o.position.xy * float2(0.5, -0.5) + 0.5;
    return o;
}

int2 RefineSize(Texture2D t)
{
    uint width, height;
    t.GetDimensions(width, height);
    return int2(width, height);
}

// Colour-distance weight: 1 for equal colours, 0 from 1 / EdgeThreshold apart.
float RefineWeight(float distance) { return 1.0 - saturate(distance * EdgeThreshold); }

float4 CopyFilteredPS(RefineVertex v) : SV_Target { return InputBuffer.SampleLevel(LinearClamp, v.uv, 0); }

float4 CombineColourAndMaskPS(RefineVertex v) : SV_Target
{
    const int3 p = int3(int2(v.position.xy), 0);
    return float4(InputBuffer.Load(p).rgb, MaskBuffer.Load(p).r);
}

float4 BilateralBlurMaskCombinedPS(RefineVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float4 centre = InputBuffer.Load(int3(p, 0));
    float3 sum = float3(1.0 - centre.a, centre.a, 1.0);
    [loop] for (int dy = -7; dy <= 7; ++dy) {
        [loop] for (int dx = -7; dx <= 7; ++dx) {
            const int2 q = p + int2(dx, dy);
            if ((dx == 0 && dy == 0) || q.x < 0 || q.y < 0 || q.x >= SourceImageWidth || q.y >= SourceImageHeight)
                continue;
            const float4 c = InputBuffer.Load(int3(q, 0));
            const float w = RefineWeight(length(c.rgb - centre.rgb));
            sum += float3((1.0 - c.a) * w, c.a * w, w);
        }
    }
    return float4(sum, 1);
}

float4 BilateralBlurVelocityPS(RefineVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float4 centre = InputBuffer.Load(int3(p, 0));
    float3 sum = float3(VelocityBuffer.Load(int3(p, 0)).xy, 1.0);
    [loop] for (int dy = -5; dy <= 5; ++dy) {
        [loop] for (int dx = -5; dx <= 5; ++dx) {
            const int2 q = p + int2(dx, dy);
            if (q.x < 0 || q.y < 0 || q.x >= SourceImageWidth || q.y >= SourceImageHeight) continue;
            const float w = RefineWeight(length(InputBuffer.Load(int3(q, 0)) - centre));
            sum += float3(w * VelocityBuffer.Load(int3(q, 0)).xy, w);
        }
    }
    return float4(sum.xy, 0, sum.z);
}

// The coarser level's sums, weighted by how close each parent's colour is
// to this pixel's; parents past the coarse level's edge are read at its
// edge.
float4 BilateralBlurUpsampleDisparitiesPS(RefineVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 coarse = RefineSize(InputBuffer);
    const float3 fine = UpsampledInputBuffer.Load(int3(p, 0)).rgb;
    const int2 parent = p / 2;
    float4 sum = float4(0, 0, 0, 0);
    float weights = 0.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        const int2 q = min(parent + int2(i & 1, i >> 1), coarse - 1);
        const float w = RefineWeight(length(InputBuffer.Load(int3(q, 0)).rgb - fine));
        sum += w * DisparityBuffer.Load(int3(q, 0));
        weights += w;
    }
    return sum / max(weights, 0.0001);
}

float4 BilateralBlurFinaliseMaskPS(RefineVertex v) : SV_Target
{
    const float4 s = DisparityBuffer.Load(int3(int2(v.position.xy), 0));
    const float a = s.x / s.z, b = s.y / s.z;
    const float m = saturate(b / (a + b));
    return float4(m, m, m, 1);
}

float4 BilateralBlurFinaliseVelocityPS(RefineVertex v) : SV_Target
{
    const float4 s = DisparityBuffer.Load(int3(int2(v.position.xy), 0));
    return float4(s.x / s.w, s.y / s.w, 0, 1);
}

float4 ReprojectWithVelocityPS(RefineVertex v) : SV_Target
{
    const float2 velocity = VelocityBuffer.SampleLevel(LinearClamp, v.uv, 0).xy;
    const float2 from = v.uv - float2(velocity.x * InvOpticalFlowSize.x, -velocity.y * InvOpticalFlowSize.y);
    return UpsampledInputBuffer.SampleLevel(LinearClamp, from, 0);
}

float4 OutputMaskPS(RefineVertex v) : SV_Target
{
    const int3 p = int3(int2(v.position.xy), 0);
    const float m = saturate(5.0 * MaskBuffer.Load(p).r - 2.0);
    return CompIntoAlpha != 0 ? float4(InputBuffer.Load(p).rgb, m) : float4(m, m, m, 1);
}

float4 OutputVelocityPS(RefineVertex v) : SV_Target
{
    const float2 velocity = VelocityBuffer.Load(int3(int2(v.position.xy), 0)).xy;
    return float4(abs(velocity) * 0.1, 0, 1);
}

#define REFINE_PASS(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, RefineFullScreenVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(RefineNoDepth, 0); \
        SetRasterizerState(RefineNoCull); }

technique11 CopyFiltered { REFINE_PASS(CopyFilteredPS, RefineNoBlend) }
technique11 CombineColourAndMask { REFINE_PASS(CombineColourAndMaskPS, RefineNoBlend) }
technique11 BilateralBlurMaskCombined { REFINE_PASS(BilateralBlurMaskCombinedPS, RefineNoBlend) }
technique11 BilateralBlurVelocity { REFINE_PASS(BilateralBlurVelocityPS, RefineNoBlend) }
technique11 BilateralBlurUpsampleDisparities { REFINE_PASS(BilateralBlurUpsampleDisparitiesPS, RefineAdditive) }
technique11 BilateralBlurFinaliseMask { REFINE_PASS(BilateralBlurFinaliseMaskPS, RefineNoBlend) }
technique11 BilateralBlurFinaliseVelocity { REFINE_PASS(BilateralBlurFinaliseVelocityPS, RefineNoBlend) }
technique11 ReprojectWithVelocity { REFINE_PASS(ReprojectWithVelocityPS, RefineNoBlend) }
technique11 OutputMask { REFINE_PASS(OutputMaskPS, RefineNoBlend) }
technique11 OutputVelocity { REFINE_PASS(OutputVelocityPS, RefineNoBlend) }
