// Clone To Transform Array: one clone at each active entry of a transform
// array of PointGPUElem records. "World" is identity: the entries' positions
// are used as they are.
#include "CloneSourceCommon.fxh"
#include "CloneSourceRecords.h"

float4x4 World : WORLD;

StructuredBuffer<PointGPUElem> TransformArray : TRANSFORMARRAYBUFFER;
uint TransformArrayNumPoints : TRANSFORMARRAYNUMPOINTS;

[numthreads(64, 1, 1)]
void GenerateCloneTransformsTransformArrayCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint n, stride;
    TransformArray.GetDimensions(n, stride);
    if (i < FirstClone || i >= CloneCount || i >= TransformArrayNumPoints || i >= n)
        return;
    PointGPUElem e = TransformArray[i];
    if (!(PointElemActive(e) > 0.0))
        return;
    float s = max(CloneScale, 0.0);
    float3 position = mul(float4(PointElemPosition(e), 1.0), World).xyz;
    float3 rotation = RotationAffectsClones != 0 ? PointElemRotation(e) : float3(0, 0, 0);
    float3 scale = ScaleAffectsClones != 0 ? PointElemScale(e) * s : float3(s, s, s);
    AppendCloneRecord(MakeCloneRecord(position, rotation, scale, i - FirstClone, float4(1, 1, 1, 1)));
}

technique11 GenerateCloneTransformsTransformArray { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsTransformArrayCS())); } }
