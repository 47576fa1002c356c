// "Frame Feedback": a stored frame mixed with each new image (blend with a
// decay of 1/256, add or max; fetched through a scale, turn and offset or
// by camera reprojection), a ghost image averaging shifted, blurred copies,
// and the output mixing the image with both. Here "BlendAmount" is one
// float: the effect does its own blend.
float4x4 ViewInverse : VIEWINVERSE;
float4x4 ReprojectViewProjection : REPROJECTVIEWPROJECTION;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
float2 InvViewportSize : INVVIEWPORTSIZE;
float2 GhostOffset : GHOSTOFFSET;
float2 FeedbackScale : FEEDBACKSCALE;
float2 FeedbackOffset : FEEDBACKOFFSET;
int ViewportWidth : VIEWPORTWIDTH;
float GhostAlpha : GHOSTALPHA;
float GhostFeedback : GHOSTFEEDBACK;
int NumGhosts : NUMGHOSTS;
float PreviousFrameFeedback : PREVIOUSFRAMEFEEDBACK;
float FeedbackRotation : FEEDBACKROTATION;
float FeedbackBlend : FEEDBACKBLEND;
float BlendAmount : BLENDAMOUNT;
int Reproject : REPROJECT;
float ReprojectionDepth : REPROJECTIONDEPTH;
// Set while the ghost image and the stored frame are bound.
int HasGhost : HASGHOST;
int HasPreviousFrame : HASPREVIOUSFRAME;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D GhostBuffer : GHOSTBUFFER;
Texture2D PreviousFrameBuffer : PREVIOUSFRAMEBUFFER;

SamplerState FeedbackLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState FeedbackLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
SamplerState FeedbackPointWrap { Filter = MIN_MAG_MIP_POINT; AddressU = WRAP; AddressV = WRAP; };

DepthStencilState FeedbackNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState FeedbackNoBlend { BlendEnable[0] = FALSE; };
BlendState FeedbackAdditive {
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};
RasterizerState FeedbackNoCull { CullMode = NONE; };

static const float kFeedbackDecay = 1.0 / 256.0;

struct FeedbackVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

FeedbackVertex FeedbackVS(float3 position : POSITION)
{
    FeedbackVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

// The texture coordinate of the pixel's centre: exact, where the
// interpolated one may be a fraction of a texel off.
float2 FeedbackPixelUV(FeedbackVertex i)
{
    float w, h;
    InputBuffer.GetDimensions(w, h);
    return i.position.xy / float2(w, h);
}

float4 BlurGhostPS(FeedbackVertex i) : SV_Target
{
    float w, h;
    InputBuffer.GetDimensions(w, h);
    const float2 uv = FeedbackPixelUV(i) - GhostOffset;
    float3 sum = 0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += InputBuffer.SampleLevel(FeedbackLinearClamp, uv + float2(x, y) / float2(w, h), 0).rgb;
    return float4(sum / 25.0, 1.0);
}

float4 AccumulateGhostPS(FeedbackVertex i) : SV_Target
{
    return float4(InputBuffer.SampleLevel(FeedbackLinearClamp, FeedbackPixelUV(i), 0).rgb, 1.0) * GhostAlpha;
}

float4 UpdateGhostPS(FeedbackVertex i) : SV_Target
{
    const float4 s = InputBuffer.SampleLevel(FeedbackLinearClamp, FeedbackPixelUV(i), 0);
    return float4(s.a > 0.0 ? s.rgb / s.a : s.rgb, 1.0);
}

float2 FeedbackTransformed(float2 uv)
{
    const float2 p = (uv * 2.0 - 1.0) * FeedbackScale;
    const float c = cos(FeedbackRotation), s = sin(FeedbackRotation);
    return float2(p.x * c + p.y * s, p.y * c - p.x * s) * 0.5 + FeedbackOffset + 0.5;
}

float2 FeedbackReprojected(float2 uv)
{
    const float d = ReprojectionDepth;
    const float4 view = float4((2.0 * uv.x - 1.0) * InverseProjectionScale.x * d,
                               (1.0 - 2.0 * uv.y) * InverseProjectionScale.y * d, d, 1.0);
    const float4 world = mul(view, ViewInverse);
    const float4 q = mul(float4(world.xyz, 1.0), ReprojectViewProjection);
    return float2(saturate(q.x / q.w * 0.5 + 0.5), 1.0 - saturate(q.y / q.w * 0.5 + 0.5));
}

float4 FeedbackStored(float2 q)
{
    return HasPreviousFrame != 0 ? PreviousFrameBuffer.SampleLevel(FeedbackLinearClamp, q, 0) : 0;
}

float4 UpdatePreviousFramePS(FeedbackVertex i) : SV_Target
{
    const float2 q = Reproject != 0 ? FeedbackReprojected(FeedbackPixelUV(i)) : FeedbackTransformed(FeedbackPixelUV(i));
    const float4 input = InputBuffer.Load(int3(i.position.xy, 0));
    return max(input + PreviousFrameFeedback * (FeedbackStored(q) - input) - kFeedbackDecay, 0.0);
}

float4 UpdatePreviousFrameAdditivePS(FeedbackVertex i) : SV_Target
{
    return InputBuffer.Load(int3(i.position.xy, 0)) + FeedbackStored(FeedbackTransformed(FeedbackPixelUV(i))) * PreviousFrameFeedback;
}

float4 UpdatePreviousFrameMaxPS(FeedbackVertex i) : SV_Target
{
    return max(FeedbackStored(FeedbackTransformed(FeedbackPixelUV(i))) * PreviousFrameFeedback, InputBuffer.Load(int3(i.position.xy, 0)));
}

float4 ApplyFrameFeedbackPS(FeedbackVertex i) : SV_Target
{
    const int3 p = int3(i.position.xy, 0);
    const float4 input = InputBuffer.Load(p);
    const float4 stored = HasPreviousFrame != 0 ? PreviousFrameBuffer.Load(p) : 0;
    const float4 ghost = HasGhost != 0 ? GhostBuffer.Load(p) : 0;
    const float4 m = input + FeedbackBlend * (stored - input);
    const float4 g = (ghost * GhostAlpha + m) / (GhostAlpha + 1.0);
    const float4 f = max(g - kFeedbackDecay, 0.0);
    return input + BlendAmount * (f - input);
}

#define FEEDBACK_PASS(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, FeedbackVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(FeedbackNoDepth, 0); \
        SetRasterizerState(FeedbackNoCull); }

technique11 ApplyFrameFeedback { FEEDBACK_PASS(ApplyFrameFeedbackPS, FeedbackNoBlend) }
technique11 UpdateGhost { FEEDBACK_PASS(UpdateGhostPS, FeedbackNoBlend) }
technique11 BlurGhost { FEEDBACK_PASS(BlurGhostPS, FeedbackNoBlend) }
technique11 UpdatePreviousFrame { FEEDBACK_PASS(UpdatePreviousFramePS, FeedbackNoBlend) }
technique11 UpdatePreviousFrameAdditive { FEEDBACK_PASS(UpdatePreviousFrameAdditivePS, FeedbackNoBlend) }
technique11 UpdatePreviousFrameMax { FEEDBACK_PASS(UpdatePreviousFrameMaxPS, FeedbackNoBlend) }
technique11 AccumulateGhost { FEEDBACK_PASS(AccumulateGhostPS, FeedbackAdditive) }
