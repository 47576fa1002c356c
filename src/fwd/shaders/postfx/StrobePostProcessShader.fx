// "Strobe": on a flash frame the image moves towards a constant colour
// (mode 0) or towards the colour minus the image (mode 1, the negative for
// white) by the strobe's own amount; the alpha stays the input's. The
// common blend is not used.
#include "PostProcessCommon.h"

float4 StrobeColour : STROBECOLOUR;
uint StrobeBlendMode : STROBEBLENDMODE;
float StrobeBlendAmount : STROBEBLENDAMOUNT;
Texture2D InputBuffer : INPUTBUFFER;

float4 ApplyStrobePS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const float3 target = StrobeBlendMode == 1 ? StrobeColour.rgb - input.rgb : StrobeColour.rgb;
    return float4(input.rgb + StrobeBlendAmount * (target - input.rgb), input.a);
}

technique11 ApplyStrobe { POST_PROCESS_PASS(ApplyStrobePS) }
