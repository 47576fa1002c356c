// The plain deformer: every point moves towards where the deform transform
// puts it, in world space (placed by WORLD, brought back by WORLDINVERSE),
// by the difference times AMOUNT and BLENDAMOUNT. A point whose move is
// below a millionth is not written.

struct VertexElement { float4 v; };
RWStructuredBuffer<VertexElement> RWVertexBuffer : RWVERTEXBUFFER;

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float4x4 DeformTransform : DEFORMTRANSFORM;
float Amount : AMOUNT;
float BlendAmount : BLENDAMOUNT;
uint PointCount : POINTCOUNT;

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint count, stride;
    RWVertexBuffer.GetDimensions(count, stride);
    if (i >= PointCount || i >= count)
        return;
    float4 v = RWVertexBuffer[i].v;
    float4 world = mul(float4(v.xyz, 1.0), World);
    float4 target = mul(mul(world, DeformTransform), WorldInverse);
    float3 e = (target.xyz / target.w - v.xyz) * Amount;
    if (length(e * BlendAmount) > 0.000001)
        RWVertexBuffer[i].v = float4(v.xyz + e * BlendAmount, v.w);
}

technique11 ApplyDisplacement { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyDisplacementCS())); } }
