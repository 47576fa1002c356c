// The block grid's relief: "ApplyDisplacement" places the grid's vertices,
// one thread each. The first DYNAMICPOINTCOUNT are the blocks' front
// corners (four per block, rows of GRIDWIDTH blocks), pushed towards -Z by
// the brightness (the mean of red, green and blue) of the source image
// sampled at the block's centre; the rest are the same corners at z = 0,
// the back. Without a source image (HASSOURCETEXTURE 0) the grid is flat.
// The grid spans -1..1 in X and Y.

Texture2D SourceTexture : SOURCETEXTURE;
struct BlockGridVertex { float4 v; };
RWStructuredBuffer<BlockGridVertex> RWVertexBuffer : RWVERTEXBUFFER;
uint PointCount : POINTCOUNT;
uint DynamicPointCount : DYNAMICPOINTCOUNT;
uint GridWidth : GRIDWIDTH;
uint GridHeight : GRIDHEIGHT;
uint HasSourceTexture : HASSOURCETEXTURE;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint capacity, stride;
    RWVertexBuffer.GetDimensions(capacity, stride);
    if (t >= PointCount || t >= capacity || GridWidth == 0 || GridHeight == 0)
        return;
    bool front = t < DynamicPointCount;
    uint corner = front ? t : t - DynamicPointCount;
    uint block = corner >> 2;
    uint row = block / GridWidth;
    uint column = block - row * GridWidth;
    float x = 2.0 * float(column + (corner & 1)) / float(GridWidth) - 1.0;
    float y = 2.0 * float(row + ((corner >> 1) & 1)) / float(GridHeight) - 1.0;
    float z = 0.0;
    if (front && HasSourceTexture != 0) {
        float2 uv = float2((float(column) + 0.5) / float(GridWidth), (float(row) + 0.5) / float(GridHeight));
        float3 c = SourceTexture.SampleLevel(LinearClampSampler, uv, 0).rgb;
        z = -(c.r + c.g + c.b) / 3.0;
    }
    RWVertexBuffer[t].v = float4(x, y, z, 1.0);
}

technique11 ApplyDisplacement { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyDisplacementCS())); } }
