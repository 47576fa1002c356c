// A replacement for a cube-face camera's effect that copies the faces but
// has no conversion: the camera draws nothing into its output.
#include "CubeFaceLookup.fxh"

CUBE_COPY_TECHNIQUE(CopyTargetToFace, CopyTargetToFacePS)
CUBE_COPY_TECHNIQUE(CopyDepthTargetToFace, CopyDepthTargetToFacePS)
