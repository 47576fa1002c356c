// A compute shader (entry point main): each texel of t copied into o.
Texture2D<float4> t : register(t0);
RWTexture2D<float4> o : register(u0);
[numthreads(8, 8, 1)] void main(uint3 id : SV_DispatchThreadID) { o[id.xy] = t[id.xy]; }
