// The "Takes" section of FBX 7, 6 and 5 files (see FbxReaderTakes.h).
#include "sdk/fbx/readers/FbxReaderTakes.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/animation/FbxLegacyCurve.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectKernel.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace Tessarine::fbx {

namespace {

constexpr const char* kTakesCurrentTakeOption = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";
// Looked up once for each take's content, with false as the default; when set, layers and time
// warps are merged object by object.
constexpr const char* kTakesMergeOption = "Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp";

// The status a take started with: an earlier "corrupted" report (code 7) is put back after the take, whatever the
// take's reading did to the status meanwhile.
class TakesKeptCorruption {
public:
    // Copies the whole status at the start of the take, before the reading can replace or clear
    // it.
    explicit TakesKeptCorruption(FbxErrorState& status) : mStatus(&status), mKept(status) {}
    ~TakesKeptCorruption()
    {
        // Runs when the take function returns, after the import offset has been applied. Any other
        // starting code leaves the status as the take left it.
        if (mKept.GetCode() == 7) *mStatus = mKept;
    }
    TakesKeptCorruption(const TakesKeptCorruption&) = delete;
    TakesKeptCorruption& operator=(const TakesKeptCorruption&) = delete;

private:
    FbxErrorState* mStatus;
    FbxErrorState mKept; // code, message and place
};

// The container of the context stands for another file while a ".tak" file is read.
class TakesContainerSwap {
public:
    // The old container is saved in the initializer list, before the body replaces it.
    TakesContainerSwap(FbxReaderContext6& context, FbxFieldFile* file) : mContext(&context), mSaved(context.container)
    {
        context.container = file;
    }
    // Restores the container on every way out of the scope, early returns included. The swap must
    // end before the other file is deleted, or the context would point at a dead object.
    ~TakesContainerSwap() { mContext->container = mSaved; }
    TakesContainerSwap(const TakesContainerSwap&) = delete;
    TakesContainerSwap& operator=(const TakesContainerSwap&) = delete;

private:
    FbxReaderContext6* mContext;
    FbxFieldFile* mSaved;
};

// Property look-ups by name on one object run inside a name cache of its property table.
class TakesNameCache {
public:
    // With a null object or no property table the member stays null, and both the begin and the
    // end call are skipped, so they remain paired.
    explicit TakesNameCache(FbxObject* object) : mTable(object ? object->RootProperty().GetTable() : nullptr)
    {
        if (mTable != nullptr) ObjectKernel::BeginNameCache(mTable);
    }
    ~TakesNameCache()
    {
        if (mTable != nullptr) ObjectKernel::EndNameCache(mTable);
    }
    TakesNameCache(const TakesNameCache&) = delete;
    TakesNameCache& operator=(const TakesNameCache&) = delete;

private:
    FbxPropertyTable* mTable;
};

// Looks only at objects connected to the scene's root property and returns the first stack whose
// name matches exactly, letter case included.
FbxAnimStack* TakesFindStack(FbxScene* scene, const char* name)
{
    const FbxObjectProperty& root = scene->RootProperty();
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        if (object != nullptr && object->Is(FbxAnimStack::StaticClassId()) && std::strcmp(object->GetName(), name) == 0)
            return static_cast<FbxAnimStack*>(object);
    }
    return nullptr;
}

// The nodes connected to the scene, in connection order.
std::vector<FbxNode*> TakesSceneNodes(FbxScene* scene)
{
    std::vector<FbxNode*> nodes;
    const FbxObjectProperty& root = scene->RootProperty();
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        if (object != nullptr && object->Is(FbxNode::StaticClassId())) nodes.push_back(static_cast<FbxNode*>(object));
    }
    return nodes;
}

FbxNode* TakesCameraSwitcherNode(FbxScene* scene)
{
    FbxSceneCameraSettings* settings = scene->GetCameraSettings();
    FbxCameraSwitcher* switcher = settings ? settings->GetCameraSwitcher() : nullptr;
    // Takes the first node of the switcher. Missing settings, or settings without a switcher, give
    // null, and the take block for it is then skipped.
    return switcher ? switcher->GetNode(0) : nullptr;
}

bool TakesIsCameraSwitcherName(const char* name)
{
    // Both spellings are needed: the FBX 6 reading passes the name as written, the FBX 5 reading
    // strips its prefix first.
    return std::strcmp(name, "Camera Switcher") == 0 || std::strcmp(name, "Model::Camera Switcher") == 0;
}

// The document's current take follows the option when a take of that name was stored.
void TakesApplyCurrentTakeName(FbxTakeReader& reader, FbxDocument* document)
{
    FbxIOSettings* settings = reader.Context().settings;
    const FbxText name = settings ? settings->GetTextOption(kTakesCurrentTakeOption, "") : FbxText("");
    // Only records already stored in the document are found, so this must run after the takes have
    // been read. A name with no stored take leaves the current one as it is.
    if (document->FindTakeRecord(name.GetChars()) != nullptr) document->ActiveAnimStackName.SetText(name.GetChars());
}

// The "FileName" of the current take block, opened as a take file; null when the block names none. "named" tells
// whether there was a name.
FbxFieldFile* TakesOpenTakeFile(FbxTakeReader& reader, FbxFieldFile& file, bool& named)
{
    // Set before the first return, so the caller can tell "no file named" from "named but not
    // opened"; both give a null result.
    named = false;
    if (!file.FieldReadBegin("FileName")) return nullptr;
    const FbxText name(file.FieldReadText());
    file.FieldReadEnd();
    named = true;
    const FbxText path(file.BuildMediaFolderPath(name.GetChars()));
    // Opened with the context's status, so a failure is reported there, where the caller can
    // recognise and drop it. On success the caller owns the object and has to close and delete it.
    auto* takeFile = new FbxFieldFile(0, reader.Context().status);
    if (!takeFile->OpenSecondaryFile(path.GetChars(), reader.Context().reader)) {
        delete takeFile;
        return nullptr;
    }
    return takeFile;
}

// The status names the take file that could not be opened (the search is case-sensitive).
bool TakesStatusNamesMissingTakeFile(const FbxErrorState& status)
{
    if (status.GetCode() != 1) return false;
    const char* message = status.GetMessage();
    if (std::strstr(message, "Unable to open file") == nullptr) return false;
    const size_t length = std::strlen(message);
    // The length test keeps the pointer from running before the start of a short message. Text,
    // ending and code must all match, so that other reports with code 1 are kept.
    return length >= 4 && std::strcmp(message + length - 4, ".tak") == 0;
}

FbxAnimLayer* TakesLayerOrCreate(FbxAnimStack* stack, int32_t index, FbxObject* sceneObject)
{
    // Existing layers are reused. Only an index at or past the count makes a new one, named after
    // that index: index 2 gives "Layer2".
    if (index < stack->GetLayerCount()) return stack->GetLayer(index);
    if (sceneObject == nullptr) return nullptr;
    char name[32];
    std::snprintf(name, sizeof(name), "Layer%d", index);
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(sceneObject, name);
    if (layer != nullptr) stack->AddMember(layer);
    return layer;
}

FbxAnimCurveNode* TakesCurveNodeIn(FbxObjectProperty& property, FbxAnimLayer* layer)
{
    // The class is checked before the cast. A null layer, or a node of another class, gives null,
    // and callers then leave the property's animation alone.
    FbxObject* node = layer ? property.GetCurveNodeInLayer(layer, true) : nullptr;
    return node && node->Is(FbxAnimCurveNode::StaticClassId()) ? static_cast<FbxAnimCurveNode*>(node) : nullptr;
}

// The legacy curve's keys and extrapolation into the channel's first curve (made when missing and there are keys).
// A curve that already shares the legacy kernel keeps its keys but still takes the kernel's extrapolation, which
// the curve holds apart from its kernel.
void TakesCopyChannelKeys(FbxAnimCurveNode* curveNode, int32_t channel, KFCurve* legacy)
{
    if (legacy == nullptr) return;
    FbxAnimCurve* target = curveNode->GetCurve(channel);
    if (target == nullptr) {
        // A channel with neither curve nor keys stays without a curve, so no empty curves are
        // made. An existing curve is still updated from a legacy curve without keys.
        if (legacy->KeyGetCount() == 0) return;
        target = curveNode->CreateCurve(curveNode->GetName(), channel);
        if (target == nullptr) return;
    }
    CopyLegacyCurve(target, legacy);
}

} // namespace

// ---- The take reader's state ----

FbxTakeReader::FbxTakeReader(FbxReaderContext6& context, FbxDynArray<FbxTakeRecord*>* takes)
    : mContext(&context), mTakes(takes)
{
}

FbxTakeReader::~FbxTakeReader()
{
    // Nodes left in the tables are destroyed here: the FBX 6 warps, and for FBX 5 the warps that
    // each set holds. The curves listed in a set belong to the scene and are not deleted.
    mTimeWarpTable.DestroyNodes();
    for (FbxTakeTimeWarpSet* set : mTimeWarpSets) {
        set->channels.DestroyNodes();
        delete set;
    }
}

FbxTakeTimeWarpSet* FbxTakeReader::GetTimeWarpSet(int32_t index) const
{
    return index >= 0 && index < GetTimeWarpSetCount() ? mTimeWarpSets[static_cast<size_t>(index)] : nullptr;
}

// Each call adds a set, even for a take name seen before, and makes it the current one that the
// channel reading uses. The vector holds pointers, so sets handed out earlier stay valid when it
// grows.
FbxTakeTimeWarpSet* FbxTakeReader::AddTimeWarpSet(const char* takeName)
{
    auto* set = new FbxTakeTimeWarpSet;
    set->takeName = takeName ? takeName : "";
    mTimeWarpSets.push_back(set);
    mCurrentSet = set;
    return set;
}

FbxTakeRecord* FbxTakeReader::FindTakeRecord(const char* name) const
{
    // An empty name is treated as not found, so a nameless take block never matches a record.
    if (mTakes == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    for (int32_t i = 0; i < mTakes->GetCount(); ++i) {
        FbxTakeRecord* record = (*mTakes)[i];
        if (record != nullptr && std::strcmp(record->name.GetChars(), name) == 0) return record;
    }
    return nullptr;
}

// ---- FBX 7 ----

bool ReadTakes(FbxFileReader7Private& reader, FbxDocument* document)
{
    // Any document other than a scene, and a missing container, count as nothing to do and not as
    // failures.
    if (document == nullptr || !document->Is(FbxScene::StaticClassId()) || reader.container == nullptr) return true;
    FbxFieldFile& file = *reader.container;
    if (!file.FieldReadBegin("Takes")) return true;
    if (file.FieldReadBlockBegin()) {
        while (file.FieldReadBegin("Take")) {
            const FbxText name(file.FieldReadText());
            if (!name.IsEmpty()) {
                for (int32_t i = 0; i < reader.takes.GetCount(); ++i) {
                    FbxTakeRecord* record = reader.takes[i];
                    if (record == nullptr || std::strcmp(record->name.GetChars(), name.GetChars()) != 0) continue;
                    // For FBX 7 this section only decides which records the document stores; no
                    // animation is read from it here.
                    if (record->select) document->StoreTakeRecord(*record);
                    // The first record with the name decides. If it is not selected, the take is
                    // not stored, even if a later record has the same name.
                    break;
                }
            }
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return true;
}

// ---- FBX 6 and 5: the section walk ----

namespace {

using TakesReadOne = bool (*)(FbxTakeReader&, FbxScene*, FbxTakeRecord&);

bool TakesReadSection(FbxTakeReader& reader, FbxDocument* document, TakesReadOne readTake)
{
    bool result = true;
    FbxFieldFile* file = reader.Context().container;
    // The cast relies on the callers: both have checked that the document is a scene.
    auto* scene = static_cast<FbxScene*>(document);
    if (file != nullptr && file->FieldReadBegin("Takes")) {
        if (file->FieldReadBlockBegin()) {
            while (file->FieldReadBegin("Take")) {
                const FbxText name(file->FieldReadText());
                FbxTakeRecord* record = reader.FindTakeRecord(name.GetChars());
                // The block is opened last, only for a known and selected take, so its end call
                // stays inside this branch. Other takes are passed over by closing the field
                // alone.
                if (record != nullptr && record->select && file->FieldReadBlockBegin()) {
                    // A take is stored only after its content was read. A failure turns the
                    // overall result false, but the walk goes on with the next take.
                    if (readTake(reader, scene, *record)) {
                        document->StoreTakeRecord(*record);
                    } else {
                        result = false;
                        // A take whose stack or layer could not be made (an allocation that failed) says so,
                        // where the take's own steps said nothing.
                        FbxErrorState* status = reader.Context().status;
                        // Only when no step has reported anything: a more exact report must not be
                        // replaced by this general one.
                        if (status != nullptr && status->GetCode() == FbxErrorState::Success) {
                            const char* fileName = file->OpenedFileName();
                            status->SetRefusal(FbxErrorState::InsufficientMemory, "Insufficient memory",
                                               {fileName != nullptr ? fileName : "",
                                                std::string("record \"Takes\"/\"Take\" \"") + name.GetChars() + "\""},
                                               "its animation stack or layer could not be made");
                        }
                    }
                    file->FieldReadBlockEnd();
                }
                file->FieldReadEnd();
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
    }
    // Runs even without a "Takes" section, and after failed takes.
    TakesApplyCurrentTakeName(reader, document);
    return result;
}

// Where a take's content is read from: the ".tak" file it names, else its own block. False when neither can be
// read. clearMissing: a report naming the missing ".tak" file is dropped (FBX 6).
template <typename ReadContent>
bool TakesReadFromFileOrBlock(FbxTakeReader& reader, bool clearMissing, ReadContent readContent)
{
    FbxReaderContext6& context = reader.Context();
    // Bound before any swap, so it stays the main file while the context points at the take file.
    FbxFieldFile& own = *context.container;
    bool named = false;
    FbxFieldFile* takeFile = TakesOpenTakeFile(reader, own, named);
    if (takeFile != nullptr) {
        // The fields of a take file stand at its top level.
        if (takeFile->CurrentProjectIndex() < 0) takeFile->OpenProject();
        bool read = false;
        {
            // The inner scope ends the swap before the file is closed and deleted; readers that go
            // through the context then see the main file again.
            TakesContainerSwap swap(context, takeFile);
            read = readContent(*takeFile);
        }
        takeFile->Close();
        delete takeFile;
        return read;
    }
    if (named) {
        // A take file was named but did not open. Older files fail the take here; newer ones fall
        // back to the take's own block.
        if (!own.IsVersion2000OrLater()) return false;
        // The report is dropped because the fallback takes over. Only the exact missing-file
        // report goes; anything else in the status is kept.
        if (clearMissing && TakesStatusNamesMissingTakeFile(*context.status)) context.status->Clear();
    }
    return readContent(own);
}

} // namespace

// ---- FBX 6 ----

bool ReadTakes6(FbxTakeReader& reader, FbxDocument* document)
{
    // A document that is not a scene is no error; it simply has no place for stacks and layers.
    if (document == nullptr || !document->Is(FbxScene::StaticClassId())) return true;
    return TakesReadSection(reader, document, &ReadTake6);
}

bool ReadTake6(FbxTakeReader& reader, FbxScene* scene, FbxTakeRecord& record)
{
    // A stack of that name already in the scene is reused, unlike in FBX 5, where each take makes
    // a new one.
    FbxAnimStack* stack = TakesFindStack(scene, record.name.GetChars());
    if (stack == nullptr) stack = FbxAnimStack::CreateIn(scene, record.name.GetChars());
    if (stack == nullptr) return false;
    stack->Reset(&record);
    stack->Description.SetText(record.description.GetChars());
    // An existing first layer is reused too; "Layer0" is made only for a stack that has none.
    FbxAnimLayer* layer = stack->GetLayerCount() > 0 ? stack->GetLayer(0) : nullptr;
    if (layer == nullptr) {
        layer = FbxAnimLayer::CreateIn(scene, "Layer0");
        if (layer != nullptr) stack->AddMember(layer);
    }
    // Set before the content is read, because the merge step takes the layer from the reader. It
    // is null when no layer could be made.
    reader.SetCurrentLayer(layer);

    // Declared before the reading so that it is destroyed after it and after the offset step;
    // everything in between may change the status.
    TakesKeptCorruption kept(*reader.Context().status);
    const bool read = TakesReadFromFileOrBlock(
            reader, true, [&](FbxFieldFile& file) { return ReadTakeContent6(reader, file, scene, stack, record); });
    if (!read) return false;
    return ApplyTakeImportOffset6(scene, stack, record.importOffsetMode, record.importOffset);
}

void ReadLayerNames6(FbxFieldFile& file, FbxTakeRecord& record)
{
    if (!file.FieldReadBegin("LayerNames")) return;
    if (file.FieldReadBlockBegin()) {
        (void)file.FieldReadIntField("Version", 0);
        while (file.FieldReadBegin("LN")) {
            const int32_t id = file.FieldReadInt();
            const FbxText name(file.FieldReadText());
            record.AddLayer(name.GetChars(), id);
            file.FieldReadEnd();
        }
        // -1 is stored when the block names no current layer. The layer entries have been used up
        // by then.
        record.currentLayer = file.FieldReadIntField("CurrentLayer", -1);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

void CreateTimeWarp6(FbxTakeReader& reader, int32_t id, FbxChannelNodeRef node, FbxTakeTimeWarpSet& set,
                     FbxScene* scene)
{
    FbxAnimCurve* curve = FbxAnimCurveKFCurve::CreateIn(scene, node.Name());
    // Entered even when no curve could be made, so that channels naming this id still find the
    // warp's node.
    reader.TimeWarpTable().Add(id, node.Get(), curve);
    if (curve == nullptr) return;
    set.curves[id] = curve;
    // Index -1 is the node's own curve, as opposed to the curves of its children.
    KFCurve* kernel = node.CurveAt(-1);
    if (kernel != nullptr && curve->Is(FbxAnimCurveKFCurve::StaticClassId())) {
        static_cast<FbxAnimCurveKFCurve*>(curve)->AdoptKernel(kernel);
        // The scene curve now holds the kernel, so the node has to let go of it. The nodes are
        // destroyed at the end of the take, and the curve must outlive them.
        node.SetCurveAt(nullptr, -1);
    }
}

void ReadTimeWarps6(FbxTakeReader& reader, FbxFieldFile& file, FbxTakeTimeWarpSet& set, FbxScene* scene)
{
    if (!file.FieldReadBegin("TimeWarps")) return;
    if (file.FieldReadBlockBegin()) {
        (void)file.FieldReadIntField("Version", 0);
        while (file.FieldReadBegin("TW")) {
            const int32_t id = file.FieldReadInt();
            if (file.FieldReadBlockBegin()) {
                // Read without a warp table, since the table that would be passed is the one being
                // filled here.
                FbxChannelNodeRef node = FbxChannelNodeRef::ReadChannelField(file, nullptr);
                if (!node.IsNull()) {
                    // A second warp of the same id replaces the first, which nothing holds any more.
                    FbxChannelNodeRef former(reader.TimeWarpTable().Find(id));
                    if (!former.IsNull()) former.DestroyNode();
                    CreateTimeWarp6(reader, id, node, set, scene);
                }
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

bool ReadTakeContent6(FbxTakeReader& reader, FbxFieldFile& file, FbxScene* scene, FbxAnimStack* stack,
                      FbxTakeRecord& record)
{
    FbxReaderContext6& context = reader.Context();
    ReadLayerNames6(file, record);
    FbxTakeTimeWarpSet* set = reader.AddTimeWarpSet(record.importName.GetChars());
    // Warp ids count within one take; clearing keeps an id of an earlier take from matching a
    // channel of this one.
    reader.TimeWarpTable().Clear();
    // Must come before the channels, which name their warps by id and look them up in this table
    // and set.
    ReadTimeWarps6(reader, file, *set, scene);
    // The scene keeps the take's warps (the curves live in the scene) for the writers and the evaluation; a take
    // read again puts its warps over the earlier ones of the same id.
    FbxScene::TimeWarpSet& kept = scene->GetOrAddTimeWarpSet(record.importName.GetChars());
    // Assigned id by id: a warp of the same id is replaced, and others from an earlier reading of
    // the take stay.
    for (const auto& [id, curve] : set->curves) kept[id] = curve;

    FbxDocumentInfo* info = scene->GetDocumentInfo();
    // Only a scene without a thumbnail looks for one, so a take read later does not replace it.
    if (info != nullptr && info->SceneThumbnailObject() == nullptr) {
        // The thumbnail reader gets only the context, so the context must point at the file this
        // content comes from, which may be a take file.
        TakesContainerSwap swap(context, &file);
        if (FbxThumbnail* thumbnail = ReadSceneThumbnail6(context)) info->SetSceneThumbnail(thumbnail);
    }

    static constexpr const char* kKinds[] = {"Model", "Shader", "Renderer",   "Texture", "Material",   "Constraint",
                                             "Video", "Device", "Instrument", "Set",     "Story Take", "GenericObject"};
    const bool merge = context.BoolOption(kTakesMergeOption, false);
    // Each round opens one object field of any kind, and the loop ends when no known name opens.
    // The field stays open for the rest of the round and is closed at the bottom.
    for (;;) {
        bool found = false;
        for (const char* kind : kKinds) {
            if (file.FieldReadBegin(kind)) {
                found = true;
                break;
            }
        }
        // Then the file type names of the registered classes, in registry order.
        for (FbxClassHandle c = context.manager->NextClass(FbxClassHandle()); !found && c.IsValid();
             c = context.manager->NextClass(c)) {
            const char* typeName = c.GetFbxFileTypeName(false);
            // Classes without a file type name are passed over, so an empty name is never tried. A
            // class further down the registry is reached only when the names before it opened
            // nothing.
            found = typeName != nullptr && typeName[0] != '\0' && file.FieldReadBegin(typeName);
        }
        if (!found) break;
        const FbxText name(file.FieldReadText());
        FbxObject* target = nullptr;
        const char* n = name.GetChars();
        // Objects with one of these prefixes are taken whatever their class is. All other names
        // must lead to a node, or the block is skipped.
        if (std::strstr(n, "Constraint::") || std::strstr(n, "GenericNode::") || std::strstr(n, "Texture::")
            || std::strstr(n, "Material::")) {
            target = FindObjectByFullName(context, n);
        } else if (TakesIsCameraSwitcherName(n)) {
            // The switcher's node is found through the scene's camera settings and not by name.
            target = TakesCameraSwitcherNode(scene);
        } else {
            FbxObject* object = FindObjectByFullName(context, n);
            if (object != nullptr && object->Is(FbxNode::StaticClassId())) target = object;
        }
        if (target != nullptr && file.FieldReadBlockBegin()) {
            ReadTakeChannels6(reader, file, target, stack, false);
            // Merging waits until all channels of the object are read, since it works on the
            // finished curves.
            if (merge) MergeLayersAndTimeWarps(target, reader.CurrentLayer());
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }

    // Not earlier: while channels are read, their warp nodes are turned back into ids through this
    // table. The kernels already moved into scene curves are no longer held by these nodes.
    reader.TimeWarpTable().DestroyNodes();
    return true;
}

void ReadTakeChannels6(FbxTakeReader& reader, FbxFieldFile& file, FbxObject* object, FbxAnimStack* stack,
                       bool transform)
{
    while (file.FieldReadBegin("Channel")) {
        const FbxText name(file.FieldReadText());
        // The flag limits the nesting to one level: a "Transform" inside a "Transform" is handled
        // as an ordinary property name.
        if (!transform && name == "Transform") {
            if (file.FieldReadBlockBegin()) {
                ReadTakeChannels6(reader, file, object, stack, true);
                file.FieldReadBlockEnd();
            }
        } else {
            // Lives for one channel, so the look-ups below on the object share one name cache and
            // the cache is closed before the next channel.
            TakesNameCache cache(object);
            const char* propertyName = name.GetChars();
            // The short names count only inside "Transform": there "T" becomes "Lcl Translation",
            // while a "T" outside is looked up as it stands.
            if (transform) {
                if (name == "T") propertyName = "Lcl Translation";
                else if (name == "R") propertyName = "Lcl Rotation";
                else if (name == "S") propertyName = "Lcl Scaling";
            }
            FbxObjectProperty property = object->FindProperty(propertyName);
            if (!property.IsValid() && object->Is(FbxNode::StaticClassId())) {
                // For a node the attribute is tried second, so a property on the node itself wins
                // over one of the same name on its attribute.
                if (FbxNodeAttribute* attribute = static_cast<FbxNode*>(object)->GetNodeAttribute())
                    property = attribute->FindProperty(propertyName);
            }
            // A channel without a matching property is no error; its field is closed and its keys
            // are not read.
            if (property.IsValid()) ReadChannelLayers6(reader, file, property, stack);
        }
        file.FieldReadEnd();
    }
}

void TransferLegacyCurves(std::vector<KFCurve*>* curves, FbxChannelNodeRef legacy, uint32_t channelCount,
                          FbxAnimCurveNode* curveNode, const FbxTakeTimeWarpSet* set, const FbxTimeWarpTable* table)
{
    if (legacy.IsNull() || curveNode == nullptr) return;
    const FbxChannelNodeRef warp = legacy.TimeWarp();
    if (set != nullptr && table != nullptr && !warp.IsNull()) {
        // The channel holds the warp's node, and the table turns it back into the id under which
        // the set lists the scene curve. A negative id means the node is not in the table, and no
        // warp is connected.
        const int32_t id = table->IdOf(warp.Get());
        const auto it = id >= 0 ? set->curves.find(id) : set->curves.end();
        if (it != set->curves.end() && it->second != nullptr) curveNode->RootProperty().ConnectSrcObject(it->second);
    }
    const uint32_t children = legacy.GetChildCount();
    // One channel is read from the node itself, several from its children. With 3 channels and 2
    // children only the first two are transferred; with 1 channel the number of children does not
    // matter.
    const uint32_t count = channelCount == 1 ? 1 : (channelCount < children ? channelCount : children);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t channel = static_cast<int32_t>(i);
        KFCurve* kernel = channelCount == 1 ? legacy.CurveAt(-1) : legacy.CurveAt(channel);
        // Null kernels are listed too, so positions in the list match channel numbers.
        if (curves != nullptr) curves->push_back(kernel);
        if (kernel == nullptr) continue;
        // The default value is set even when there are no keys, so a channel without animation
        // still has its value from the file.
        curveNode->SetChannelValue(channel, static_cast<double>(kernel->GetDefaultValue()));
        TakesCopyChannelKeys(curveNode, channel, kernel);
    }
}

void ReadChannelLayers6(FbxTakeReader& reader, FbxFieldFile& file, FbxObjectProperty& property, FbxAnimStack* stack)
{
    // Takes the stack's first layer, not the reader's current one; the further layers of the field
    // are handled below.
    FbxAnimLayer* base = stack && stack->GetLayerCount() > 0 ? stack->GetLayer(0) : nullptr;
    FbxAnimCurveNode* curveNode = TakesCurveNodeIn(property, base);
    if (curveNode == nullptr) return;
    const uint32_t channels = curveNode->GetChannelsCount();
    // Without channels there is nothing to read into. The return comes before the tree exists, so
    // nothing needs to be released.
    if (channels == 0) return;
    FbxChannelNodeRef tree = FbxChannelNodeRef::FromCurveNode(curveNode);
    if (tree.IsNull()) return;
    // The tree shares the kernels of the channels' curves: keys read into it land in those curves; channels
    // without a curve get one for their keys.
    if (file.FieldReadBlockBegin()) {
        tree.ReadFields(file, &reader.TimeWarpTable());
        file.FieldReadBlockEnd();
    }
    TransferLegacyCurves(nullptr, tree, channels, curveNode, reader.CurrentTimeWarpSet(), &reader.TimeWarpTable());

    // The owner's scene is needed only for layers the stack does not have yet. Without it the
    // existing layers are still filled and no new one is made.
    FbxObject* owner = property.GetOwnerObject();
    FbxObject* sceneObject = owner ? owner->GetScene() : nullptr;
    // Layer 0 is the tree itself, handled above, so this starts at 1 and stops at the first
    // missing layer. The stack cannot be null here, as a null stack gives no curve node and
    // returns early.
    for (int32_t i = 1;; ++i) {
        FbxChannelNodeRef layerNode = tree.GetLayer(i);
        if (layerNode.IsNull()) break;
        FbxAnimLayer* layer = TakesLayerOrCreate(stack, i, sceneObject);
        FbxAnimCurveNode* layerCurveNode = TakesCurveNodeIn(property, layer);
        // A layer that gives no curve node is skipped, and the ones after it are still read.
        if (layerCurveNode == nullptr) continue;
        TransferLegacyCurves(nullptr, layerNode, channels, layerCurveNode, reader.CurrentTimeWarpSet(),
                             &reader.TimeWarpTable());
    }
    // Reached on every path once the tree exists. The tree shares kernels with the curve node's
    // curves, so it is given up together with that curve node.
    tree.Release(curveNode);
}

bool ApplyTakeImportOffset6(FbxScene* scene, FbxAnimStack* stack, int32_t mode, FbxTickTime offset)
{
    if (scene == nullptr || stack == nullptr) return true;
    const std::vector<FbxNode*> nodes = TakesSceneNodes(scene);
    int64_t shift = offset.Get();
    // In mode 1 the offset is added as it is. In other modes it is the time the earliest key moves
    // to: with offset 100 and a first key at 30, mode 1 shifts by 100 and the others by 70.
    if (mode != 1) {
        const int64_t kMax = std::numeric_limits<int64_t>::max();
        const int64_t kMin = std::numeric_limits<int64_t>::min();
        // Starts inverted, with the start at the maximum and the stop near the minimum, so the
        // first real span replaces both ends. A start still at the maximum means nothing was
        // found.
        FbxTickTimeSpan span{FbxTickTime(kMax), FbxTickTime(kMin + 1)};
        for (FbxNode* node : nodes) {
            FbxTickTimeSpan nodeSpan{FbxTickTime(kMax), FbxTickTime(kMin + 1)};
            // A node's span counts only when it is in order; one still inverted would tell nothing
            // about keys.
            if (node->GetAnimationInterval(nodeSpan, stack, 0) && nodeSpan.GetStart().Get() <= nodeSpan.GetStop().Get())
                span.UnionAssign(nodeSpan);
        }
        // No key anywhere: nothing to line up with the offset.
        if (span.GetStart().Get() == kMax) return true;
        shift = offset.Get() - span.GetStart().Get();
    }
    // Leaves before any curve is touched when the keys already stand where they should.
    if (shift == 0) return true;
    FbxCurveFilterTimeShiftAndScale filter;
    filter.SetShift(FbxTickTime(shift));
    for (FbxNode* node : nodes) {
        FbxDynArray<FbxAnimCurve*> curves;
        FbxAnimCurveNode::CollectObjectCurves(node, stack, curves);
        // The test for an empty list is needed because the address of the first element is taken.
        if (curves.GetCount() > 0) filter.ApplyToObjects(&curves[0], curves.GetCount());
    }
    return true;
}

// ---- FBX 5 ----

bool ReadTakes5(FbxTakeReader& reader, FbxDocument* document)
{
    // Takes make stacks and layers in a scene: a document of another class has nowhere to hold them.
    if (document == nullptr || !document->Is(FbxScene::StaticClassId())) return true;
    return TakesReadSection(reader, document, &ReadTake5);
}

bool ReadTake5(FbxTakeReader& reader, FbxScene* scene, FbxTakeRecord& record)
{
    // Made without looking for an existing stack of that name, unlike the FBX 6 reading.
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, record.name.GetChars());
    if (stack == nullptr) return false;
    stack->Reset(&record);
    stack->Description.SetText(record.description.GetChars());
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "Layer0");
    if (layer != nullptr) stack->AddMember(layer);
    reader.SetCurrentLayer(layer);

    TakesKeptCorruption kept(*reader.Context().status);
    // With false here, the report about a take file that could not be opened stays in the status
    // even when the take's own block is read instead.
    const bool read = TakesReadFromFileOrBlock(
            reader, false, [&](FbxFieldFile& file) { return ReadTakeContent5(reader, file, scene, record); });
    if (!read) return false;
    // Gets the record and not just the offset, because the record's local time span moves along
    // with the keys.
    return ApplyTakeImportOffset5(scene, record);
}

void ReadTimeWarps5(FbxTakeReader&, FbxFieldFile& file, FbxTakeTimeWarpSet& set)
{
    if (!file.FieldReadBegin("TimeWarps")) return;
    if (file.FieldReadBlockBegin()) {
        (void)file.FieldReadIntField("Version", 0);
        while (file.FieldReadBegin("TW")) {
            const int32_t id = file.FieldReadInt();
            if (file.FieldReadBlockBegin()) {
                FbxChannelNodeRef node = FbxChannelNodeRef::ReadChannelField(file, nullptr);
                if (!node.IsNull()) {
                    FbxChannelNodeRef former(set.channels.Find(id));
                    if (!former.IsNull()) former.DestroyNode();
                    // For FBX 5 the warps stay as nodes in the set and are not made into scene
                    // curves. They live as long as the take reader, which destroys them in its
                    // destructor.
                    set.channels.Add(id, node.Get());
                }
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

bool ReadTakeContent5(FbxTakeReader& reader, FbxFieldFile& file, FbxScene* scene, FbxTakeRecord& record)
{
    FbxReaderContext6& context = reader.Context();
    FbxTakeTimeWarpSet* set = reader.AddTimeWarpSet(record.importName.GetChars());
    // Comes first because the channel reading further down passes this set's warps along by id.
    ReadTimeWarps5(reader, file, *set);

    FbxDocumentInfo* info = scene->GetDocumentInfo();
    if (info != nullptr && info->SceneThumbnailObject() == nullptr) {
        TakesContainerSwap swap(context, &file);
        if (FbxThumbnail* thumbnail = ReadSceneThumbnail5(context)) info->SetSceneThumbnail(thumbnail);
    }

    // Looks up the stack by the record's import name, while ReadTake5 made it under the record's
    // name. This needs a stack of the import name that already has a layer.
    FbxAnimStack* stack = TakesFindStack(scene, record.importName.GetChars());
    FbxAnimLayer* layer = stack && stack->GetLayerCount() > 0 ? stack->GetLayer(0) : nullptr;
    if (layer == nullptr) return false;
    reader.SetCurrentLayer(layer);
    const bool merge = context.BoolOption(kTakesMergeOption, false);

    // Each kind's fields are read before the next kind's.
    enum class Kind { Model, GenericNode, Texture, Material, Constraint };
    static constexpr struct {
        const char* field;
        Kind kind;
    } kKinds[] = {{"Model", Kind::Model},
                  {"GenericNode", Kind::GenericNode},
                  {"Texture", Kind::Texture},
                  {"Material", Kind::Material},
                  {"Constraint", Kind::Constraint}};
    for (const auto& entry : kKinds) {
        // Takes every field of one kind before moving on, so the order of kinds in the table
        // counts, not their order in the file.
        while (file.FieldReadBegin(entry.field)) {
            const FbxText fullName(file.FieldReadText());
            // All look-ups below work with the name without its prefix.
            const char* name = FbxObject::StripNamePrefix(fullName.GetChars());
            FbxObject* target = nullptr;
            switch (entry.kind) {
            case Kind::Model:
                if (TakesIsCameraSwitcherName(name)) {
                    target = TakesCameraSwitcherNode(scene);
                } else {
                    FbxObject* object = FindObjectByFullName(context, name);
                    if (object != nullptr && object->Is(FbxNode::StaticClassId())) target = object;
                }
                break;
            case Kind::GenericNode:
                target = scene->GetGenericNode(name);
                break;
            case Kind::Texture: {
                FbxObject* texture = scene->GetTexture(name);
                // Textures of other classes are not accepted; their block stays unread and only
                // the field is closed.
                if (texture != nullptr && texture->Is(FbxFileTexture::StaticClassId())) target = texture;
                break;
            }
            case Kind::Material:
                target = scene->GetMaterial(name);
                break;
            case Kind::Constraint: {
                const FbxObjectProperty& root = scene->RootProperty();
                // Stops at the first constraint of that name among the objects connected to the
                // scene.
                for (int32_t i = 0; i < root.GetSrcObjectCount() && target == nullptr; ++i) {
                    FbxObject* object = root.GetSrcObject(i);
                    if (object != nullptr && object->Is(FbxConstraint::StaticClassId())
                        && std::strcmp(object->GetName(), name) == 0)
                        target = object;
                }
                break;
            }
            }
            if (target != nullptr && file.FieldReadBlockBegin()) {
                ReadObjectChannels5(reader, file, target);
                // Generic nodes and constraints keep their layers and time warps unmerged even
                // when the option is set.
                const bool mergeKind =
                        entry.kind == Kind::Model || entry.kind == Kind::Texture || entry.kind == Kind::Material;
                if (merge && mergeKind) MergeLayersAndTimeWarps(target, layer);
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
    }
    return true;
}

void ReadChannelTree5(FbxTakeReader& reader, FbxFieldFile& file, FbxChannelNodeRef parent)
{
    const FbxTakeTimeWarpSet* set = reader.CurrentTimeWarpSet();
    const FbxTimeWarpTable* table = set ? &set->channels : nullptr;
    // The loop body is empty because each call reads one child channel under the parent; a null
    // result means there are no more. Without a current set the channels are read with no warp
    // table.
    while (!FbxChannelNodeRef::ReadChildChannel(file, parent, table).IsNull()) {}
}

void ReadObjectChannels5(FbxTakeReader& reader, FbxFieldFile& file, FbxObject* object)
{
    // A throwaway root that collects all channels of the object, so they can be found by name
    // whatever their order in the file.
    FbxChannelNodeRef temp = FbxChannelNodeRef::CreateNamed("temp");
    if (temp.IsNull()) return;
    ReadChannelTree5(reader, file, temp);
    TakesNameCache cache(object);
    // Goes by the object's properties, not by the channels: a channel that no property asks for is
    // dropped together with the tree.
    for (FbxObjectProperty property = object->RootProperty().GetFirstBelow(); property.IsValid();
         property = object->RootProperty().GetNextBelow(property)) {
        ApplyChannelToProperty(reader, temp, property, false);
    }
    // The kernels copied into curves stay with the tree, which destroys them.
    FbxChannelNode::Destroy(temp.Get());
}

void ApplyChannelToProperty(FbxTakeReader& reader, FbxChannelNodeRef tree, FbxObjectProperty& property,
                            bool defaultsOnly)
{
    const FbxText propertyName = property.GetName();
    FbxChannelNodeRef channel = tree.FindChild(propertyName.GetChars());
    // A property the take does not mention keeps its value and its animation.
    if (channel.IsNull()) return;
    const uint32_t children = channel.GetChildCount();
    // With defaultsOnly no curve node is fetched, so only the property's own value is set and no
    // keys are copied.
    FbxAnimCurveNode* curveNode = defaultsOnly ? nullptr : TakesCurveNodeIn(property, reader.CurrentLayer());
    // The curve node decides the number of values when there is one, otherwise the file does.
    const uint32_t count = curveNode ? curveNode->GetChannelsCount() : children;

    // The take's curve node holds the channels' values as well (as the FBX 6 channels' transfer gives them): a
    // channel without keys plays its value, not the 0 the new curve node starts with.
    if (children == 0) {
        KFCurve* kernel = channel.CurveAt(-1);
        if (kernel == nullptr) return;
        property.SetDouble(static_cast<double>(kernel->GetDefaultValue()));
        if (curveNode != nullptr) curveNode->SetChannelValue(0, static_cast<double>(kernel->GetDefaultValue()));
        if (curveNode != nullptr && kernel->KeyGetCount() > 0) TakesCopyChannelKeys(curveNode, 0, kernel);
        return;
    }
    // Starts at 0 for parts the file leaves out: with 3 channels and 2 children the third value is
    // 0, and all three are still set on the property.
    std::vector<double> values(count, 0.0);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        KFCurve* kernel = i < children ? channel.CurveAt(index) : nullptr;
        if (kernel == nullptr) continue;
        values[i] = static_cast<double>(kernel->GetDefaultValue());
        // Only a channel that has a legacy curve is written; for the others the curve node keeps
        // what it had, while the property gets 0.
        if (curveNode != nullptr) curveNode->SetChannelValue(index, values[i]);
        if (curveNode != nullptr && kernel->KeyGetCount() > 0) TakesCopyChannelKeys(curveNode, index, kernel);
    }
    // The number of values picks the setter. A number not listed sets no property value, but the
    // channel values and keys handed to the curve node above remain.
    switch (count) {
    case 1:
        property.SetDouble(values[0]);
        break;
    case 2:
        property.SetVector2(values.data());
        break;
    case 3:
        property.SetDouble3(values.data());
        break;
    case 4:
        property.SetVector4(values.data());
        break;
    case 16:
        property.SetMatrix(values.data());
        break;
    default:
        break;
    }
}

bool ApplyTakeImportOffset5(FbxScene* scene, FbxTakeRecord& record)
{
    if (scene == nullptr) return true;
    FbxAnimStack* stack = TakesFindStack(scene, record.importName.GetChars());
    // Without a stack there are no keys to move, so the take still counts as read.
    if (stack == nullptr) return true;
    int64_t shift = record.importOffset.Get();
    // As for FBX 6, mode 1 takes the offset as the shift and other modes move the earliest key to
    // it: offset 0 with a first key at 40 gives a shift of -40.
    if (record.importOffsetMode != 1) {
        const int64_t kMax = std::numeric_limits<int64_t>::max();
        const int64_t kMin = std::numeric_limits<int64_t>::min();
        FbxTickTimeSpan span{FbxTickTime(kMax), FbxTickTime(kMin + 1)};
        // Measures the key ranges of the curve nodes in the stack's layers, where the FBX 6
        // version asks each scene node for its interval.
        for (int32_t l = 0; l < stack->GetLayerCount(); ++l) {
            FbxAnimLayer* layer = stack->GetLayer(l);
            for (int32_t c = 0; layer != nullptr && c < layer->GetCurveNodeCount(); ++c) {
                FbxTickTimeSpan nodeSpan{FbxTickTime(kMax), FbxTickTime(kMin + 1)};
                FbxAnimCurveNode* node = layer->GetCurveNode(c);
                // A curve node without keys leaves its span inverted or returns false; either way
                // it does not widen the total.
                if (node != nullptr && node->WidenByKeyRange(nodeSpan)
                    && nodeSpan.GetStart().Get() <= nodeSpan.GetStop().Get())
                    span.UnionAssign(nodeSpan);
            }
        }
        // No key anywhere: nothing to line up with the offset.
        if (span.GetStart().Get() == kMax) return true;
        shift = record.importOffset.Get() - span.GetStart().Get();
    }
    if (shift == 0) return true;
    FbxCurveFilterTimeShiftAndScale filter;
    filter.SetShift(FbxTickTime(shift));
    // Goes through the scene's nodes and shifts the curves collected for each one in this stack.
    for (FbxNode* node : TakesSceneNodes(scene)) {
        FbxDynArray<FbxAnimCurve*> curves;
        FbxAnimCurveNode::CollectObjectCurves(node, stack, curves);
        if (curves.GetCount() > 0) filter.ApplyToObjects(&curves[0], curves.GetCount());
    }
    // Both ends are worked out from this span as it was before the change: 0 to 50 with a shift of
    // 70 becomes 70 to 120. The caller stores the record after this, so the document gets the
    // moved span.
    const FbxTickTimeSpan local = record.localTimeSpan;
    record.localTimeSpan.Set(FbxTickTime(local.GetStart().Get() + shift), FbxTickTime(local.GetStop().Get() + shift));
    return true;
}

} // namespace Tessarine::fbx
