// Reads one buffer through a read-only view and writes it through a
// writable one.
StructuredBuffer<uint> Input : register(t0);
RWStructuredBuffer<uint> Output : register(u0);
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) { Output[id.x] = Input[id.x] + 100u; }
