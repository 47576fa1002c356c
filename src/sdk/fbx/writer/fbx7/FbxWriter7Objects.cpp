// The objects section of an FBX 7 file: object identifiers, record headers and the passes over the object kinds.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneReference.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/shading/FbxBindingOperator.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxProceduralTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"

#include <algorithm>

namespace Tessarine::fbx {

int64_t FbxFileWriter7Impl::ObjectReference(const FbxObject* object) { return objectIds.IdOf(object); }

bool FbxFileWriter7Impl::WriteObjectHeader(FbxObject* object, const char* recordName, const char* subType)
{
    if (!fieldFile || !object || !recordName || !subType) return false;
    FbxFieldFile& file = *fieldFile;
    FbxObject* source = object->GetInstanceSource();
    file.FieldWriteBegin(recordName);
    file.FieldWriteInt64(ObjectReference(object));
    file.FieldWriteObjectName(object->GetNameWithTypePrefix().GetChars());
    file.FieldWriteString(subType);
    if (source) {
        FbxText referenceName;
        if (!references || !references->FindReferenceName(source, referenceName)) return false;
        file.FieldWriteString("ReferenceTo");
        file.FieldWriteString(referenceName);
    }
    FbxObject* own = object->GetDocument();
    if (own && own != writtenDocument) {
        file.FieldWriteString("Doc");
        file.FieldWriteInt64(ObjectReference(own));
    }
    return true;
}

void FbxFileWriter7Impl::CollectObjectsOfClass(FbxDocument* from, const FbxClassHandle& classId,
                                               std::vector<FbxObject*>& list, const FbxObject* skip)
{
    if (!from) return;
    // Every document once (a sub-document reachable on two paths, or a cycle, is walked once).
    std::vector<FbxDocument*> documents;
    CollectDocuments(documents, from);
    FbxPairArray entries;
    FbxInstanceDepthCache depths;
    const bool generic = classId == FbxObject::StaticClassId();
    for (FbxDocument* walked : documents) {
        const FbxObjectProperty& root = walked->RootProperty();
        const int32_t count = root.GetSrcObjectCount();
        for (int32_t i = 0; i < count; ++i) {
            FbxObject* object = root.GetSrcObject(i);
            if (!object || object == skip || !object->Is(classId)) continue;
            if (generic && !FbxGenericObjectFilter{&definitions}.Accept(object)) continue;
            FbxCollectByInstanceDepth(entries, object, &depths);
        }
    }
    // Instances after their sources; objects of one depth in the order met (appended, then one stable sort: no
    // quadratic insertion).
    entries.StableSortByValue();
    list.reserve(list.size() + static_cast<size_t>(entries.GetCount()));
    for (const FbxPairArrayItem& entry : entries) list.push_back(entry.object);
}

template <typename T>
bool FbxFileWriter7Impl::WriteObjectsOfClass(FbxDocument* from, bool (FbxFileWriter7Impl::*write)(T*))
{
    if (cancelled || !from) return false;
    std::vector<FbxObject*> list;
    CollectObjectsOfClass(from, T::StaticClassId(), list);
    for (FbxObject* object : list) {
        if (cancelled) break;
        T* typed = FbxWriterCast<T>(object);
        if (typed && object->GetObjectFlags(FbxObject::FlagSavable)) (this->*write)(typed);
    }
    return true;
}

bool FbxFileWriter7Impl::WriteAnimationObjects(FbxDocument* from)
{
    return WriteObjectsOfClass(from, &FbxFileWriter7Impl::WriteAnimationStack) &&
           WriteObjectsOfClass(from, &FbxFileWriter7Impl::WriteAnimationCurve) &&
           WriteObjectsOfClass(from, &FbxFileWriter7Impl::WriteAnimationCurveNode) &&
           WriteObjectsOfClass(from, &FbxFileWriter7Impl::WriteAnimationLayer) &&
           WriteObjectsOfClass(from, &FbxFileWriter7Impl::WriteAudioLayer) &&
           WriteObjectsOfClass(from, &FbxFileWriter7Impl::WriteAudio);
}

bool FbxFileWriter7Impl::WriteGlobalSettingsInObjects(FbxDocument* from)
{
    if (FbxScene* asScene = FbxWriterCast<FbxScene>(from)) WriteGlobalSettings(asScene->GetGlobalSettings());
    return true;
}

void FbxFileWriter7Impl::WriteObjectsSection(FbxDocument* from)
{
    if (!from || !fieldFile) return;
    FbxFieldFile& file = *fieldFile;
    WriteSectionBanner(" Object properties");
    file.FieldWriteBegin("Objects");
    file.FieldWriteBlockBegin();
    using Impl = FbxFileWriter7Impl;
    if (FbxScene* asScene = FbxWriterCast<FbxScene>(from)) {
        if (!cancelled) writer->WritePluginParameters(fieldFile, true);
        if (!cancelled && BoolOption("Export|AdvOptGrp|Fbx|Model", true)) {
            WriteObjectsOfClass(from, &Impl::WriteNodeAttribute);
            if (!cancelled) WriteGeometryWeightedMaps(from);
        }
        if (!cancelled && asScene->GetRootNode()) WriteModels(asScene);
        WriteObjectsOfClass(from, &Impl::WriteGenericNode);
        WriteObjectsOfClass(from, &Impl::WritePose);
        WriteObjectsOfClass(from, &Impl::WriteMaterial);
        WriteObjectsOfClass(from, &Impl::WriteSkin);
        WriteObjectsOfClass(from, &Impl::WriteCluster);
        WriteObjectsOfClass(from, &Impl::WriteVertexCacheDeformer);
        WriteObjectsOfClass(from, &Impl::WriteBlendShape);
        WriteObjectsOfClass(from, &Impl::WriteBlendShapeChannel);
        if (!cancelled) WriteVideos(from);
        WriteObjectsOfClass(from, &Impl::WriteFileTexture);
        WriteCaches(from);
        WriteObjectsOfClass(from, &Impl::WriteImplementation);
        WriteObjectsOfClass(from, &Impl::WriteBindingTable);
        WriteObjectsOfClass(from, &Impl::WriteBindingOperator);
        WriteObjectsOfClass(from, &Impl::WriteLayeredTexture);
        WriteObjectsOfClass(from, &Impl::WriteProceduralTexture);
        if (!cancelled && BoolOption("Export|AdvOptGrp|Fbx|Character", true)) {
            WriteCharacterPoses(asScene);
            if (!cancelled) WriteControlSetPlugs(asScene);
        }
        WriteObjectsOfClass(from, &Impl::WriteContainer);
        if (!cancelled) WriteSelectionNodes(from);
        if (!cancelled) WriteSelectionSets(from);
        if (!cancelled) WriteCollections(from);
        WriteObjectsOfClass(from, &Impl::WriteSceneReference);
        if (!cancelled && (BoolOption("Export|AdvOptGrp|Fbx|Constraint", true) ||
                           BoolOption("Export|AdvOptGrp|Fbx|Character", true))) {
            WriteConstraints(from);
        }
        if (!cancelled) WriteAnimationObjects(from);
    } else {
        WriteObjectsOfClass(from, &Impl::WriteMaterial);
        if (!cancelled) WriteVideos(from);
        WriteObjectsOfClass(from, &Impl::WriteFileTexture);
        WriteObjectsOfClass(from, &Impl::WriteImplementation);
        WriteObjectsOfClass(from, &Impl::WriteBindingTable);
        WriteObjectsOfClass(from, &Impl::WriteBindingOperator);
        WriteObjectsOfClass(from, &Impl::WriteLayeredTexture);
        WriteObjectsOfClass(from, &Impl::WriteProceduralTexture);
        if (!cancelled) WriteCollections(from);
        WriteObjectsOfClass(from, &Impl::WriteThumbnail);
        WriteObjectsOfClass(from, &Impl::WriteNodeAttribute);
        WriteObjectsOfClass(from, &Impl::WriteModel);
        if (!cancelled) WriteAnimationObjects(from);
    }
    int major = 0;
    int minor = 0;
    int revision = 0;
    SplitFileVersion(file.SectionVersion(0), major, minor, revision);
    if (!cancelled && minor == 0) WriteGlobalSettingsInObjects(from);
    if (!cancelled) WriteGenericObjects(from);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Caches have no class of their own here: the objects of the registered "FbxCache" class, when there is one.
bool FbxFileWriter7Impl::WriteCaches(FbxDocument* from)
{
    if (cancelled || !from) return false;
    const FbxClassHandle cacheClass = manager->FindClassByName("FbxCache");
    if (!cacheClass.IsValid()) return true;
    std::vector<FbxObject*> list;
    CollectObjectsOfClass(from, cacheClass, list);
    for (FbxObject* object : list) {
        if (cancelled) break;
        if (object->GetObjectFlags(FbxObject::FlagSavable)) WriteCache(object);
    }
    return true;
}

} // namespace Tessarine::fbx
