// The 3D object collision affector: the obstacle is the signed distance
// volume of a linked object, built over the affector's cube from -1 to +1,
// which the pass reads as spanning the field's cube. A cell samples it at
// its field point (P + 1) / 2, a 2D cell in the volume's middle slice.
// The shell is length(2 InvGridSize) deep (in 2D that includes the 1.0 of
// InvGridSize.z).
#include "FieldCollisionCommon.fxh"

float CollisionDistance2D(float3 P)
{
    float3 at = float3((P.xy + 1.0) * 0.5, 0.5);
    return SDFVoxelTexture.SampleLevel(FilteredClampSampler, at, 0);
}

float CollisionDistance3D(float3 P)
{
    return SDFVoxelTexture.SampleLevel(FilteredClampSampler, (P + 1.0) * 0.5, 0);
}

float CollisionCellSize2D(float3 P) { return length(2.0 * InvGridSize); }
float CollisionCellSize3D(float3 P) { return length(2.0 * InvGridSize); }

#include "FieldCollisionPasses.fxh"
