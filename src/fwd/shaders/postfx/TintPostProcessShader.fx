// "Tint": a constant colour laid over the image by the common post-process
// blend ("Multiply" tints, "Solid" at full amount gives the flat colour).
#include "PostProcessCommon.h"

float4 TintColour : TINTCOLOUR;
Texture2D InputBuffer : INPUTBUFFER;

float4 ApplyTintPS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    return PostProcessBlend(input, TintColour);
}

technique11 ApplyTint { POST_PROCESS_PASS(ApplyTintPS) }
