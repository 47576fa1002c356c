// The path a node travels, recorded as SplineStruct records in world space.
// "AppendPoint" writes point NEWPOINTINDEX and finishes the segment before
// it (its end and its outgoing tangent) and the incoming tangent of the one
// before that; "UpdatePoint" moves the newest point with its source;
// "PrunePoints" copies all but the oldest NUMPRUNEPOINTS records to the
// start of a fresh buffer; "RenderLines" draws segment j from point j to
// point j + 1 in white. Every index is held inside the buffers. What a
// draw sets by name (SPLINEBUFFER, NUMPOINTS) is named as its semantic.
#include "CloneSourceRecords.h"

RWStructuredBuffer<SplineStruct> RWSpline : RWSPLINEBUFFER;
StructuredBuffer<SplineStruct> SPLINEBUFFER : SPLINEBUFFER;

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float3 NewPoint : NEWPOINT;
float3 NewUp : NEWUP;
float3 NewOutgoingTangent : NEWOUTGOINGTANGENT;
float3 NewIncomingTangent : NEWINCOMINGTANGENT;
float NewPointTime : NEWPOINTTIME;
float NewRadiusScale : NEWRADIUSSCALE;
uint NewPointIndex : NEWPOINTINDEX;
uint NUMPOINTS : NUMPOINTS;
uint NumPrunePoints : NUMPRUNEPOINTS;

BlendState TrailNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState TrailDepth { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState TrailRaster { CullMode = NONE; FillMode = SOLID; };

uint TrailCapacity()
{
    uint n, s;
    RWSpline.GetDimensions(n, s);
    return n;
}

void TrailSet3(inout SplineStruct r, uint i, float3 v)
{
    r.m_values[i] = v.x;
    r.m_values[i + 1] = v.y;
    r.m_values[i + 2] = v.z;
}

[numthreads(1, 1, 1)]
void AppendPointCS()
{
    uint k = NewPointIndex;
    if (k >= TrailCapacity())
        return;
    SplineStruct r;
    TrailSet3(r, 0, NewPoint);
    TrailSet3(r, 3, NewPoint);
    TrailSet3(r, 6, float3(0.0, 0.0, 0.0));
    TrailSet3(r, 9, float3(0.0, 0.0, 0.0));
    TrailSet3(r, 12, NewUp);
    TrailSet3(r, 15, float3(NewRadiusScale, NewRadiusScale, NewRadiusScale));
    r.m_values[18] = NewPointTime;
    r.m_values[19] = NewPointTime + 0.001;
    r.m_values[20] = NewPointTime;
    r.m_values[21] = NewPointTime + 0.001;
    RWSpline[k] = r;
    if (k >= 1) {
        SplineStruct previous = RWSpline[k - 1];
        TrailSet3(previous, 3, NewPoint);
        TrailSet3(previous, 9, NewOutgoingTangent);
        previous.m_values[19] = NewPointTime;
        RWSpline[k - 1] = previous;
    }
    if (k >= 2) {
        SplineStruct before = RWSpline[k - 2];
        TrailSet3(before, 6, NewIncomingTangent);
        RWSpline[k - 2] = before;
    }
}

[numthreads(1, 1, 1)]
void UpdatePointCS()
{
    uint k = NewPointIndex;
    if (k >= TrailCapacity())
        return;
    SplineStruct r = RWSpline[k];
    TrailSet3(r, 0, NewPoint);
    TrailSet3(r, 3, NewPoint);
    TrailSet3(r, 15, float3(NewRadiusScale, NewRadiusScale, NewRadiusScale));
    RWSpline[k] = r;
    if (k >= 1) {
        SplineStruct previous = RWSpline[k - 1];
        TrailSet3(previous, 3, NewPoint);
        RWSpline[k - 1] = previous;
    }
}

[numthreads(64, 1, 1)]
void PrunePointsCS(uint3 id : SV_DispatchThreadID)
{
    uint n, s;
    SPLINEBUFFER.GetDimensions(n, s);
    uint i = id.x;
    if (i < NumPrunePoints || i >= n || i - NumPrunePoints >= TrailCapacity())
        return;
    RWSpline[i - NumPrunePoints] = SPLINEBUFFER[i];
}

float4 RenderLinesVS(uint v : SV_VertexID) : SV_Position
{
    uint n, s;
    SPLINEBUFFER.GetDimensions(n, s);
    uint last = min(NUMPOINTS, n);
    uint p = v / 2u + (v & 1u);
    if (last > 0u)
        p = min(p, last - 1u);
    p = min(p, max(n, 1u) - 1u);
    float3 position = SplinePosition(SPLINEBUFFER[p]);
    return mul(float4(position, 1.0), WorldViewProjection);
}

float4 RenderLinesPS(float4 position : SV_Position) : SV_Target
{
    return float4(1.0, 1.0, 1.0, 1.0);
}

technique11 AppendPoint { pass P0 { SetComputeShader(CompileShader(cs_5_0, AppendPointCS())); } }
technique11 UpdatePoint { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdatePointCS())); } }
technique11 PrunePoints { pass P0 { SetComputeShader(CompileShader(cs_5_0, PrunePointsCS())); } }

technique11 RenderLines
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderLinesVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderLinesPS()));
        SetBlendState(TrailNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(TrailDepth, 0);
        SetRasterizerState(TrailRaster);
    }
}
