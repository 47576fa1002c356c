#include "sdk/fbx/scene/FbxSelectionSet.h"

#include <cstring>

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxScenePropertyInit.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSelectionNode, SelectionNode);
FBX_IMPLEMENT_CLASS(FbxSelectionSet, SelectionSet);

// ---------------------------------------------------------------------------------------------
// FbxSelectionNode

FbxSelectionNode::FbxSelectionNode(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxSelectionNode::~FbxSelectionNode()
{
    mSubTypeSelectedIndexArrays.Free();
    mPolygonIndexArray.Free();
    mEdgeIndexArray.Free();
    mVertexIndexArray.Free();
}

void FbxSelectionNode::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    mIsTheNodeInSet = false;
    // When the table cannot hold three entries it stays empty: nothing is written past its storage.
    if (!mSubTypeSelectedIndexArrays.Resize(3)) return;
    mSubTypeSelectedIndexArrays[VertexLevel] = &mVertexIndexArray;
    mSubTypeSelectedIndexArrays[EdgeLevel] = &mEdgeIndexArray;
    mSubTypeSelectedIndexArrays[FaceLevel] = &mPolygonIndexArray;
}

bool FbxSelectionNode::SetSelectionObject(FbxObject* object)
{
    if (RootProperty().GetSrcObjectCount() > 0) RootProperty().DisconnectAllSrcObject();
    return RootProperty().ConnectSrcObject(object, 0);
}

FbxObject* FbxSelectionNode::GetSelectionObject() const { return RootProperty().GetSrcObject(0); }

bool FbxSelectionNode::IsValid() const { return RootProperty().GetSrcObjectCount() > 0; }

FbxSelectionSet* FbxSelectionNode::GetParentSelectionSet(int32_t index) const
{
    if (index < 0) return nullptr;
    FbxObjectQuery sets;
    FbxObjectQuery::ObjectType(sets, FbxSelectionSet::StaticClassId());
    return dynamic_cast<FbxSelectionSet*>(RootProperty().GetDstObjectMatching(sets, index));
}

bool FbxSelectionNode::ConnectNotify(const FbxConnectEvent& event)
{
    if (event.direction == FbxConnectEvent::FromSource && event.kind == FbxConnectEvent::Disconnected
        && event.source.IsRoot() && event.source.GetOwnerObject() != nullptr) {
        if (FbxSelectionSet* set = GetParentSelectionSet(0)) RootProperty().DisconnectDstObject(set);
    }
    return FbxObject::ConnectNotify(event);
}

// ---------------------------------------------------------------------------------------------
// FbxSelectionSet

FbxSelectionSet::FbxSelectionSet(FbxManager* manager, const char* name) : FbxCollection(manager, name) {}
FbxSelectionSet::~FbxSelectionSet() = default;

void FbxSelectionSet::InitPropertyValues(bool force)
{
    FbxCollection::InitPropertyValues(force);
    SelectionSetAnnotation = FbxSceneInitProperty(RootProperty(), FbxDataTypeIndex::KString, "SelectionSetAnnotation",
                                                  force, 0, [](FbxObjectProperty& property) {
                                                      const FbxText empty;
                                                      property.SetValue(&empty, kFbxTextType, false);
                                                  });
}

namespace {

FbxSelectionNode* SelectionNodeOf(FbxObject* object)
{
    if (object == nullptr) return nullptr;
    const FbxClassHandle classId = object->GetClassId();
    if (classId.IsValid() && std::strcmp(classId.GetName(), "FbxSelectionNode") == 0) {
        return dynamic_cast<FbxSelectionNode*>(object);
    }
    FbxObjectQuery nodes;
    FbxObjectQuery::ObjectType(nodes, FbxSelectionNode::StaticClassId());
    return dynamic_cast<FbxSelectionNode*>(object->RootProperty().GetDstObjectMatching(nodes, 0));
}

void SelectionCopy(const FbxDynArray<int32_t>& source, FbxDynArray<int32_t>& out)
{
    if (&source == &out) return;
    if (!out.Resize(source.GetCount())) return;
    for (int32_t i = 0; i < source.GetCount(); ++i) out[i] = source[i];
}

} // namespace

void FbxSelectionSet::GetVertexSelection(FbxObject* object, FbxDynArray<int32_t>& out) const
{
    if (FbxSelectionNode* node = SelectionNodeOf(object)) SelectionCopy(node->mVertexIndexArray, out);
}

void FbxSelectionSet::GetEdgeSelection(FbxObject* object, FbxDynArray<int32_t>& out) const
{
    if (FbxSelectionNode* node = SelectionNodeOf(object)) SelectionCopy(node->mEdgeIndexArray, out);
}

void FbxSelectionSet::GetPolygonSelection(FbxObject* object, FbxDynArray<int32_t>& out) const
{
    if (FbxSelectionNode* node = SelectionNodeOf(object)) SelectionCopy(node->mPolygonIndexArray, out);
}

void FbxSelectionSet::CollectSelectionMembers(FbxDynArray<FbxSelectionNode*>& nodes,
                                              FbxDynArray<FbxObject*>& objects) const
{
    const int32_t count = RootProperty().GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = RootProperty().GetSrcObject(i);
        if (source == nullptr) continue;
        const FbxClassHandle classId = source->GetClassId();
        auto* node = dynamic_cast<FbxSelectionNode*>(source);
        if (node != nullptr && classId.IsValid() && std::strcmp(classId.GetName(), "FbxSelectionNode") == 0) {
            nodes.Add(node);
        } else {
            objects.Add(source);
        }
    }
}

} // namespace Tessarine::fbx
