// Subdivision of an object layer by one level: every new point is the mean
// of up to four old ones (0xFFFFFFFF marks an unused source), for positions
// (float4), UVs (float2) and colours (four bytes, red lowest). Per-corner
// UVs average the corners of the source polygon that the corner's codes
// name. One thread per output element below POINTCOUNT, groups of 64; every
// index read comes from layer data and is checked against its buffer.

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

READ_BUFFER(uint4, SourceElement, InputVertexIndices, INPUTVERTEXINDICES)
READ_BUFFER(float4, InputVertexElement, InputVertexBuffer, INPUTVERTEXBUFFER)
READ_BUFFER(float2, InputVertex2Element, InputVertexBuffer2, INPUTVERTEXBUFFER2)
READ_BUFFER(uint, InputColourElement, InputColourBuffer, INPUTCOLOURBUFFER)
READ_BUFFER(uint2, CornerSourceElement, InputVertexTriIndices, INPUTVERTEXTRIINDICES)
WRITE_BUFFER(float4, OutputVertexElement, RWOutputVertexBuffer, RWOUTPUTVERTEXBUFFER)
WRITE_BUFFER(float2, OutputVertex2Element, RWOutputVertexBuffer2, RWOUTPUTVERTEXBUFFER2)
WRITE_BUFFER(uint, OutputColourElement, RWOutputColourBuffer, RWOUTPUTCOLOURBUFFER)

uint PointCount : POINTCOUNT;

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(InputVertexIndices)
LENGTH_OF(InputVertexBuffer)
LENGTH_OF(InputVertexBuffer2)
LENGTH_OF(InputColourBuffer)
LENGTH_OF(InputVertexTriIndices)
LENGTH_OF(RWOutputVertexBuffer)
LENGTH_OF(RWOutputVertexBuffer2)
LENGTH_OF(RWOutputColourBuffer)

// The sources of new point i, or false when it has no record.
bool Sources(uint i, out uint4 s)
{
    s = uint4(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    if (i >= Length_InputVertexIndices()) return false;
    s = InputVertexIndices[i].v;
    return true;
}

[numthreads(64, 1, 1)]
void SubdivideVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWOutputVertexBuffer()) return;
    uint4 s;
    Sources(i, s);
    uint n = Length_InputVertexBuffer();
    float4 sum = float4(0, 0, 0, 0);
    float used = 0.0;
    for (uint k = 0; k < 4; ++k) {
        if (s[k] < n) {
            sum += InputVertexBuffer[s[k]].v;
            used += 1.0;
        }
    }
    RWOutputVertexBuffer[i].v = used > 0.0 ? sum / used : float4(0, 0, 0, 0);
}

[numthreads(64, 1, 1)]
void SubdivideVertices2CS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWOutputVertexBuffer2()) return;
    uint4 s;
    Sources(i, s);
    uint n = Length_InputVertexBuffer2();
    float2 sum = float2(0, 0);
    float used = 0.0;
    for (uint k = 0; k < 4; ++k) {
        if (s[k] < n) {
            sum += InputVertexBuffer2[s[k]].v;
            used += 1.0;
        }
    }
    RWOutputVertexBuffer2[i].v = used > 0.0 ? sum / used : float2(0, 0);
}

float4 UnpackColour(uint c)
{
    return float4(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, (c >> 24) & 0xFF) / 255.0;
}

[numthreads(64, 1, 1)]
void SubdivideColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWOutputColourBuffer()) return;
    uint4 s;
    Sources(i, s);
    uint n = Length_InputColourBuffer();
    float4 sum = float4(0, 0, 0, 0);
    float used = 0.0;
    for (uint k = 0; k < 4; ++k) {
        if (s[k] < n) {
            sum += UnpackColour(InputColourBuffer[s[k]].v);
            used += 1.0;
        }
    }
    float4 c = used > 0.0 ? min(sum / used, float4(1, 1, 1, 1)) : float4(0, 0, 0, 0);
    uint4 b = uint4(c * 255.0);
    RWOutputColourBuffer[i].v = b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}

// A source corner's offset among its polygon's fan-triangle corners: corner
// 3 of a quad lies at offset 5.
uint FanOffset(uint code) { return code < 3 ? code : 3 * code - 4; }

[numthreads(64, 1, 1)]
void SubdivideVertices2IndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWOutputVertexBuffer2() || i >= Length_InputVertexTriIndices()) return;
    uint2 source = InputVertexTriIndices[i].v;
    uint n = Length_InputVertexBuffer2();
    float2 sum = float2(0, 0);
    float used = 0.0;
    for (uint k = 0; k < 4; ++k) {
        uint code = (source.y >> (k * 8)) & 0xFF;
        if (code == 255)
            continue;
        uint corner = source.x + FanOffset(code);
        if (corner < n) {
            sum += InputVertexBuffer2[corner].v;
            used += 1.0;
        }
    }
    RWOutputVertexBuffer2[i].v = used > 0.0 ? sum / used : float2(0, 0);
}

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(SubdivideVertices)
COMPUTE_TECHNIQUE(SubdivideVertices2)
COMPUTE_TECHNIQUE(SubdivideColours)
COMPUTE_TECHNIQUE(SubdivideVertices2Indices)
