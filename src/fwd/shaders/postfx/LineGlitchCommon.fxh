// What the row and column glitches share: the input, the texture their line
// passes rewrite, the copy into it and the blend of the result over the
// input. An effect including this defines LineGlitchLine(lineIndex, length,
// vertical) and gets "CopyImages", "SortHoriz", "SortVert" and
// "ApplyToScreen".
#ifndef LINE_GLITCH_COMMON_FXH
#define LINE_GLITCH_COMMON_FXH

#include "PostProcessCommon.h"

Texture2D InputBuffer : INPUTBUFFER;
Texture2D OutputBuffer : OUTPUTBUFFER;
RWTexture2D<float4> RWOutputBuffer : RWOUTPUTBUFFER;
int RenderTargetWidth : RENDERTARGETWIDTH;
int RenderTargetHeight : RENDERTARGETHEIGHT;

// The input texel at position p of the line; transparent black off the image.
float4 LineGlitchRead(int lineIndex, int p, bool vertical)
{
    int2 xy = vertical ? int2(lineIndex, p) : int2(p, lineIndex);
    if (xy.x < 0 || xy.y < 0 || xy.x >= RenderTargetWidth || xy.y >= RenderTargetHeight) return float4(0, 0, 0, 0);
    return InputBuffer.Load(int3(xy, 0));
}

// Writes off the image are dropped.
void LineGlitchWrite(int lineIndex, int p, bool vertical, float4 colour)
{
    int2 xy = vertical ? int2(lineIndex, p) : int2(p, lineIndex);
    if (xy.x < 0 || xy.y < 0 || xy.x >= RenderTargetWidth || xy.y >= RenderTargetHeight) return;
    RWOutputBuffer[xy] = colour;
}

void LineGlitchLine(int lineIndex, int length, bool vertical);

[numthreads(8, 8, 1)]
void CopyImagesCS(uint3 id : SV_DispatchThreadID)
{
    if (int(id.x) >= RenderTargetWidth || int(id.y) >= RenderTargetHeight) return;
    RWOutputBuffer[id.xy] = InputBuffer.Load(int3(id.xy, 0));
}

[numthreads(1, 1, 1)]
void SortHorizCS(uint3 group : SV_GroupID)
{
    LineGlitchLine(int(group.y), RenderTargetWidth, false);
}

[numthreads(1, 1, 1)]
void SortVertCS(uint3 group : SV_GroupID)
{
    LineGlitchLine(int(group.x), RenderTargetHeight, true);
}

float4 ApplyToScreenPS(PostProcessVertex v) : SV_Target
{
    const int3 p = int3(v.position.xy, 0);
    return PostProcessBlend(InputBuffer.Load(p), OutputBuffer.Load(p));
}

technique11 CopyImages { pass p0 { SetComputeShader(CompileShader(cs_5_0, CopyImagesCS())); } }
technique11 SortHoriz { pass p0 { SetComputeShader(CompileShader(cs_5_0, SortHorizCS())); } }
technique11 SortVert { pass p0 { SetComputeShader(CompileShader(cs_5_0, SortVertCS())); } }
technique11 ApplyToScreen { POST_PROCESS_PASS(ApplyToScreenPS) }

#endif
