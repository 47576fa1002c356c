// Compute passes for the worker-context tests. FillCS gives every element a
// value that takes many steps to reach (so that the pass runs long enough
// for a reader that does not wait to see the buffer unwritten); the words
// depend on the constant buffer's seed, so a pass that read another pass's
// constants shows it. SumCS reads what FillCS wrote and appends each
// element whose value is odd.
RWStructuredBuffer<uint> Output : register(u0);
StructuredBuffer<uint> Input : register(t0);
AppendStructuredBuffer<uint> Odd : register(u1);
cbuffer Settings : register(b0) { uint Seed; uint Steps; uint Count; uint Unused; };

uint WorkerStep(uint h) { return h * 747796405u + 2891336453u; }

[numthreads(64, 1, 1)]
void FillCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= Count) return;
    uint h = id.x ^ Seed;
    for (uint i = 0; i < Steps; ++i) h = WorkerStep(h);
    Output[id.x] = h;
}

[numthreads(64, 1, 1)]
void SumCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= Count) return;
    const uint v = Input[id.x];
    Output[id.x] = v + Seed;
    if ((v & 1u) != 0u) Odd.Append(id.x);
}
