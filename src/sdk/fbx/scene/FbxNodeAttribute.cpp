/*
 * Gives node attributes their shared behaviour: a default colour, a fallback kind, and a way back
 * to the nodes that carry them. No node pointer is stored. GetNodeCount and GetNode each query the
 * root property's destinations for the node class, so their answers follow the connections as they
 * stand at the call.
 */
#include "sdk/fbx/scene/FbxNodeAttribute.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxNodeAttribute, NodeAttribute);

FbxNodeAttribute::FbxNodeAttribute(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxNodeAttribute::~FbxNodeAttribute() = default;

void FbxNodeAttribute::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    static const double kColor[3] = {0.8, 0.8, 0.8};
    Color.StaticInit(this, "Color", FbxDataTypeHandle(FbxDataTypeIndex::Color), kColor, force);
}

int32_t FbxNodeAttribute::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Unknown); }

int32_t FbxNodeAttribute::GetNodeCount() const
{
    const FbxClassHandle nodeClass = FbxRegisteredClassId(FbxClassRow::Node);
    if (!nodeClass.IsValid()) return 0;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, nodeClass);
    return RootProperty().GetDstObjectCountMatching(query);
}

FbxNode* FbxNodeAttribute::GetNode(int32_t index) const
{
    const FbxClassHandle nodeClass = FbxRegisteredClassId(FbxClassRow::Node);
    // An index from 0 to GetNodeCount() - 1 is good: with two nodes, 0 and 1 answer and 2 gives
    // null.
    if (index < 0 || !nodeClass.IsValid()) return nullptr;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, nodeClass);
    if (index >= RootProperty().GetDstObjectCountMatching(query)) return nullptr;
    // The cast relies on the query, which lets through node-class objects only.
    return static_cast<FbxNode*>(RootProperty().GetDstObjectMatching(query, index));
}

void FbxAddEnumWords(FbxObjectProperty& property, const char* const* words, int32_t count)
{
    // One existing word is enough to skip the whole list, so this can't extend a partly filled
    // enum.
    if (!property.IsValid() || property.GetEnumCount() > 0) return;
    for (int32_t i = 0; i < count; ++i) property.AddEnumValue(words[i]);
}

} // namespace Tessarine::fbx
