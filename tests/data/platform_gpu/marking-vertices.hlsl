// Marks every vertex a draw runs: slot instance * 96 + vertex of the
// writable buffer at u1 becomes 1. Draws nothing (one point at the centre).
RWStructuredBuffer<uint> Marks : register(u1);
float4 main(uint id : SV_VertexID, uint instance : SV_InstanceID) : SV_Position
{
    Marks[instance * 96 + id] = 1;
    return float4(0.0, 0.0, 0.5, 1.0);
}
