// Fills every sample of a (multisampled) target with the texel of a
// single-sampled image at the same pixel.
#include "PostProcessCommon.h"

Texture2D FillSource : FILLSOURCE;

float4 FillSamplesPS(PostProcessVertex v) : SV_Target
{
    return FillSource.Load(int3(int2(v.position.xy), 0));
}

technique11 FillSamples { POST_PROCESS_PASS(FillSamplesPS) }
