// What the voxel illumination passes share: the slice axes of an advection
// direction and the seven-tap blur that spreads light sideways as it moves
// one voxel along the direction.
#ifndef VOXEL_GLOBAL_ILLUMINATION_COMMON_FXH
#define VOXEL_GLOBAL_ILLUMINATION_COMMON_FXH

// Light kept per voxel step along the advection direction.
#define VOXEL_ILLUMINATION_ATTENUATION 0.92

int3 LatDirection : LATDIRECTION;
int3 UpDirection : UPDIRECTION;

// Blur weights for offsets -3 to 3; they sum to 1.
static const float VoxelBlurWeights[7] = {7.0 / 86.0, 10.0 / 86.0, 15.0 / 86.0, 22.0 / 86.0,
                                          15.0 / 86.0, 10.0 / 86.0, 7.0 / 86.0};

bool VoxelInside(int3 p, uint3 size) { return all(p >= 0) && all(p < int3(size)); }
bool SliceInside(int2 p, uint2 size) { return all(p >= 0) && all(p < int2(size)); }

#endif
