// Frustum culling of clone instances on the GPU. Each thread tests one
// entry of the source transform buffer: the object's bounds, carried to
// world space by the object matrix, the clone's own matrix and the clone
// transform, are tested against the view-projection of the view; entries
// that may be seen are appended to the destination buffers (with their
// inverse transpose, colour and previous transform at the same slot).
#include "CloneInstancing.h"

float3 BoundsMin : BOUNDSMIN;
float3 BoundsMax : BOUNDSMAX;
float4x4 ObjectWorld : OBJECTWORLD;
float4x4 CloneTransform : CLONETRANSFORM;
float4x4 CullingTransform0 : CULLINGTRANSFORM0;
float4x4 CullingTransform1 : CULLINGTRANSFORM1;
float CullingInflate : CULLINGINFLATE;
int HasCloneColours : SOURCEHASCLONECOLOURS;
int HasPreviousTransforms : SOURCEHASPREVIOUSTRANSFORMS;

StructuredBuffer<CloneMatrix> SourceTransforms : SRCCLONETRANSFORMBUFFER;
StructuredBuffer<CloneMatrix> SourcePreviousTransforms : SRCCLONEPREVIOUSTRANSFORMBUFFER;
StructuredBuffer<CloneMatrix> SourceInverseTransposes : SRCCLONEINVTRANSPOSETRANSFORMBUFFER;
StructuredBuffer<float4> SourceColours : SRCCLONECOLOURBUFFER;
StructuredBuffer<uint> SourceCount : SRCCLONECOUNTBUFFER;

RWStructuredBuffer<CloneMatrix> Transforms : RWCLONETRANSFORMBUFFER0;
RWStructuredBuffer<CloneMatrix> InverseTransposes : RWCLONEINVTRANSPOSETRANSFORMBUFFER0;
RWStructuredBuffer<float4> Colours : RWCLONECOLOURBUFFER0;
RWStructuredBuffer<CloneMatrix> PreviousTransforms : RWCLONEPREVIOUSTRANSFORMBUFFER0;

// Outside when all eight corners lie beyond one clip plane.
bool BoxInFrustum(float3 lo, float3 hi, float4x4 toClip)
{
    uint allOutside = 0x3F;
    for (uint corner = 0; corner < 8; ++corner) {
        float3 p = float3((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        float4 c = mul(float4(p, 1.0), toClip);
        uint outside = (c.x < -c.w ? 1u : 0u) | (c.x > c.w ? 2u : 0u) | (c.y < -c.w ? 4u : 0u) |
                       (c.y > c.w ? 8u : 0u) | (c.z < 0.0 ? 16u : 0u) | (c.z > c.w ? 32u : 0u);
        allOutside &= outside;
    }
    return allOutside == 0;
}

[numthreads(64, 1, 1)]
void CullClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    SourceTransforms.GetDimensions(count, stride);
    uint n = min(SourceCount[0], count);
    if (id.x >= n)
        return;
    uint cloneIndex;
    float4x4 t = CloneTransformOf(SourceTransforms[id.x], cloneIndex);
    float4x4 toWorld = mul(mul(ObjectWorld, t), CloneTransform);
    // The world-space box of the object's bounds under this clone.
    float3 lo = float3(3.4e38, 3.4e38, 3.4e38), hi = -lo;
    for (uint corner = 0; corner < 8; ++corner) {
        float3 p = float3((corner & 1) ? BoundsMax.x : BoundsMin.x, (corner & 2) ? BoundsMax.y : BoundsMin.y,
                          (corner & 4) ? BoundsMax.z : BoundsMin.z);
        float3 w = mul(float4(p, 1.0), toWorld).xyz;
        lo = min(lo, w);
        hi = max(hi, w);
    }
    lo -= CullingInflate;
    hi += CullingInflate;
    if (!BoxInFrustum(lo, hi, CullingTransform0) && !BoxInFrustum(lo, hi, CullingTransform1))
        return;
    uint slot = Transforms.IncrementCounter();
    Transforms[slot] = SourceTransforms[id.x];
    InverseTransposes[slot] = SourceInverseTransposes[id.x];
    if (HasCloneColours != 0)
        Colours[slot] = SourceColours[id.x];
    if (HasPreviousTransforms != 0)
        PreviousTransforms[slot] = SourcePreviousTransforms[id.x];
}

technique11 CullClonesSingleFrustum
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, CullClonesCS()));
    }
}
