#define F(a, b) a##b
#if F(1,
float4 x = /* never closed