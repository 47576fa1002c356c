#pragma once
// FbxSelectionSet: a named selection whose members are whole objects or selection nodes. FbxSelectionNode: the
// selected components (vertex, edge and polygon indices) of one object, its only source.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/scene/FbxCollection.h"

namespace Tessarine::fbx {

class FbxSelectionSet;

class FbxSelectionNode : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxSelectionNode);

    enum ComponentKind : int32_t { VertexLevel = 0, EdgeLevel = 1, FaceLevel = 2 };

    // Drops every previous source, then connects the object (type 0); the connect result.
    bool SetSelectionObject(FbxObject* object);
    FbxObject* GetSelectionObject() const;
    bool IsValid() const;
    // The index-th destination that is a selection set, or null.
    FbxSelectionSet* GetParentSelectionSet(int32_t index = 0) const;

    void ConstructProperties(const FbxObject* cloneSource) override;
    // Losing the selected object from its side takes the node out of its set.
    bool ConnectNotify(const FbxConnectEvent& event) override;

    // File field "IsTheNodeInSet": the object as a whole belongs to the set.
    bool mIsTheNodeInSet = false;
    FbxDynArray<int32_t> mVertexIndexArray;
    FbxDynArray<int32_t> mEdgeIndexArray;
    FbxDynArray<int32_t> mPolygonIndexArray;
    // Element 0 the vertex array, 1 the edge array, 2 the polygon array (ComponentKind order); empty when the
    // table could not be made.
    FbxDynArray<FbxDynArray<int32_t>*> mSubTypeSelectedIndexArrays;

    FbxSelectionNode(FbxManager* manager, const char* name);
    ~FbxSelectionNode() override;
};

class FbxSelectionSet : public FbxCollection {
public:
    FBX_DECLARE_CLASS(FbxSelectionSet);

    FbxObjectProperty SelectionSetAnnotation;

    void InitPropertyValues(bool force) override;

    // Copy the index array of the object's selection node (the object itself when it is one) into out; an object
    // without selection node leaves out untouched.
    void GetVertexSelection(FbxObject* object, FbxDynArray<int32_t>& out) const;
    void GetEdgeSelection(FbxObject* object, FbxDynArray<int32_t>& out) const;
    void GetPolygonSelection(FbxObject* object, FbxDynArray<int32_t>& out) const;
    // Appends each source in connection order: selection nodes to the first array, other objects to the second.
    void CollectSelectionMembers(FbxDynArray<FbxSelectionNode*>& nodes, FbxDynArray<FbxObject*>& objects) const;

    FbxSelectionSet(FbxManager* manager, const char* name);
    ~FbxSelectionSet() override;
};

} // namespace Tessarine::fbx
