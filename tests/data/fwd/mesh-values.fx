// What a mesh block hands its effects. Dispatch: each thread counts itself
// into Out[0]; thread 0 writes the block's values into Out[1..6]; thread i
// below 64 writes the i-th index of the context's index buffer into
// Out[8 + i]. Draw: the vertex shader places vertex id v at Positions[v].
uint UniqueId : MESHGEOMETRYUNIQUEID;
uint VertexBase : VERTEXBASEINDEX;
uint Triangles : NUMTRIANGLES;
uint Instances : INSTANCECOUNT;
uint PerInstance : NUMTRIANGLESPERINSTANCE;
int SourcesActive : SOURCEVERTEXINDEXBUFFERACTIVE;
StructuredBuffer<uint> Sources : SOURCEVERTEXINDEXBUFFER;
StructuredBuffer<uint> Corners : OBJECTINDEXBUFFER;
StructuredBuffer<float4> Positions;
RWStructuredBuffer<uint> Out;

[numthreads(64, 1, 1)]
void CS(uint3 id : SV_DispatchThreadID)
{
    uint before;
    InterlockedAdd(Out[0], 1, before);
    if (id.x == 0) {
        Out[1] = UniqueId;
        Out[2] = VertexBase;
        Out[3] = Triangles;
        Out[4] = Instances;
        Out[5] = PerInstance;
        Out[6] = uint(SourcesActive);
        Out[7] = Sources[0];
    }
    uint corners, stride;
    Corners.GetDimensions(corners, stride);
    if (id.x < 64 && id.x < corners) Out[8 + id.x] = Corners[id.x];
}

struct VSOut { float4 Pos : SV_Position; };
VSOut VS(uint v : SV_VertexID) { VSOut o; o.Pos = Positions[v]; return o; }
float4 PS(VSOut i) : SV_Target { return float4(0.25, 0.25, 0.25, 1); }

technique11 Values { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
technique11 Structured { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); } }
