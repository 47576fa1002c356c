#include "sdk/fbx/3ds/Records3ds.h"

namespace Tessarine::fbx {

void Ftk3dsInitKeyframeSettings(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsKeyframeSettings>& /*settings*/)
{}

void Ftk3dsReleaseKeyframeSettings(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsKeyframeSettings>& /*settings*/)
{}

void Ftk3dsGetKeyframeSettings(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::unique_ptr<Ftk3dsKeyframeSettings>& /*settings*/)
{}

void Ftk3dsPutKeyframeSettings(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsKeyframeSettings& /*settings*/)
{}

void Ftk3dsCopyKeyframeSettings(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/)
{}

void Ftk3dsPutAnimationLength(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsKeyframeSettings& /*settings*/)
{}

void Ftk3dsPutSegment(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsKeyframeSettings& /*settings*/)
{}

void Ftk3dsGetAnimationLength(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, Ftk3dsKeyframeSettings& /*settings*/)
{}

void Ftk3dsGetSegment(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, Ftk3dsKeyframeSettings& /*settings*/)
{}

void Ftk3dsInitCameraMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsCameraMotion>& /*motion*/, uint32_t /*positionKeys*/, uint32_t /*fovKeys*/, uint32_t /*rollKeys*/, uint32_t /*targetKeys*/)
{}

void Ftk3dsReleaseCameraMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsCameraMotion>& /*motion*/)
{}

uint32_t Ftk3dsCameraMotionCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsCameraMotionNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetCameraMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsCameraMotion>& /*motion*/)
{}

void Ftk3dsGetCameraMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsCameraMotion>& /*motion*/)
{}

void Ftk3dsPutCameraMotion(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsCameraMotion& /*motion*/)
{}

void Ftk3dsReadCameraMotion(Toolkit3ds& /*tk*/, ChunkNode3ds& /*cameraNode*/, ChunkNode3ds* /*targetNode*/, std::unique_ptr<Ftk3dsCameraMotion>& /*motion*/)
{}

void Ftk3dsCopyCameraMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopyCameraMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteCameraMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteCameraMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

void Ftk3dsInitObjectMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsObjectMotion>& /*motion*/, uint32_t /*positionKeys*/, uint32_t /*rotationKeys*/, uint32_t /*scaleKeys*/, uint32_t /*morphKeys*/, uint32_t /*hideKeys*/)
{}

void Ftk3dsReleaseObjectMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsObjectMotion>& /*motion*/)
{}

uint32_t Ftk3dsObjectMotionCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsObjectMotionNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetObjectMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsObjectMotion>& /*motion*/)
{}

void Ftk3dsGetObjectMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsObjectMotion>& /*motion*/)
{}

void Ftk3dsPutObjectMotion(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsObjectMotion& /*motion*/)
{}

void Ftk3dsReadObjectMotion(Toolkit3ds& /*tk*/, ChunkNode3ds& /*node*/, std::unique_ptr<Ftk3dsObjectMotion>& /*motion*/)
{}

void Ftk3dsCopyObjectMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopyObjectMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteObjectMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteObjectMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

void Ftk3dsInitOmniMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsOmniMotion>& /*motion*/, uint32_t /*positionKeys*/, uint32_t /*colorKeys*/)
{}

void Ftk3dsReleaseOmniMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsOmniMotion>& /*motion*/)
{}

uint32_t Ftk3dsOmniMotionCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsOmniMotionNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetOmniMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsOmniMotion>& /*motion*/)
{}

void Ftk3dsGetOmniMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsOmniMotion>& /*motion*/)
{}

void Ftk3dsPutOmniMotion(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsOmniMotion& /*motion*/)
{}

void Ftk3dsReadOmniMotion(Toolkit3ds& /*tk*/, ChunkNode3ds& /*node*/, std::unique_ptr<Ftk3dsOmniMotion>& /*motion*/)
{}

void Ftk3dsCopyOmniMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopyOmniMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteOmniMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteOmniMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

void Ftk3dsInitSpotMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsSpotMotion>& /*motion*/, uint32_t /*positionKeys*/, uint32_t /*colorKeys*/, uint32_t /*hotspotKeys*/, uint32_t /*falloffKeys*/, uint32_t /*rollKeys*/, uint32_t /*targetKeys*/)
{}

void Ftk3dsReleaseSpotMotion(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsSpotMotion>& /*motion*/)
{}

uint32_t Ftk3dsSpotMotionCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsSpotMotionNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetSpotMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsSpotMotion>& /*motion*/)
{}

void Ftk3dsGetSpotMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsSpotMotion>& /*motion*/)
{}

void Ftk3dsPutSpotMotion(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsSpotMotion& /*motion*/)
{}

void Ftk3dsReadSpotMotion(Toolkit3ds& /*tk*/, ChunkNode3ds& /*spotNode*/, ChunkNode3ds* /*targetNode*/, std::unique_ptr<Ftk3dsSpotMotion>& /*motion*/)
{}

void Ftk3dsCopySpotMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopySpotMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteSpotMotionByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteSpotMotionByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

} // namespace Tessarine::fbx
