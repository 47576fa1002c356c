// Draws the GPU mesher's triangles flat: grid units 0-1 across the target
// (y down), each pixel the packed colour of the triangle's first vertex.

StructuredBuffer<float4> VertexPositionBuffer : VERTEXPOSITIONBUFFER;
StructuredBuffer<uint> VertexColourBuffer : VERTEXCOLOURBUFFER;

struct DrawVertex
{
    float4 position : SV_Position;
    nointerpolation uint colour : COLOR0;
};

DrawVertex DrawVS(uint vertexId : SV_VertexID, float instance : TEXCOORD0)
{
    uint n, stride;
    VertexPositionBuffer.GetDimensions(n, stride);
    float4 p = vertexId < n ? VertexPositionBuffer[vertexId] : float4(0.0, 0.0, 0.0, 1.0);
    VertexColourBuffer.GetDimensions(n, stride);
    DrawVertex o;
    o.position = float4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.5 + instance, 1.0);
    o.colour = vertexId < n ? VertexColourBuffer[vertexId] : 0u;
    return o;
}

float4 DrawPS(DrawVertex i) : SV_Target
{
    uint c = i.colour;
    return float4(c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu, c >> 24) / 255.0;
}

RasterizerState DrawNoCull { CullMode = NONE; };
DepthStencilState DrawNoDepth { DepthEnable = FALSE; };

technique11 RenderIndexedGeometry
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, DrawVS()));
        SetPixelShader(CompileShader(ps_5_0, DrawPS()));
        SetRasterizerState(DrawNoCull);
        SetDepthStencilState(DrawNoDepth, 0);
    }
}
