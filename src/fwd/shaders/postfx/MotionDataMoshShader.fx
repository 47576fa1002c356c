// Motion data mosh: "UpdateImages" writes the new moshed image (the last
// one pushed along the velocity, or the input where the hold ran out) and
// the remaining hold per pixel; "CopyToScreen" blends the moshed image over
// the input.
#include "PostProcessCommon.h"

Texture2D InputBuffer : INPUTBUFFER;
Texture2D OutputBuffer : OUTPUTBUFFER;
Texture2D HoldTimeBuffer : HOLDTIMEBUFFER;
Texture2D VelocityTexture : VELOCITYTEXTURE;
Texture2D HoldTimeTexture : HOLDTIMETEXTURE;
Texture2D VelocityMaskTexture : VELOCITYMASKTEXTURE;
float2 VelocityScale : VELOCITYSCALE;
float VelocityMaskAmount : VELOCITYMASKAMOUNT;
float ResetHold : RESETHOLD;
float HoldTime : HOLDTIME;
float TimeDelta : TIMEDELTA;
int RenderTargetWidth : RENDERTARGETWIDTH;
int RenderTargetHeight : RENDERTARGETHEIGHT;
int HasVelocity : HASVELOCITY;
int HasHistory : HASHISTORY;

SamplerState MoshLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct MoshOutput {
    float4 colour : SV_Target0;
    float4 hold : SV_Target1;
};

MoshOutput UpdateImagesPS(PostProcessVertex v)
{
    const int3 p = int3(v.position.xy, 0);
    const float2 uv = v.position.xy / float2(RenderTargetWidth, RenderTargetHeight);
    const float4 m = VelocityMaskTexture.SampleLevel(MoshLinearClamp, uv, 0);
    const float k = VelocityMaskAmount * (saturate(m.a * (m.r + m.g + m.b) * 0.33333) - 1.0) + 1.0;
    const float2 d = HasVelocity != 0 ? VelocityTexture.SampleLevel(MoshLinearClamp, uv, 0).xy * k : float2(0, 0);
    const float4 advected = OutputBuffer.SampleLevel(MoshLinearClamp, uv - d * VelocityScale, 0);
    const float remaining = (HasHistory != 0 ? HoldTimeBuffer.Load(p).r : 0.0) - TimeDelta;

    MoshOutput o;
    if (ResetHold > 0.001 || remaining <= 0.0 || HasHistory == 0) {
        const float4 t = HoldTimeTexture.SampleLevel(MoshLinearClamp, uv, 0);
        o.colour = InputBuffer.Load(p);
        o.hold = float4(saturate(t.a * (t.r + t.g + t.b) * 0.3333) * HoldTime, 0, 0, 0);
    } else {
        o.colour = advected;
        o.hold = float4(remaining, 0, 0, 0);
    }
    return o;
}

float4 CopyToScreenPS(PostProcessVertex v) : SV_Target
{
    const int3 p = int3(v.position.xy, 0);
    return PostProcessBlend(InputBuffer.Load(p), OutputBuffer.Load(p));
}

technique11 UpdateImages { POST_PROCESS_PASS(UpdateImagesPS) }
technique11 CopyToScreen { POST_PROCESS_PASS(CopyToScreenPS) }
