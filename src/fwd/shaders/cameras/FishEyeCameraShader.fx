// The fish-eye camera's conversion of its six cube faces: an equidistant
// fisheye around +Z whose inscribed circle spans "FISHEYEANGLE" radians.
#include "CubeFaceLookup.fxh"

float FishEyeAngle : FISHEYEANGLE;

CubeOutput CubeToFishEyePS(CubeScreenVertex input)
{
    float a = input.Ndc.y, b = input.Ndc.x;
    float r = sqrt(a * a + b * b);
    float theta = r * FishEyeAngle * 0.5;
    float psi = atan2(a, b);
    float3 d = normalize(float3(sin(theta) * cos(psi), sin(theta) * sin(psi), cos(theta)));
    return CubeSupersampled(d, 2);
}

CUBE_COPY_TECHNIQUE(CopyTargetToFace, CopyTargetToFacePS)
CUBE_COPY_TECHNIQUE(CopyDepthTargetToFace, CopyDepthTargetToFacePS)
CUBE_CONVERT_TECHNIQUE(CubeToFishEye, CubeFullScreenVS, CubeToFishEyePS)
