// The FBX 6 takes section: one "Take" per animation stack with its spans and the legacy channels of every object
// animated on the stack's first layer.
#include <algorithm>
#include <cstring>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxTexture.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/writer/records/FbxWriteAnimShared.h"

namespace Tessarine::fbx {

namespace {

// The key version of the channels in FBX 6 takes.
constexpr int kTakeKeyVersion = 4005;
// The order here is the order of the channels inside the "Transform" block.
constexpr const char* kTransformProperties[3] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};

// The take's "TimeWarps" block, and the time-warp table its channels link to.
bool WriteTakeTimeWarps(FbxFileWriter6& writer, FbxDocument* document, FbxAnimStack* stack)
{
    return writer.WriteTimeWarps(document, stack);
}
const FbxTimeWarpTable* TakeTimeWarps(const FbxFileWriter6& writer) { return writer.CurrentTimeWarps(); }

// Both ends must be 0: a span of 0 to 100 counts as set, while one that truly covers only tick 0
// is computed anew.
bool IsUnsetSpan(const FbxTickTimeSpan& span) { return span.GetStart().Get() == 0 && span.GetStop().Get() == 0; }

// The lookup hands back a plain FbxObject, so the class is checked before the downcast. An invalid
// property, a null layer and an object of another class all give null, which leaves callers a
// single test to make.
FbxAnimCurveNode* CurveNodeInLayer(const FbxObjectProperty& property, FbxAnimLayer* layer)
{
    if (!property.IsValid() || layer == nullptr) return nullptr;
    FbxObject* found = property.GetCurveNodeInLayer(layer, false);
    return found != nullptr && found->Is(FbxAnimCurveNode::StaticClassId()) ? static_cast<FbxAnimCurveNode*>(found)
                                                                              : nullptr;
}

// The node the scene's camera switcher hangs under; null when there is none.
FbxNode* CameraSwitcherNode(const FbxScene* scene)
{
    const FbxSceneCameraSettings* cameras = scene != nullptr ? scene->GetCameraSettings() : nullptr;
    FbxCameraSwitcher* switcher = cameras != nullptr ? cameras->GetCameraSwitcher() : nullptr;
    return switcher != nullptr ? switcher->GetNode(0) : nullptr;
}

// Whether the node has a translation, rotation or scaling curve node in the layer, keyed or not: a curve node
// without keys still holds the values the layer gives those channels.
bool HasTransformCurveNode(const FbxObject* object, FbxAnimLayer* layer)
{
    // The object must not be null; a null layer simply gives false.
    for (const char* name : kTransformProperties) {
        if (CurveNodeInLayer(object->FindProperty(name), layer) != nullptr) return true;
    }
    return false;
}

// The objects of the class among the document's sources, in index order.
std::vector<FbxObject*> DocumentObjectsOfClass(const FbxDocument* document, const FbxClassHandle& classId)
{
    std::vector<FbxObject*> objects;
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(classId);
    const int32_t count = document->RootProperty().GetSrcObjectCountMatching(query);
    for (int32_t i = 0; i < count; ++i) {
        // Null entries are dropped, so callers may dereference every pointer of the list.
        if (FbxObject* object = document->RootProperty().GetSrcObjectMatching(query, i)) objects.push_back(object);
    }
    return objects;
}

} // namespace

// Searches the records kept by the last WriteTakes call, including the spans it filled in; the
// first match wins. Records of deselected takes are in the list too, so a hit does not prove that
// the take was written. The pointer leads into a vector and must not be kept across another
// WriteTakes.
const FbxTakeRecord* FbxFileWriter6::FindWrittenTakeRecord(const char* name) const
{
    for (const FbxTakeRecord& record : m_animTakeRecords) {
        if (std::strcmp(record.name.GetChars(), name) == 0) return &record;
    }
    return nullptr;
}

// Stops at the first channel that has a key, on any property of the object. A null object gives
// false, which lets WriteTakeModels ask about the attribute of a node that has none.
bool FbxFileWriter6::IsAnimatedOnLayer(const FbxObject* object, FbxAnimLayer* layer)
{
    if (object == nullptr || layer == nullptr) return false;
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        const FbxAnimCurveNode* curveNode = CurveNodeInLayer(property, layer);
        if (curveNode == nullptr) continue;
        const int32_t channels = static_cast<int32_t>(curveNode->GetChannelsCount());
        for (int32_t channel = 0; channel < channels; ++channel) {
            // Curve 0 alone decides: keys on a further curve of the channel do not count.
            const FbxAnimCurve* curve = curveNode->GetCurve(channel, 0);
            if (curve != nullptr && curve->KeyGetCount() > 0) return true;
        }
    }
    return false;
}

// Writes into the record the caller has open, in two passes: the three transform channels grouped
// in one block, then the channels of the other properties. True means that the arguments were
// usable, not that anything was written.
bool FbxFileWriter6::WriteObjectChannels(FbxObject* object, FbxAnimLayer* layer)
{
    if (object == nullptr || layer == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    // Time warps of the take: linked once the writer's time-warp table is made current by the take.
    const FbxTimeWarpTable* timeWarps = TakeTimeWarps(*this);

    FbxAnimCurveNode* transformNodes[3] = {nullptr, nullptr, nullptr};
    FbxChannelNode* transformChannels[3] = {nullptr, nullptr, nullptr};
    bool anyTransform = false;
    for (int i = 0; i < 3; ++i) {
        transformNodes[i] = CurveNodeInLayer(object->FindProperty(kTransformProperties[i]), layer);
        // A curve node that yields no channel still stays in transformNodes, so that it is
        // released below and passed over by the second pass.
        if (transformNodes[i] != nullptr) transformChannels[i] = transformNodes[i]->BuildChannelNode(false);
        anyTransform = anyTransform || transformChannels[i] != nullptr;
    }
    // When only rotation gave a channel the block holds that one; when none did, no block is
    // opened.
    if (anyTransform) {
        file.FieldWriteBegin("Channel");
        file.FieldWriteString("Transform");
        file.FieldWriteBlockBegin();
        for (const FbxChannelNode* channel : transformChannels) {
            if (channel != nullptr) channel->Store(file, timeWarps, kTakeKeyVersion);
        }
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // Released only after the Store calls, which read the built channels; transformChannels must
    // not be used from here on.
    for (FbxAnimCurveNode* curveNode : transformNodes) {
        if (curveNode != nullptr) curveNode->ReleaseChannelNode();
    }

    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        FbxAnimCurveNode* curveNode = CurveNodeInLayer(property, layer);
        if (curveNode == nullptr) continue;
        bool transform = false;
        // Matched by curve node rather than by property name, so a transform curve node is not
        // stored a second time. Empty slots are null and cannot match, as curveNode is not null
        // here.
        for (FbxAnimCurveNode* done : transformNodes) transform = transform || done == curveNode;
        if (transform) continue;
        if (const FbxChannelNode* channel = curveNode->BuildChannelNode(false)) {
            channel->Store(file, timeWarps, kTakeKeyVersion);
        }
        curveNode->ReleaseChannelNode();
    }
    return true;
}

bool FbxFileWriter6::WriteTakeModels(FbxDocument* document, FbxAnimLayer* layer)
{
    if (document == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    for (FbxObject* object : DocumentObjectsOfClass(document, FbxNode::StaticClassId())) {
        auto* node = static_cast<FbxNode*>(object);
        FbxObject* attribute = node->GetNodeAttribute();
        // A node whose transform is only held by key-less curve nodes keeps those values in the take too.
        const bool animated = IsAnimatedOnLayer(node, layer) || IsAnimatedOnLayer(attribute, layer)
                              || HasTransformCurveNode(node, layer);
        if (!animated) continue;
        file.FieldWriteBegin("Model");
        file.FieldWriteString(node->GetNameWithTypePrefix());
        file.FieldWriteBlockBegin();
        file.FieldWriteDoubleField("Version", 1.1);
        WriteObjectChannels(node, layer);
        // The attribute has no record of its own: its channels follow the node's in the same
        // "Model" block, under the node's name.
        if (attribute != nullptr) WriteObjectChannels(attribute, layer);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    return true;
}

// Copies the document's take records, then for each collected take picks or creates a record,
// fills its unset spans, and writes the fields followed by the channels. Returns false with
// nothing written when the document is null or no scene, or when there is no container.
bool FbxFileWriter6::WriteTakes(FbxDocument* document)
{
    // Cleared ahead of the checks, so that a refused call leaves no records of an earlier write
    // for FindWrittenTakeRecord.
    m_animTakeRecords.clear();
    if (document == nullptr || !document->Is(FbxScene::StaticClassId()) || Container() == nullptr) return false;
    auto* scene = static_cast<FbxScene*>(document);
    FbxFieldFile& file = *Container();

    // The take records of this write start as the document's: the document itself is left as it is.
    for (int32_t i = 0; i < document->GetTakeRecordCount(); ++i) {
        if (const FbxTakeRecord* record = document->GetTakeRecord(i)) m_animTakeRecords.push_back(*record);
    }

    WriteTakesComment(file, "Takes and animation section", false);
    file.WriteComment("");
    // The section is written even when every take is passed over below; it then holds just
    // "Current".
    file.FieldWriteBegin("Takes");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("Current", ActiveTakeName(document).GetChars());

    FbxNode* switcherNode = CameraSwitcherNode(scene);
    FbxThumbnail* thumbnail = DocumentSceneThumbnail(document);
    for (const FbxTakeEntry& take : CollectTakes(document)) {
        const char* name = take.name.GetChars();
        if (std::strcmp(name, kDefaultTakeName) == 0) continue;
        auto found = std::find_if(m_animTakeRecords.begin(), m_animTakeRecords.end(),
                                  [&](const FbxTakeRecord& record) { return record.name == take.name; });
        // Only an existing record with select off holds a take back; a take without any record is
        // written.
        if (found != m_animTakeRecords.end() && !found->select) continue;
        if (found == m_animTakeRecords.end()) {
            FbxTakeRecord fresh;
            fresh.name = take.name;
            // The insertion may move the whole vector, so the iterator is taken from its result
            // and the reference below is bound only afterwards.
            found = m_animTakeRecords.insert(m_animTakeRecords.end(), fresh);
        }
        FbxTakeRecord& record = *found;

        file.FieldWriteBegin("Take");
        file.FieldWriteString(name);
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("FileName", TakeFileName(name).GetChars());

        // A stack without a layer still gets its take, with its spans and without channels; the takes after it
        // follow.
        FbxAnimStack* stack = FindDocumentAnimStack(document, name);
        FbxAnimLayer* layer = stack != nullptr ? stack->GetLayer(0) : nullptr;

        // The computed span joins the animated interval of the root node with that of the camera
        // switcher's node. Each span is replaced on its own: with a local span of 0 to 0 and a
        // reference span of 0 to 100, only the local one takes the computed value. The result goes
        // into this writer's copy of the record.
        if (IsUnsetSpan(record.localTimeSpan) || IsUnsetSpan(record.referenceTimeSpan)) {
            FbxTickTimeSpan computed = EmptyTakeSpan();
            if (FbxNode* root = scene->GetRootNode(); root != nullptr && stack != nullptr)
                root->GetAnimationInterval(computed, stack, 0);
            if (switcherNode != nullptr && stack != nullptr) {
                FbxTickTimeSpan switcherSpan = EmptyTakeSpan();
                switcherNode->GetAnimationInterval(switcherSpan, stack, 0);
                computed.UnionAssign(switcherSpan, 1);
            }
            computed = NonEmptyTakeSpan(computed);
            if (IsUnsetSpan(record.localTimeSpan)) record.localTimeSpan = computed;
            if (IsUnsetSpan(record.referenceTimeSpan)) record.referenceTimeSpan = computed;
        }
        file.FieldWriteTimeSpanField("LocalTime", record.localTimeSpan);
        file.FieldWriteTimeSpanField("ReferenceTime", record.referenceTimeSpan);
        if (!record.description.IsEmpty()) file.FieldWriteStringField("Comments", record.description.GetChars());

        // Has to come before the channels of this take: WriteObjectChannels fetches the writer's
        // current time-warp table on every call and would otherwise link to whatever was current
        // before.
        if (stack != nullptr) WriteTakeTimeWarps(*this, document, stack);
        if (thumbnail != nullptr) WriteThumbnailRecord(thumbnail);

        if (layer != nullptr) {
            WriteTakesComment(file, "Models animation", true);
            // These channels go straight into the "Take" block, with no "Model" record around
            // them.
            if (switcherNode != nullptr) WriteObjectChannels(switcherNode, layer);
            WriteTakeModels(document, layer);

            // The order of the rows is the order in the file. A group's title comment is written
            // even when none of its objects is animated.
            const struct {
                const char* title;
                const char* record;
                FbxClassHandle classId;
                bool extraComment;
            } groups[] = {
                    {"Generic nodes animation", "GenericNode", FbxGenericNode::StaticClassId(), false},
                    {"Textures animation", "Texture", FbxTexture::StaticClassId(), false},
                    {"Materials animation", "Material", FbxSurfaceMaterial::StaticClassId(), true},
                    {"Constraints animation", "Constraint", FbxConstraint::StaticClassId(), false},
            };
            for (const auto& group : groups) {
                WriteTakesComment(file, group.title, true);
                if (group.extraComment) file.WriteComment("");
                for (FbxObject* object : DocumentObjectsOfClass(document, group.classId)) {
                    // Stricter than for models: an object whose curve nodes hold no keys gets no
                    // record here.
                    if (!IsAnimatedOnLayer(object, layer)) continue;
                    file.FieldWriteBegin(group.record);
                    file.FieldWriteString(object->GetNameWithTypePrefix());
                    file.FieldWriteBlockBegin();
                    file.FieldWriteDoubleField("Version", 1.1);
                    WriteObjectChannels(object, layer);
                    file.FieldWriteBlockEnd();
                    file.FieldWriteEnd();
                }
            }
        }
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

} // namespace Tessarine::fbx
