// A pass writes a count, a pass turns it into group counts, a pass runs
// indirectly and counts its groups.
RWStructuredBuffer<uint> RWCount : RWCOUNT;
StructuredBuffer<uint> Count : COUNT;
RWStructuredBuffer<uint> RWDrawCall : RWDRAWCALL;
RWStructuredBuffer<uint> Groups : GROUPS;
uint Produced : PRODUCED;
[numthreads(1, 1, 1)] void ProduceCS() { RWCount[0] = Produced; }
[numthreads(1, 1, 1)] void GenerateCS()
{
    RWDrawCall[0] = (Count[0] + 63) / 64;
    RWDrawCall[1] = 1;
    RWDrawCall[2] = 1;
    RWDrawCall[3] = 0;
}
[numthreads(64, 1, 1)] void CountCS(uint3 id : SV_GroupThreadID) { if (id.x == 0) InterlockedAdd(Groups[0], 1); }
technique11 Produce { pass P0 { SetComputeShader(CompileShader(cs_5_0, ProduceCS())); } }
technique11 Generate { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCS())); } }
technique11 CountGroups { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountCS())); } }
