/*
 * Walks source connections recursively from an object and gathers the matching objects into a set.
 * CollectSourceObjects goes through the object's properties, root first; CollectFromProperty adds
 * what is connected to each and calls back with one level less.
 */
#include "sdk/fbx/evaluation/FbxSourceCollector.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"

namespace Tessarine::fbx {

namespace {

constexpr int32_t kMaxDepth = 255;

void CollectFromProperty(FbxObjectSet& set, const FbxObjectProperty& property, const FbxObjectQuery& criteria,
                         int32_t depth)
{
    const int32_t objects = property.GetSrcObjectCountMatching(criteria);
    for (int32_t i = 0; i < objects; ++i) {
        FbxObject* source = property.GetSrcObjectMatching(criteria, i);
        if (source == nullptr) continue;
        // Only newly inserted objects are followed, which ends cycles. With B feeding A and C
        // feeding B, depth 1 from A gives B, and depth 2 gives B and C.
        if (set.Insert(source).second) CollectSourceObjects(set, source, criteria, depth - 1);
    }
    const int32_t properties = property.GetSrcPropertyCount();
    for (int32_t i = 0; i < properties; ++i) {
        FbxObject* owner = property.GetSrcProperty(i).GetOwnerObject();
        if (owner == nullptr || set.Find(owner) != nullptr) continue;
        // An owner that fails the query is not followed to its own sources either.
        if (!criteria.Matches(owner->RootProperty().ToRef())) continue;
        set.Insert(owner);
        CollectSourceObjects(set, owner, criteria, depth - 1);
    }
}

} // namespace

int32_t CollectSourceObjects(FbxObjectSet& set, FbxObject* object, const FbxObjectQuery& criteria, int32_t depth)
{
    // A depth above the limit collects nothing; it is not cut down to 255.
    if (object == nullptr || depth < 1 || depth > kMaxDepth) return 0;
    const int32_t before = set.GetCount();
    CollectFromProperty(set, object->RootProperty(), criteria, depth);
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        CollectFromProperty(set, property, criteria, depth);
    }
    // The growth of the set includes nested finds, but not objects it held before.
    return set.GetCount() - before;
}

} // namespace Tessarine::fbx
