// FBX 7 "Pose" records of bind and rest poses, "SelectionNode" records and "Collection" records of selection sets.
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/writer/records/FbxWriteModelsShared.h"

#include <vector>

namespace Tessarine::fbx {

bool FbxFileWriter7Impl::WritePose(FbxPose* pose)
{
    if (pose == nullptr || container == nullptr) return false;
    if (!WriteObjectHeader(pose, "Pose", pose->GetTypeName())) return false;
    container->FieldWriteBlockBegin();
    container->FieldWriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
    container->FieldWriteIntField("Version", 100);
    AdvanceProgress(pose);
    WritePropertyBlock(pose);
    WritePoseNodes(pose);
    container->FieldWriteBlockEnd();
    container->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WritePoseNodes(FbxPose* pose)
{
    const bool bindPose = pose->IsBindPose();
    const int32_t count = pose->GetCount();
    container->FieldWriteIntField("NbPoseNodes", count);
    for (int32_t i = 0; i < count; ++i) {
        container->FieldWriteBegin("PoseNode");
        container->FieldWriteBlockBegin();
        const FbxNode* node = pose->GetNode(i);
        container->FieldWriteInt64Field("Node", node != nullptr ? ObjectReference(node) : 0);
        container->FieldWriteBegin("Matrix");
        container->FieldWriteDoubleArray(16, pose->GetMatrix(i).GetDataConst());
        container->FieldWriteEnd();
        if (!bindPose) container->FieldWriteBoolField("Local", pose->IsLocalMatrix(i));
        container->FieldWriteBlockEnd();
        container->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter7Impl::WriteSelectionNodes(FbxDocument* doc)
{
    if (doc == nullptr || container == nullptr) return false;
    for (FbxObject* object : FbxWriteModels::SourcesOfClass(doc, FbxSelectionNode::StaticClassId())) {
        if (cancelled) break;
        FbxSelectionNode* node = static_cast<FbxSelectionNode*>(object);
        WriteObjectHeader(node, "SelectionNode", node->GetTypeName());
        container->FieldWriteBlockBegin();
        WriteSelectionNodeBody(node);
        container->FieldWriteBlockEnd();
        container->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter7Impl::WriteSelectionNodeBody(FbxSelectionNode* node)
{
    container->FieldWriteIntField("SelectionNode", 100);
    AdvanceProgress(node);
    WritePropertyBlock(node);
    FbxWriteModels::WriteSelectionNodeFields(*container, *node);
    return true;
}

bool FbxFileWriter7Impl::WriteSelectionSets(FbxDocument* doc)
{
    if (doc == nullptr || container == nullptr) return false;
    for (FbxObject* object : FbxWriteModels::SourcesOfClass(doc, FbxSelectionSet::StaticClassId())) {
        if (cancelled) break;
        FbxSelectionSet* set = static_cast<FbxSelectionSet*>(object);
        WriteObjectHeader(set, "Collection", set->GetTypeName());
        container->FieldWriteBlockBegin();
        WriteSelectionSetBody(set);
        container->FieldWriteBlockEnd();
        container->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter7Impl::WriteSelectionSetBody(FbxSelectionSet* set)
{
    container->FieldWriteIntField("Version", 100);
    AdvanceProgress(set);
    WritePropertyBlock(set);
    FbxWriteModels::WriteSelectionSetFields(*container, *set);
    return true;
}

} // namespace Tessarine::fbx
