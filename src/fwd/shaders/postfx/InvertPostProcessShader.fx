// "Invert": the complement of every channel of the input, mixed with the
// input by the common post-process blend.
#include "PostProcessCommon.h"

Texture2D InputBuffer : INPUTBUFFER;

float4 ApplyInvertPS(PostProcessVertex v) : SV_Target
{
    float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    return PostProcessBlend(input, 1.0 - input);
}

technique11 ApplyInvert { POST_PROCESS_PASS(ApplyInvertPS) }
