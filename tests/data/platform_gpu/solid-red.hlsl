// A pixel shader of one colour for the shared full-screen draw (entry
// point main): a draw whose result no test reads.
float4 main() : SV_Target { return float4(1, 0, 0, 1); }
