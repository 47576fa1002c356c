// What the block glitches share: the glitch list, its ageing and the walk
// over each glitch's run of blocks. An effect including this defines the
// record's value type (GLITCH_VALUE), GlitchNewValue(k) and
// GlitchMarkBlock(block, value), and gets "UpdateGlitchValues",
// "GenerateGlitchValues" and "UpdateBlocks".
#ifndef DIGITAL_BLOCK_GLITCH_COMMON_FXH
#define DIGITAL_BLOCK_GLITCH_COMMON_FXH

#include "GlitchHash.fxh"
#include "PostProcessCommon.h"

struct GlitchRecord {
    uint blockX;
    uint blockY;
    uint length;
    GLITCH_VALUE value;
    float life;
};

StructuredBuffer<GlitchRecord> GlitchValueBuffer : GLITCHVALUEBUFFER;
AppendStructuredBuffer<GlitchRecord> RWGlitchValueBuffer : RWGLITCHVALUEBUFFER;
Texture2D InputBuffer : INPUTBUFFER;
Texture2D HoldTarget : HOLDTARGET;
float BlockSize : BLOCKSIZE;
float BreakupAmount : BREAKUPAMOUNT;
float BreakupSize : BREAKUPSIZE;
float DisplaceAmount : DISPLACEAMOUNT;
float GlitchDuration : GLITCHDURATION;
float TimeDelta : TIMEDELTA;
uint RenderTargetWidth : RENDERTARGETWIDTH;
uint RenderTargetHeight : RENDERTARGETHEIGHT;
uint BlockSizeInt : BLOCKSIZEINT;
uint BlockTargetWidth : BLOCKTARGETWIDTH;
uint BlockTargetHeight : BLOCKTARGETHEIGHT;
uint SeedOffset : SEEDOFFSET;

GLITCH_VALUE GlitchNewValue(uint k);
void GlitchMarkBlock(uint2 block, GLITCH_VALUE value);

[numthreads(64, 1, 1)]
void UpdateGlitchValuesCS(uint3 id : SV_DispatchThreadID)
{
    uint count = 0, stride = 0;
    GlitchValueBuffer.GetDimensions(count, stride);
    if (id.x >= count) return;
    GlitchRecord record = GlitchValueBuffer[id.x];
    record.life -= TimeDelta;
    if (record.life > 0.0) RWGlitchValueBuffer.Append(record);
}

[numthreads(1, 1, 1)]
void GenerateGlitchValuesCS(uint3 group : SV_GroupID)
{
    const uint k = group.x + SeedOffset;
    const uint blocks = 100000u / max(BlockSizeInt, 1u);
    const uint limit = max(min(uint(float(100000u / max(BlockSizeInt, 1u)) * BreakupSize), blocks), 1u);
    GlitchRecord record;
    record.blockX = GlitchHash(1337u * k + 131u) % max(BlockTargetWidth, 1u);
    record.blockY = GlitchHash(921u * k + 773u) % max(BlockTargetHeight, 1u);
    record.length = GlitchHash(69u * k + 17u) % limit;
    record.value = GlitchNewValue(k);
    record.life = (0.3 + 0.7 * float(GlitchHash(k)) / 2147483648.0) * GlitchDuration * 0.2;
    RWGlitchValueBuffer.Append(record);
}

[numthreads(64, 1, 1)]
void UpdateBlocksCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const GlitchRecord record = GlitchValueBuffer[group.x];
    for (uint j = thread.x; j < record.length; j += 64u) {
        uint column = record.blockX + j;
        uint row = record.blockY;
        if (column >= BlockTargetWidth) {
            row += column / BlockTargetWidth;
            column = column % BlockTargetWidth;
        }
        if (row < BlockTargetHeight) GlitchMarkBlock(uint2(column, row), record.value);
    }
}

// A texel of the held frame at p wrapped by the image size (as unsigned).
float4 GlitchHeldAt(int2 p)
{
    const uint2 wrapped = uint2(uint(p.x) % max(RenderTargetWidth, 1u), uint(p.y) % max(RenderTargetHeight, 1u));
    return HoldTarget.Load(int3(wrapped, 0));
}

technique11 UpdateGlitchValues { pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdateGlitchValuesCS())); } }
technique11 GenerateGlitchValues { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateGlitchValuesCS())); } }
technique11 UpdateBlocks { pass p0 { SetComputeShader(CompileShader(cs_5_0, UpdateBlocksCS())); } }

#endif
