#pragma once
// Models, node attributes, poses, camera switchers and the scene settings of FBX 7, 6 and 5 files.
//
// The content readers the objects dispatch calls for "Model", "NodeAttribute", "GenericNode", "GlobalSettings" and
// "Pose" records are declared in FbxReaderObjects.h; this header declares the shared field readers behind them and
// the section readers the read sequences call.
//
// Files:
//   FbxReaderModels.cpp          models and node attributes (FBX 7 and 6), generic nodes, global settings
//   FbxReaderPoses.cpp           bind and rest poses, character poses, the camera switcher and its completion
//   FbxReaderSceneSettings.cpp   FBX 5 and 6 light, time and renderer settings, FBX 5 legacy settings and gobos

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxCamera;
class FbxCameraSwitcher;
class FbxDocument;
class FbxErrorState;
class FbxFieldFile;
class FbxIOSettings;
class FbxLight;
class FbxManager;
class FbxMarker;
class FbxNode;
class FbxNull;
class FbxObject;
class FbxReferenceList;
class FbxScene;
class FbxSkeleton;
struct FbxFileReader7Private;
struct FbxReaderContext6;
struct FbxSavedCameraVectors;

// ---- Models and node attributes ----

// "Version" (legacy mark below 232), "Shading", "Culling", "PostTargetRotation" and "UpTargetRotation" of the
// current model block, the same in FBX 7 and FBX 6.
void ReadModelVersionAndFlags(FbxFieldFile& file, FbxNode& node);
// The skeleton of the kind (0 root, 1 limb, 2 limb node, 3 effector) and its older fields.
void ReadSkeletonFields(FbxFieldFile& file, FbxSkeleton& skeleton, int kind);
// "Size" of the "Properties" block.
void ReadNullOldProperties(FbxFieldFile& file, FbxNull& null);
// "Properties" (or the "Color" channel tree), then the IK values of an IK effector. FBX 6 reads only the two reach
// values.
void ReadMarkerOldProperties(FbxFieldFile& file, FbxMarker& marker, bool version7);
// "Position", "Up", "LookAt", "ShowInfoOnMoving", "ShowAudio", "AudioColor", "CameraOrthoZoom".
void ReadCameraOldFields(FbxFieldFile& file, FbxCamera& camera);
// FBX 6 lights: the fields kept outside the property block.
void ReadLightOldFields6(FbxFieldFile& file, FbxLight& light);
// "PrecompFileContent" of a stereo camera, extracted through the container into the media folder (the given folder
// when not empty) when extraction is on and both precomposition names are set.
void ReadStereoPrecompContent(FbxFieldFile& file, FbxObject& stereoCamera, bool extract, const char* folder);

// The FBX 6 saved camera vectors (FbxSavedCameraVectors, kept in the reader's context): every FBX 6 camera read
// stores its position, up vector and interest position; the producer cameras of later models take them.
FbxSavedCameraVectors& SavedCameraVectors(FbxReaderContext6& reader);
// Back to zero; the FBX 6 reader calls this when a read starts.
void ResetSavedCameraVectors(FbxReaderContext6& reader);

// FBX 6: the node attribute of the subtype with its older fields; a non-empty full name is entered in the name map.
// Null for a subtype without a row or when the creation fails.
FbxObject* ReadNodeAttribute6(FbxReaderContext6& reader, const char* subtype, const char* name, const char* fullName,
                              FbxObject* reference);
// FBX 6: the attribute a model record names ("NodeAttributeName", "NodeAttributeRefTo") or a new one of the model's
// subtype; accept tells whether the model's attribute properties ('N' records) may be read into it.
bool ReadModelAttribute6(FbxReaderContext6& reader, FbxNode& node, const char* subtype, bool& accept,
                         FbxReferenceList* references);
// FBX 6, once after a read: textures get clean file names (and relative ones), cameras and lights the file names of
// the textures whose media names they hold.
bool ResolveMediaReferences6(FbxReaderContext6& reader, FbxDocument* document);

// ---- Poses and camera switchers ----

// "CameraId" and "CameraIndexName" of the current block into the switcher; true.
bool ReadCameraSwitcherFields(FbxFieldFile& file, FbxCameraSwitcher& switcher);
// FBX 6 and 5: the top-level "Switcher" block into the scene's camera switcher.
bool ReadSwitcher6(FbxReaderContext6& reader, FbxScene* scene);
// FBX 7 and 6 completion: the switcher's "Camera Index" value and keys, positions in its name list, become
// positions among the scene's cameras (1-based). FBX 5 works on the first layer's curve and its default value.
void RemapCameraSwitcherIndices(FbxScene* scene);
void RemapCameraSwitcherIndices5(FbxScene* scene);
// FBX 5: every "Pose" field of the current block: bind and rest poses, and, with characters, character poses.
void ReadPoses5(FbxReaderContext6& reader, FbxScene* scene);
void ReadPosesAndCharacterPoses5(FbxReaderContext6& reader, FbxScene* scene);

// Character poses nest: a pose scene may hold character poses of its own. Nested reads deeper than this fail with
// code 7.
constexpr int kMaxPoseSceneDepth = 8;
// The embedded FBX 5 read itself (the FBX 5 reader on the outer container): clears the scene and reads the current
// block into it. Defined by the FBX 5 reader; until it exists a stand-in reads nothing and answers false.
bool ReadEmbeddedFbx5Scene(FbxManager& manager, FbxIOSettings* settings, FbxFieldFile& file, FbxScene& scene,
                           FbxErrorState& status);
using FbxEmbeddedSceneRead = bool (*)(FbxManager&, FbxIOSettings*, FbxFieldFile&, FbxScene&, FbxErrorState&);
// The nested read of a pose scene in FBX 5 form from the container's current block, through the embedded read. The
// eight content options (models, materials, textures, shapes, gobos, pivots, animation, global settings) are off
// during the read and restored after it; legacyLayout sets the container's legacy-layout flag for the read (FBX 7
// and 6 files). A read nested deeper than kMaxPoseSceneDepth fails with code 7 without reading.
bool ReadNestedPoseScene(FbxManager& manager, FbxIOSettings* settings, FbxFieldFile& file, FbxScene& poseScene,
                         FbxErrorState& status, bool legacyLayout, FbxEmbeddedSceneRead read = ReadEmbeddedFbx5Scene);

// ---- Scene settings of FBX 5 and 6 files (the context's version tells which) ----

// Reset, then "AmbientRenderSettings", "FogOptions", "ShadowPlanes".
void ReadLightSettings(FbxReaderContext6& reader, FbxScene* scene);
void ReadAmbientSettings(FbxReaderContext6& reader, FbxScene* scene);
void ReadFogOptions(FbxReaderContext6& reader, FbxScene* scene);
void ReadShadowPlanes(FbxReaderContext6& reader, FbxScene* scene);
// "Settings": time mode, protocol, snapping, (FBX 6) the time line span, time markers.
void ReadTimeSettings(FbxReaderContext6& reader, FbxScene* scene);
// "RendererSetting": default camera and viewing mode.
void ReadRendererSettings(FbxReaderContext6& reader, FbxScene* scene);
// FBX 5 legacy layout: the camera settings reset, "RendererSetting", and "Settings" with the producer cameras.
void ReadLegacySettings5(FbxReaderContext6& reader, FbxScene* scene);
// One of the seven producer camera names ("Producer Perspective", "Producer Top", ...).
bool IsProducerCameraName(const char* name);
// "Model::Producer ..." and "Model::Camera Switcher" without the prefix ("Producer Bottom" only in FBX 6).
FbxText MapProducerCameraName(const char* name, int version);
// FBX 5 "GoboManager" block: the gobos given to the lights that name them.
void ReadGobos5(FbxReaderContext6& reader, FbxScene* scene);
// The FBX 5 camera reader on the current block, for the legacy producer cameras. Defined by the FBX 5 reader; until
// it exists a stand-in reads nothing.
bool ReadProducerCamera5(FbxReaderContext6& reader, FbxCamera& camera);

} // namespace Tessarine::fbx
