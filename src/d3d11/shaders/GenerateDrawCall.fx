// Indirect draw and dispatch arguments from counts on the GPU; one thread.
RWStructuredBuffer<uint> RWDispatchBuffer : RWDISPATCHBUFFER;
// Each count buffer has an element type of its own: buffers that share one
// type would share one block declaration in the GLSL the effect becomes.
struct CountA { uint Value; };
struct CountB { uint Value; };
struct IndexCount { uint Value; };
StructuredBuffer<CountA> CountBuffer : COUNTBUFFER;
StructuredBuffer<CountB> CountBuffer2 : COUNTBUFFER2;
ByteAddressBuffer RawCountBuffer : RAWCOUNTBUFFER;
StructuredBuffer<IndexCount> IndexCountBuffer : INDEXCOUNTBUFFER;
uint CountBufferElemIndex : COUNTBUFFERELEMINDEX;
uint ElementsPerGroup : ELEMENTSPERGROUP;
uint MaxElements : MAXELEMENTS;
uint NumIndices : NUMINDICES;
uint CountValue : COUNTVALUE;

uint Clamped(uint count) { return min(count, MaxElements); }
uint First() { return CountBuffer[CountBufferElemIndex].Value; }
uint Second() { return CountBuffer2[CountBufferElemIndex].Value; }
uint Counted() { return Clamped(First()); }
uint RawCounted() { return Clamped(RawCountBuffer.Load(CountBufferElemIndex)); }

// ceil(n / ElementsPerGroup); no groups for no elements per group.
uint Groups(uint n)
{
    if (ElementsPerGroup == 0) return 0;
    uint q = n / ElementsPerGroup;
    return q * ElementsPerGroup < n ? q + 1 : q;
}

void WriteDispatch(uint n) { RWDispatchBuffer[0] = Groups(n); RWDispatchBuffer[1] = 1; RWDispatchBuffer[2] = 1; }
void WriteDraw(uint count, uint instances)
{
    RWDispatchBuffer[0] = count; RWDispatchBuffer[1] = instances; RWDispatchBuffer[2] = 0; RWDispatchBuffer[3] = 0;
}
void WriteDrawIndexed(uint count, uint instances) { WriteDraw(count, instances); RWDispatchBuffer[4] = 0; }

[numthreads(1, 1, 1)] void DispatchCS() { WriteDispatch(Counted()); }
[numthreads(1, 1, 1)] void Dispatch2CS() { WriteDispatch(Clamped(First() * Second())); }
[numthreads(1, 1, 1)] void Dispatch2LiteralCS() { WriteDispatch(Clamped(First() * CountValue)); }
[numthreads(1, 1, 1)] void DispatchRawCS() { WriteDispatch(RawCounted()); }
[numthreads(1, 1, 1)] void MultiplyCountCS() { RWDispatchBuffer[0] = Clamped(First() * Second()); }
[numthreads(1, 1, 1)] void DrawCS() { WriteDraw(Counted() * ElementsPerGroup, 1); }
[numthreads(1, 1, 1)] void DrawRawCS() { WriteDraw(RawCounted() * ElementsPerGroup, 1); }
[numthreads(1, 1, 1)] void DrawIndexedCS() { WriteDrawIndexed(Counted() * ElementsPerGroup, 1); }
[numthreads(1, 1, 1)] void DrawIndexedRawCS() { WriteDrawIndexed(RawCounted() * ElementsPerGroup, 1); }
[numthreads(1, 1, 1)] void DrawInstancedCS() { WriteDraw(NumIndices, Counted() * ElementsPerGroup); }
[numthreads(1, 1, 1)] void DrawInstancedRawCS() { WriteDraw(NumIndices, RawCounted() * ElementsPerGroup); }
[numthreads(1, 1, 1)] void DrawIndexedInstancedCS() { WriteDrawIndexed(NumIndices, Counted() * ElementsPerGroup); }
[numthreads(1, 1, 1)] void DrawIndexedInstancedRawCS() { WriteDrawIndexed(NumIndices, RawCounted() * ElementsPerGroup); }
[numthreads(1, 1, 1)] void DrawInstancedIndexCountCS()
{
    WriteDraw(IndexCountBuffer[0].Value, Counted() * ElementsPerGroup);
}
[numthreads(1, 1, 1)] void DrawIndexedInstancedIndexCountCS()
{
    WriteDrawIndexed(IndexCountBuffer[0].Value, Counted() * ElementsPerGroup);
}
[numthreads(1, 1, 1)] void DrawIndexedInstancedRawIndexCountCS()
{
    WriteDrawIndexed(IndexCountBuffer[0].Value, RawCounted() * ElementsPerGroup);
}
[numthreads(1, 1, 1)] void DummyCS()
{
    RWDispatchBuffer[0] = 1; RWDispatchBuffer[1] = 0; RWDispatchBuffer[2] = 0; RWDispatchBuffer[3] = 0;
}

#define GENERATOR(name, cs) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, cs())); } }
GENERATOR(GenerateDispatch, DispatchCS)
GENERATOR(GenerateDispatch2, Dispatch2CS)
GENERATOR(GenerateDispatch2Literal, Dispatch2LiteralCS)
GENERATOR(GenerateDispatchRaw, DispatchRawCS)
GENERATOR(MultiplyCount, MultiplyCountCS)
GENERATOR(GenerateDraw, DrawCS)
GENERATOR(GenerateDrawRaw, DrawRawCS)
GENERATOR(GenerateDrawIndexed, DrawIndexedCS)
GENERATOR(GenerateDrawIndexedRaw, DrawIndexedRawCS)
GENERATOR(GenerateDrawInstanced, DrawInstancedCS)
GENERATOR(GenerateDrawInstancedRaw, DrawInstancedRawCS)
GENERATOR(GenerateDrawIndexedInstanced, DrawIndexedInstancedCS)
GENERATOR(GenerateDrawIndexedInstancedRaw, DrawIndexedInstancedRawCS)
GENERATOR(GenerateDrawInstancedIndexCountBuffer, DrawInstancedIndexCountCS)
GENERATOR(GenerateDrawIndexedInstancedIndexCountBuffer, DrawIndexedInstancedIndexCountCS)
GENERATOR(GenerateDrawIndexedInstancedRawIndexCountBuffer, DrawIndexedInstancedRawIndexCountCS)
GENERATOR(DummyDispatch, DummyCS)
