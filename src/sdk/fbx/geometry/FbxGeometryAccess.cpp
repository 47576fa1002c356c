/*
 * Gives the geometry conversions thin typed access to FBX objects, element arrays, curve nodes and
 * tree maps. The casts go through FbxDeformCast, and the two array assignments share one template
 * that differs in element type and type code. The functions keep no state of their own, so the
 * caller owns the arrays and maps passed in.
 */
#include "sdk/fbx/geometry/FbxGeometryAccess.h"

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"

namespace Tessarine::fbx {

FbxGeometry* AsGeometry(FbxObject* object) { return FbxDeformCast<FbxGeometry>(object); }
const FbxGeometry* AsGeometry(const FbxObject* object) { return FbxDeformCast<FbxGeometry>(object); }
FbxGeometryBase* AsGeometryBase(FbxObject* object) { return FbxDeformCast<FbxGeometryBase>(object); }
const FbxGeometryBase* AsGeometryBase(const FbxObject* object) { return FbxDeformCast<FbxGeometryBase>(object); }
FbxMesh* AsMesh(FbxObject* object) { return FbxDeformCast<FbxMesh>(object); }
const FbxMesh* AsMesh(const FbxObject* object) { return FbxDeformCast<FbxMesh>(object); }
bool IsMesh(const FbxObject* object) { return AsMesh(object) != nullptr; }
FbxNurbs* AsNurbs(FbxObject* object) { return FbxDeformCast<FbxNurbs>(object); }
bool IsNurbs(const FbxObject* object) { return FbxDeformCast<FbxNurbs>(object) != nullptr; }
FbxNurbsSurface* AsNurbsSurface(FbxObject* object) { return FbxDeformCast<FbxNurbsSurface>(object); }
FbxPatch* AsPatch(FbxObject* object) { return FbxDeformCast<FbxPatch>(object); }

int32_t AddIntValue(FbxLayerChannelArray* array, int32_t value)
{
    if (array == nullptr) return -1;
    return array->Add(&value, kFbxInt32Type);
}

namespace {

// Copies the source element by element, read and written as the code's type, under the destination's write lock.
template <typename T>
void TriAssignArray(FbxLayerChannelArray* destination, const FbxLayerChannelArray* source, int32_t code)
{
    if (destination == nullptr || source == nullptr || destination == source) return;
    const int32_t count = source->GetCount();
    // The destination gets its size before the lock is taken, because the loop writes into
    // existing slots and adds none.
    if (count < 0 || !destination->SetCount(count)) return;
    if (!destination->WriteLock(false)) return;
    for (int32_t i = 0; i < count; ++i) {
        // The value starts zeroed, so a read that leaves it untouched stores zero, not leftover
        // memory.
        T value{};
        source->GetAt(i, &value, code);
        void* slot = nullptr;
        if (destination->LockedElementAt(i, &slot, code) && slot != nullptr) *static_cast<T*>(slot) = value;
    }
    // The early returns all come before the lock is held, so a lock that was taken is released
    // here.
    destination->WriteUnlock();
}

} // namespace

void AssignIntArray(FbxLayerChannelArray* destination, const FbxLayerChannelArray* source)
{
    // The element type and the code must describe the same layout, since the slot is written
    // through a pointer to that type.
    TriAssignArray<int32_t>(destination, source, kFbxInt32Type);
}

void AssignVec4dArray(FbxLayerChannelArray* destination, const FbxLayerChannelArray* source)
{
    TriAssignArray<FbxVec4d>(destination, source, kFbxDouble4Type);
}

int32_t CountAnimLayers(const FbxObject* animStack)
{
    const FbxAnimStack* stack = FbxDeformCast<FbxAnimStack>(animStack);
    return stack != nullptr ? stack->GetLayerCount() : 0;
}

FbxAnimCurveNode* GetCurveNodeSource(const FbxObjectProperty& property, int32_t index)
{
    if (index < 0) return nullptr;
    // The index counts curve nodes alone, not all sources of the property. The class filter in the
    // query is what makes the unchecked downcast valid.
    return static_cast<FbxAnimCurveNode*>(
            property.GetSrcObjectMatching(FbxObjectQuery::ObjectType(FbxAnimCurveNode::StaticClassId()), index));
}

std::pair<FbxIntMap::Node*, bool> InsertIntMap(FbxIntMap& map, int32_t key, int32_t value)
{
    return map.Insert(key, value);
}

bool InsertEdgeKey(FbxEdgeKeySet& set, int32_t first, int32_t second, int32_t value)
{
    // The pair is ordered: (3, 7) and (7, 3) are two keys. A caller that wants undirected edges
    // has to sort the ends first.
    return set.Insert(FbxEdgeKey{first, second}, value).second;
}

bool FindEdgeKey(const FbxEdgeKeySet& set, int32_t first, int32_t second, int32_t& value)
{
    const FbxEdgeKeySet::Node* node = set.Find(FbxEdgeKey{first, second});
    // On a miss the caller's value is left as it was.
    if (node == nullptr) return false;
    value = node->value;
    return true;
}

} // namespace Tessarine::fbx
