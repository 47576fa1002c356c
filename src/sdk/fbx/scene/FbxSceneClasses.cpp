// The scene model's classes and their rows: each class's creation routine is filled into its registration record
// from this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

namespace Tessarine::fbx {

void FbxInstallSceneClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxAnimLayer>(rows, FbxClassRow::AnimLayer);
    FbxInstallClassAllocator<FbxAudio>(rows, FbxClassRow::Audio);
    FbxInstallClassAllocator<FbxAudioLayer>(rows, FbxClassRow::AudioLayer);
    FbxInstallClassAllocator<FbxCamera>(rows, FbxClassRow::Camera);
    FbxInstallClassAllocator<FbxCameraStereo>(rows, FbxClassRow::CameraStereo);
    FbxInstallClassAllocator<FbxCameraSwitcher>(rows, FbxClassRow::CameraSwitcher);
    FbxInstallClassAllocator<FbxCollection>(rows, FbxClassRow::Collection);
    FbxInstallClassAllocator<FbxCollectionExclusive>(rows, FbxClassRow::CollectionExclusive);
    FbxInstallClassAllocator<FbxDisplayLayer>(rows, FbxClassRow::DisplayLayer);
    FbxInstallClassAllocator<FbxDocument>(rows, FbxClassRow::Document);
    FbxInstallClassAllocator<FbxDocumentInfo>(rows, FbxClassRow::DocumentInfo);
    FbxInstallClassAllocator<FbxGlobalSettings>(rows, FbxClassRow::GlobalSettings);
    FbxInstallClassAllocator<FbxLight>(rows, FbxClassRow::Light);
    FbxInstallClassAllocator<FbxMarker>(rows, FbxClassRow::Marker);
    FbxInstallClassAllocator<FbxNode>(rows, FbxClassRow::Node);
    FbxInstallClassAllocator<FbxNodeAttribute>(rows, FbxClassRow::NodeAttribute);
    FbxInstallClassAllocator<FbxNull>(rows, FbxClassRow::Null);
    FbxInstallClassAllocator<FbxScene>(rows, FbxClassRow::Scene);
    FbxInstallClassAllocator<FbxSelectionNode>(rows, FbxClassRow::SelectionNode);
    FbxInstallClassAllocator<FbxSelectionSet>(rows, FbxClassRow::SelectionSet);
    FbxInstallClassAllocator<FbxSkeleton>(rows, FbxClassRow::Skeleton);
    FbxInstallClassAllocator<FbxThumbnail>(rows, FbxClassRow::Thumbnail);
    FbxInstallClassAllocator<FbxVideo>(rows, FbxClassRow::Video);
}

} // namespace Tessarine::fbx
