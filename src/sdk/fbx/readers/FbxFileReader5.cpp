// The FBX 5 reader: opening (by name, file object or stream), the layout decision and the read sequence that hands
// the models, objects, settings, poses and takes to their readers, ending with the FBX 5 fix-ups.
//
// Numbers are parsed by the container without the process locale: a read never touches the locale.
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxReaderCreate.h"
#include "sdk/fbx/readers/FbxReaderModels.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/readers/FbxReaderShared.h"
#include "sdk/fbx/readers/FbxReaderShading.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNameConverter.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneCheck.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

#include <utility>

#include <cstring>

namespace Tessarine::fbx {

namespace {

// Fills a scene from an FBX 5 field container in passes that build on one another: objects are
// created and registered by name, names are then resolved into connections, duplicates are merged,
// and takes and fix-ups follow. The context carries the container, the settings and the name
// tables to the free reader functions, which can come back to this class through its reader
// pointer. The container is either the reader's own, made by an open call and deleted by
// CloseFile, or one lent for the length of a single Read.
constexpr const char* kProducerNames[] = {"Producer Perspective", "Producer Top",  "Producer Front", "Producer Back",
                                          "Producer Right",       "Producer Left", "Producer Bottom"};

// Whole names are compared with regard to case, so "Producer Top" matches and "producer top" does
// not.
bool IsProducerName(const char* name)
{
    for (const char* producer : kProducerNames)
        if (std::strcmp(name, producer) == 0) return true;
    return false;
}

// Tells OpenWith which of its source arguments to use; the callers pass null for the others.
enum OpenHow { kOpenName, kOpenFileObject, kOpenStream };

} // namespace

// The number alone settles all versions but 5.8.0: 5.7.9 is legacy, 5.8.1 and 6.0.0 are not. For
// 5.8.0 the presence of a "Definitions" section decides, and hasDefinitions is ignored for the
// rest.
bool IsLegacyFbx5Layout(int major, int minor, int revision, bool hasDefinitions)
{
    if (major < 5 || (major == 5 && minor < 8)) return true;
    if (major == 5 && minor == 8 && revision == 0) return !hasDefinitions;
    return false;
}

// The caller owns the reader returned.
FbxFileReader* NewFbxFileReader5(FbxManager& manager, FbxImporter* importer, int readerId)
{
    return new FbxFileReader5(manager, importer, readerId);
}

// ---- Construction ----

FbxFileReader5::FbxFileReader5(FbxManager& manager, FbxImporter* importer, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status), mImporter(importer), mContext(manager, GetStatus())
{
    mContext.version = 5;
    // ReadProducerCamera5 casts this pointer back to FbxFileReader5 on the strength of version 5,
    // so the two values must be set together.
    mContext.reader = this;
    // Names differing only in case are separate keys in these three tables.
    mLookAt.SetCaseSensitive(true);
    mUpVector.SetCaseSensitive(true);
    mCameraBackgrounds.SetCaseSensitive(true);
    FbxFileReader5::SetIOSettingsObject(importer != nullptr ? importer->IOSettingsObject() : nullptr);
}

FbxFileReader5::~FbxFileReader5()
{
    // CloseFile reports an error when there is no container; the test keeps the destruction of an
    // unopened reader from writing one into a status object that may be shared.
    if (mOwnContainer != nullptr) CloseFile();
    if (mHeaderSceneInfo != nullptr) mHeaderSceneInfo->Destroy();
    ClearTakes();
}

void FbxFileReader5::ClearTakes() { mTakes.DeleteAll(); }

// The missing options are added before the settings are handed on. The base class and the context
// must get the same object, because the read functions here ask the context for their options.
void FbxFileReader5::SetIOSettingsObject(FbxIOSettings* settings)
{
    if (settings != nullptr) FillFbxReaderSettings(*settings);
    FbxFileReader::SetIOSettingsObject(settings);
    mContext.settings = settings;
}

// Answers 0, 0, 0 while there is no current container.
void FbxFileReader5::QueryFileVersion(int& major, int& minor, int& revision)
{
    major = minor = revision = 0;
    if (mContext.container != nullptr) SplitFileVersion(mContext.container->SectionVersion(0), major, minor, revision);
}

// ---- Opening ----

bool FbxFileReader5::OpenWith(int how, const char* path, FbxFileAccess* file, FbxStream* stream, void* streamData)
{
    // A second open without a close reuses the container, so the cache size option has an effect
    // only when the container is made.
    if (mOwnContainer == nullptr) {
        mOwnContainer = new FbxFieldFile(0, &GetStatus());
        mOwnContainer->SetCacheSize(mContext.IntOption("Import|AdvOptGrp|Cache|CacheSize", 8));
    }
    mContext.container = mOwnContainer;
    FbxFileHeaderRecord local;
    // With an importer the header values land in its own record, where they outlast this call;
    // otherwise a local record takes them just for the camera resolution below.
    FbxFileHeaderRecord* header = mImporter != nullptr ? mImporter->FileHeaderRecord() : nullptr;
    if (header == nullptr) header = &local;
    bool opened = false;
    switch (how) {
    case kOpenName:
        opened = mOwnContainer->OpenFile(path, this, header);
        break;
    case kOpenFileObject:
        opened = mOwnContainer->OpenFileObject(file, this, header);
        break;
    default:
        opened = mOwnContainer->OpenStream(stream, streamData, this, header);
        break;
    }
    // The resolution is passed on when both sizes are nonzero and the second text is filled; the
    // first text may be empty.
    if (opened && header->value1 != 0 && header->value2 != 0 && !header->text2.IsEmpty()) {
        SetCameraResolution(header->text1.GetChars(), header->text2.GetChars(), static_cast<double>(header->value1),
                            static_cast<double>(header->value2));
    }
    return opened;
}

bool FbxFileReader5::OpenFileName(const char* fileName)
{
    // A null or empty name is refused before OpenWith, so no container is made for it.
    if (fileName == nullptr || *fileName == '\0') {
        GetStatus().SetError(FbxErrorState::UnknownError, "Unable to open file %s", "");
        return false;
    }
    const FbxText path = FbxReaderFullPath(fileName);
    return OpenWith(kOpenName, path.GetChars(), nullptr, nullptr, nullptr);
}

// The flags have no influence; this is the same as opening by name.
bool FbxFileReader5::OpenFileNameWithFlags(const char* fileName, int) { return OpenFileName(fileName); }

bool FbxFileReader5::OpenFileObject(FbxFileAccess* file)
{
    return OpenWith(kOpenFileObject, nullptr, file, nullptr, nullptr);
}

bool FbxFileReader5::OpenStream(FbxStream* stream, void* streamData)
{
    return OpenWith(kOpenStream, nullptr, nullptr, stream, streamData);
}

// Closing comes before deleting: when Close fails, the container and both pointers stay as they
// were and the call can be repeated.
bool FbxFileReader5::CloseFile()
{
    if (mOwnContainer == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Unknown error");
        return false;
    }
    if (!mOwnContainer->Close()) return false;
    // The context may point to a lent container, which must not be forgotten here.
    if (mContext.container == mOwnContainer) mContext.container = nullptr;
    delete mOwnContainer;
    mOwnContainer = nullptr;
    return true;
}

bool FbxFileReader5::HasOpenFile() const { return mOwnContainer != nullptr; }

// The reader keeps ownership and destroys the object in its destructor, so the pointer must not be
// used after that.
FbxObject* FbxFileReader5::HeaderSceneInfo() { return mHeaderSceneInfo; }

// The records belong to the reader; ClearTakes deletes them, at the latest on destruction.
FbxDynArray<FbxTakeRecord*>* FbxFileReader5::HeaderTakeList() { return &mTakes; }

// The folder goes straight to the container and is not remembered here, so the call has an effect
// only after an open.
void FbxFileReader5::SetMediaFolder(const char* folder)
{
    if (mOwnContainer != nullptr) mOwnContainer->SetMediaFolder(folder);
}

// ---- Layout and password ----

void FbxFileReader5::DecideLegacyLayout(bool openSection)
{
    FbxFieldFile* file = mContext.container;
    if (file == nullptr) return;
    int major = 0, minor = 0, revision = 0;
    SplitFileVersion(file->SectionVersion(0), major, minor, revision);
    if (major == 5 && minor == 8 && revision == 0) {
        // With openSection no project is open yet, so one is opened just to count the field and
        // closed again. Without it the caller has already opened the project, as Read does, and
        // opening it here would disturb that state.
        if (openSection) {
            if (!file->OpenProject()) return;
            const bool definitions = file->FieldInstanceCount("Definitions") > 0;
            file->CloseProject();
            file->SetLegacyLayout(!definitions);
        } else {
            file->SetLegacyLayout(file->FieldInstanceCount("Definitions") == 0);
        }
        return;
    }
    // Version 5.8.0 has returned above, so the last argument cannot change the answer.
    file->SetLegacyLayout(IsLegacyFbx5Layout(major, minor, revision, true));
}

// No container or an unprotected file passes whatever the password is. For a protected file a null
// password is tried as an empty one.
bool FbxFileReader5::CheckPassword(const char* password)
{
    FbxFieldFile* file = mContext.container;
    if (file == nullptr || !file->IsPasswordProtected()) return true;
    return file->CheckPassword(password != nullptr ? password : "");
}

// ---- The read ----

bool FbxFileReader5::Read(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    // The cast below is valid only because of this class test.
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Document not supported");
        return false;
    }
    return Read(static_cast<FbxScene*>(document), nullptr);
}

// Without a container the reader's own one is read; a given container is used for this call and
// stays the caller's. The scene is emptied even when opening the project or the password check has
// failed, so a failed read does not leave the earlier content behind.
bool FbxFileReader5::Read(FbxScene* scene, FbxFieldFile* container)
{
    if (scene == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "Invalid document handle");
        return false;
    }
    bool ok = true;
    mScene = scene;
    mContext.fullNameMap.Clear();
    // A nested read puts this pointer back at the end, so the context does not keep the lent
    // container.
    FbxFieldFile* const previous = mContext.container;
    const bool embedded = container != nullptr;
    if (embedded) mContext.container = container;
    else mContext.container = mOwnContainer;
    FbxFieldFile* const file = mContext.container;

    if (file == nullptr) {
        GetStatus().SetError(FbxErrorState::UnknownError, "File not opened");
        // Index -1 means that no project is open yet: it is opened here and the layout decided
        // from its fields. An already open project keeps its layout, and for the reader's own
        // container it is rewound first.
        ok = false;
    } else if (file->CurrentProjectIndex() == -1) {
        if (!file->OpenProject()) {
            GetStatus().SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", {file->OpenedFileName()},
                                   "it holds no records to read");
            ok = false;
        } else {
            DecideLegacyLayout(false);
        }
        // A lent container is read without a password check.
        if (ok && !embedded) {
            const FbxText password = mContext.TextOption("Import|AdvOptGrp|FileFormat|Fbx|Password", "");
            if (!CheckPassword(password.GetChars())) {
                GetStatus().SetError(FbxErrorState::InvalidPassword, "Wrong password");
                ok = false;
            }
        }
    } else if (!embedded) {
        file->FieldReadRewindBlock();
        const FbxText password = mContext.TextOption("Import|AdvOptGrp|FileFormat|Fbx|Password", "");
        if (!CheckPassword(password.GetChars())) {
            GetStatus().SetError(FbxErrorState::InvalidPassword, "Wrong password");
            ok = false;
        }
    }

    // The tables hold plain pointers to objects of the previous read, so they are emptied together
    // with the scene.
    scene->Clear();
    mContext.modelTable.Clear();
    mLookAt.Clear();
    mUpVector.Clear();
    mCameraBackgrounds.Clear();
    mObjectTypes.clear();

    if (ok) {
        const bool legacy = file->IsLegacyLayout();
        // The type names collected here drive ReadObjectsSection, which reads no type missing from
        // this list.
        if (!legacy && file->FieldReadBegin("Definitions")) {
            if (file->FieldReadBlockBegin()) {
                const int count = file->FieldInstanceCount("ObjectType");
                for (int i = 0; i < count; ++i) {
                    if (!file->FieldReadBeginAt("ObjectType", i)) continue;
                    const FbxText name = file->FieldReadText();
                    bool known = false;
                    // A type listed twice is kept once; otherwise ReadObjectsSection would create
                    // all objects of that type a second time.
                    for (const FbxText& type : mObjectTypes) known = known || type == name;
                    if (!known) mObjectTypes.push_back(name);
                    file->FieldReadEnd();
                }
                file->FieldReadBlockEnd();
            }
            file->FieldReadEnd();
        }
        ReadSwitcher6(mContext, scene);
        // The model and object passes search from the top of the block again, wherever the calls
        // above have left the position.
        file->FieldReadRewindBlock();

        if (legacy) ok = ReadLegacyModels(scene);
        else ReadObjectsSection(scene);

        if (FbxNode* root = scene->GetRootNode()) {
            // The old entry goes first, so that records naming "Model::Scene" lead to this scene's
            // root node.
            mContext.fullNameMap.Remove(FbxText("Model::Scene"));
            MapObject(mContext, "Model::Scene", root);
        }
        // Children, the clusters' bones and the look-at and up-vector targets, all named by model name.
        if (ok && legacy) ok = ResolveLegacyHierarchy(mContext, scene->GetRootNode(), mLookAt, mUpVector);
        // This runs before the later passes look objects up by name, so they no longer find the
        // producer nodes that were removed.
        if (!legacy) MoveProducerCameras(scene);

        if (ok) {
            ConnectCameraBackgroundTextures(scene);
            MergeDuplicateTextures(scene);
            MergeDuplicateMaterials(scene);
            if (mContext.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|Texture", true)) ReadMedia5(mContext, scene);
            if (mContext.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|Gobo", true)
                && file->FieldReadBegin("GoboManager")) {
                if (file->FieldReadBlockBegin()) {
                    ReadGobos5(mContext, scene);
                    file->FieldReadBlockEnd();
                }
                file->FieldReadEnd();
            }
            if (mContext.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|Character", true))
                ReadLegacyCharacters5(mContext, scene);
            ReadGenericPersistence(scene);
            if (mContext.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|Global_Settings", true)) {
                // The newer layout keeps these settings inside a "Version5" block, which must be
                // entered before the same fields can be found; the legacy layout has them directly
                // at the top.
                if (!legacy) {
                    if (file->FieldReadBegin("Version5")) {
                        if (file->FieldReadBlockBegin()) {
                            ReadLightSettings(mContext, scene);
                            ReadTimeSettings(mContext, scene);
                            ReadRendererSettings(mContext, scene);
                            file->FieldReadBlockEnd();
                        }
                        file->FieldReadEnd();
                    }
                } else {
                    ReadLightSettings(mContext, scene);
                    ReadLegacySettings5(mContext, scene);
                }
            }
            if (!legacy) ReadConnections5(mContext);
            // FBX 5 takes follow the include group's animation switch, not the FBX format's.
            if (mContext.BoolOption("Import|IncludeGrp|Animation", true) && mTakes.GetCount() > 0) {
                // Takes are read after the objects and connections they animate. With an empty
                // take list this step is skipped and the result stays as it is.
                FbxTakeReader takes(mContext, &mTakes);
                ok = ReadTakes5(takes, scene);
            }
        }
    }

    // The relaxed option drops two tests: the cycle check here and the InvalidFile test at the
    // end.
    const bool relaxed = mContext.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", false);
    if (!relaxed) {
        // The check runs on a failed read too, so its findings can join the error already noted,
        // but it cannot turn a failure into success.
        FbxSceneCheck check(scene, &GetStatus());
        if (!check.Validate(FbxSceneCheck::eCheckCycles)) ok = false;
    }
    // The fix-ups ask the current container for its layout, so they must come before a lent
    // container is replaced by the previous one.
    if (ok) ApplyFixUps(scene);

    if (embedded) mContext.container = previous;
    mObjectTypes.clear();
    // KeepInScene does nothing once this is null, so late calls cannot attach objects to a scene
    // that is no longer being read.
    mScene = nullptr;
    // A record reader may note InvalidFile without its caller seeing a failure; this turns such a
    // read into false at the end.
    if (!relaxed && ok && GetStatus().GetCode() == FbxErrorState::InvalidFile) ok = false;
    return ok;
}

// Models stand directly in the top block here. All are first connected to the scene, and
// ResolveLegacyHierarchy sets the parents afterwards, because a model may name children that come
// later in the file. The answer is false only for InvalidFile.
bool FbxFileReader5::ReadLegacyModels(FbxScene* scene)
{
    FbxFieldFile& file = *mContext.container;
    const int count = file.FieldInstanceCount("Model");
    for (int i = 0; i < count; ++i) {
        // No index is given, so the loop depends on FieldReadEnd below moving past the model just
        // read.
        if (!file.FieldReadBegin("Model")) break;
        const char* name = FbxObject::StripNamePrefix(file.FieldReadText());
        FbxNode* node = FbxNode::Create(mContext.manager, name);
        if (node != nullptr) {
            scene->RootProperty().ConnectSrcObject(node, 0);
            // The table gets the node even when it has no block, whereas the full-name map gets it
            // only after its block was read.
            mContext.modelTable.Add(node->GetName(), node);
            if (file.FieldReadBlockBegin()) {
                ReadModel(*node);
                file.FieldReadBlockEnd();
                MapObject(mContext, node->GetName(), node);
                // Poses and other records name the model with its prefix ("Model::name").
                MapObject(mContext, node->GetNameWithTypePrefix().GetChars(), node);
            }
        }
        file.FieldReadEnd();
        // The test stands after FieldReadEnd, so the field is closed even when the loop stops
        // early. Other error codes do not stop it.
        if (GetStatus().GetCode() == FbxErrorState::InvalidFile) break;
    }
    return GetStatus().GetCode() != FbxErrorState::InvalidFile;
}

// Objects are read type by type in the order of the "Definitions" list, not in file order. With
// types Model and Texture and two models and one texture, the order is Model 0, Model 1, Texture
// 0, however they are mixed in the section. An empty type list reads nothing.
void FbxFileReader5::ReadObjectsSection(FbxScene* scene)
{
    FbxFieldFile& file = *mContext.container;
    if (!file.FieldReadBegin("Objects")) return;
    if (file.FieldReadBlockBegin()) {
        for (const FbxText& type : mObjectTypes) {
            const int count = file.FieldInstanceCount(type.GetChars());
            for (int i = 0; i < count; ++i) {
                if (!file.FieldReadBeginAt(type.GetChars(), i)) continue;
                // The two texts are read in file order, full name first and subtype second, so
                // these lines must not be swapped.
                const FbxText fullName = file.FieldReadText();
                const FbxText subtype = file.FieldReadText();
                if (file.FieldReadBlockBegin()) {
                    FbxObjectRecord record;
                    record.type = type.GetChars();
                    record.subtype = subtype.GetChars();
                    record.fullName = fullName.GetChars();
                    // The record carries both forms: "Model::Cube" as the full name and "Cube" as
                    // the name.
                    record.name = FbxObject::StripNamePrefix(fullName.GetChars());
                    record.container = scene;
                    record.scene = scene;
                    record.version = 5;
                    ReadObject5(mContext, record);
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// Producer cameras live in the scene's camera settings instead of the node tree. Their values are
// copied there and the nodes that carried them are destroyed; a camera switcher found on the way
// is registered and its node stays.
void FbxFileReader5::MoveProducerCameras(FbxScene* scene)
{
    FbxSceneCameraSettings* settings = scene->GetCameraSettings();
    if (settings == nullptr) return;
    // Nodes are only noted during the walk, since removing table entries inside the loop would
    // shift the indices it still has to visit.
    std::vector<FbxNode*> removed;
    for (int32_t i = 0; i < mContext.modelTable.GetCount(); ++i) {
        auto* node = static_cast<FbxNode*>(mContext.modelTable.GetAt(i));
        if (node == nullptr) continue;
        if (FbxCamera* camera = node->GetCamera()) {
            // A node whose camera could not be copied is not noted and stays in the scene as an
            // ordinary camera.
            if (IsProducerName(node->GetName()) && settings->CopyProducerCamera(node->GetName(), camera))
                removed.push_back(node);
        }
        if (auto* switcher = FbxDeformCast<FbxCameraSwitcher>(node->GetNodeAttribute()))
            settings->SetCameraSwitcher(switcher);
    }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        FbxNode* node = *it;
        // Both tables must drop the node before it is destroyed, while its name can still be read;
        // a later lookup would otherwise return a dead pointer. For "Producer Top" the second key
        // is "Model::Producer Top".
        mContext.modelTable.Remove(node->GetName());
        FbxText fullName("Model::");
        fullName += node->GetName();
        mContext.fullNameMap.Remove(fullName);
        node->Destroy();
    }
}

// The table maps a texture name to the camera that wants it, and this pass can run only after all
// textures exist.
void FbxFileReader5::ConnectCameraBackgroundTextures(FbxScene* scene)
{
    mCameraBackgrounds.Sort();
    const std::vector<FbxFileTexture*> textures = ReaderSourcesOf<FbxFileTexture>(*scene);
    for (int32_t i = 0; i < mCameraBackgrounds.GetCount(); ++i) {
        const char* name = nullptr;
        auto* camera = static_cast<FbxCamera*>(mCameraBackgrounds.GetAt(i, &name));
        if (camera == nullptr || name == nullptr) continue;
        for (FbxFileTexture* texture : textures) {
            // The search does not stop at the first hit: when two textures are both called "Sky",
            // the second replaces the first and the last one stays connected.
            if (std::strcmp(texture->GetName(), name) != 0) continue;
            FbxObjectProperty property = camera->FindProperty("Background Texture");
            if (!property.IsValid() || property.GetSrcObject(0) == texture) continue;
            // The old source is removed first, so the property ends up with one texture rather
            // than a growing list.
            property.DisconnectAllSrcObject();
            property.ConnectSrcObject(texture);
        }
    }
}

void FbxFileReader5::ReadGenericPersistence(FbxScene* scene)
{
    FbxFieldFile& file = *mContext.container;
    if (!file.FieldReadBegin("SceneGenericPersistence")) return;
    if (file.FieldReadBlockBegin()) {
        // Switching characters off still reads the ordinary poses, only without the character
        // poses.
        if (mContext.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|Character", true))
            ReadPosesAndCharacterPoses5(mContext, scene);
        else ReadPoses5(mContext, scene);
        // The scene keeps its present document info when the file has none.
        if (FbxDocumentInfo* info = ReadSceneInfo5(mContext)) scene->ReplaceDocumentInfo(info);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// Works only while Read is running, because mScene is null at other times; a null object is
// ignored.
void FbxFileReader5::KeepInScene(FbxObject* object)
{
    if (mScene != nullptr && object != nullptr) mScene->RootProperty().ConnectSrcObject(object, 0);
}

namespace {

// Replaces, in every geometry's layer elements of the type, the removed objects by the ones they duplicated.
// An array's elements are all replaced under one write lock: its release attaches every element to the node (the
// material array's hook), and an element not yet replaced would still name a destroyed object.
void Reader5ReplaceInLayers(FbxScene* scene, int32_t type, const std::vector<std::pair<void*, void*>>& pairs)
{
    // The first pointer of a pair belongs to an object already destroyed, so it may be compared
    // but never followed.
    if (pairs.empty()) return;
    for (int32_t g = 0; g < scene->GetGeometryCount(); ++g) {
        auto* geometry = FbxDeformCast<FbxLayerContainer>(scene->GetGeometry(g));
        if (geometry == nullptr) continue;
        for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
            FbxGeometryLayer* layer = geometry->GetLayer(l);
            FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(type) : nullptr;
            FbxLayerChannelArray* direct = element != nullptr ? element->GetDirectArray() : nullptr;
            if (direct == nullptr) continue;
            // Hits are gathered before locking, so an array without any is never locked and its
            // release hook does not run.
            std::vector<std::pair<int32_t, void*>> replaced; // index, the kept object
            for (int32_t i = 0; i < direct->GetCount(); ++i) {
                void* held = direct->GetReferenceAt(i);
                for (const auto& [removed, kept] : pairs) {
                    if (held == removed) replaced.emplace_back(i, kept);
                }
            }
            if (replaced.empty() || !direct->WriteLock(false)) continue;
            for (const auto& [index, kept] : replaced) {
                void* slot = nullptr;
                // The slot holds a pointer, so the address of the kept object is copied into it,
                // not the object itself.
                if (direct->LockedElementAt(index, &slot, 0) && slot != nullptr) std::memcpy(slot, &kept, sizeof kept);
            }
            direct->WriteUnlock();
        }
    }
}

} // namespace

// The earliest of several equal textures survives. The layer elements are corrected in one pass at
// the end, from the pairs noted on the way.
void FbxFileReader5::MergeDuplicateTextures(FbxScene* scene)
{
    std::vector<std::pair<void*, void*>> pairs;
    for (int32_t j = 0; j < scene->GetTextureCount(); ++j) {
        auto* kept = FbxDeformCast<FbxFileTexture>(scene->GetTexture(j));
        if (kept == nullptr) continue;
        // Going down from the end means that destroying entry i leaves the entries still to be
        // visited at their places. With A, B, A, A and j = 0, entries 3 and 2 go, entry 1 stays,
        // and A, B remain.
        for (int32_t i = scene->GetTextureCount() - 1; i > j; --i) {
            auto* other = FbxDeformCast<FbxFileTexture>(scene->GetTexture(i));
            if (other == nullptr || !other->IsEqual(*kept)) continue;
            FbxText fullName("Texture::");
            fullName += other->GetName();
            // The kept texture may have the same name, so the map entry is removed only when it
            // leads to the duplicate.
            if (FindObjectByFullName(mContext, fullName.GetChars()) == other) mContext.fullNameMap.Remove(fullName);
            pairs.emplace_back(other, kept);
            other->Destroy();
        }
    }
    Reader5ReplaceInLayers(scene, kFbxLayerTextureDiffuse, pairs);
}

// Works like the texture merge, but compares by property values, and again the first of several
// equal materials is kept.
void FbxFileReader5::MergeDuplicateMaterials(FbxScene* scene)
{
    std::vector<std::pair<void*, void*>> pairs;
    for (int32_t j = 0; j < scene->GetMaterialCount(); ++j) {
        FbxObject* kept = scene->GetMaterial(j);
        if (kept == nullptr) continue;
        for (int32_t i = scene->GetMaterialCount() - 1; i > j; --i) {
            FbxObject* other = scene->GetMaterial(i);
            if (other == nullptr || !other->PropertiesEqual(*kept)) continue;
            FbxText fullName("Material::");
            fullName += other->GetName();
            // An entry that leads to another material of the same name must survive, since later
            // passes look materials up through this map.
            if (FindObjectByFullName(mContext, fullName.GetChars()) == other) mContext.fullNameMap.Remove(fullName);
            pairs.emplace_back(other, kept);
            other->Destroy();
        }
    }
    Reader5ReplaceInLayers(scene, kFbxLayerMaterial, pairs);
}

// Runs once the whole scene is read, because the steps walk all its nodes, lights, characters and
// constraints.
void FbxFileReader5::ApplyFixUps(FbxScene* scene)
{
    if (mContext.container != nullptr && !mContext.container->IsLegacyLayout())
        FbxScene::FixLegacySkeletonInheritType(scene->GetRootNode());
    FbxMaterialRemapper remapper(mContext.manager);
    remapper.ConvertScene(scene);
    RemapCameraSwitcherIndices5(scene);
    FbxNameConverter(':').ConvertScene(scene);
    for (FbxLight* light : ReaderSourcesOf<FbxLight>(*scene)) {
        // FBX 5 lights carry their angles in properties of other names. A value is copied only
        // when its property exists, so a light without "HotSpot" keeps its inner angle.
        const FbxObjectProperty hotSpot = light->FindProperty("HotSpot");
        if (hotSpot.IsValid()) light->InnerAngle.Set(hotSpot.GetDouble());
        const FbxObjectProperty cone = light->FindProperty("Cone angle");
        if (cone.IsValid()) light->OuterAngle.Set(cone.GetDouble());
    }
    // FBX 5 characters carry the older roll convention: the upgrade always runs and stamps the current version.
    for (FbxCharacter* character : ReaderSourcesOf<FbxCharacter>(*scene)) {
        character->SetVersion(0);
        character->UpgradeRollConvention();
    }
    // FBX 5 files connect the constrained objects the other way round.
    TurnConstraintConnections(*scene);
    BindProducerCameraNodes(*scene);
}

// ---- The nested read of pose scenes ----

bool ReadEmbeddedFbx5Scene(FbxManager& manager, FbxIOSettings* settings, FbxFieldFile& file, FbxScene& scene,
                           FbxErrorState& status)
{
    // The nested reader has its own name tables, so names in the pose scene do not mix with those
    // of the outer file. It shares the caller's status, which therefore receives its errors, and
    // having no container of its own it closes nothing when it goes.
    FbxFileReader5 reader(manager, nullptr, 0, &status);
    // Without an importer the constructor has no settings to take, so they must be handed over
    // before Read asks for options.
    reader.SetIOSettingsObject(settings);
    return reader.Read(&scene, &file);
}

bool ReadProducerCamera5(FbxReaderContext6& reader, FbxCamera& camera)
{
    // Version 5 is the sign that the pointer leads to an FbxFileReader5; without this test the
    // cast would be wrong for a context of another version.
    if (reader.version != 5 || reader.reader == nullptr) return false;
    return static_cast<FbxFileReader5*>(reader.reader)->ReadCamera(camera);
}

} // namespace Tessarine::fbx
