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

// Writes one whole "Pose" record. A null pose or a missing field file returns false before
// anything is written.
bool FbxFileWriter7Impl::WritePose(FbxPose* pose)
{
    if (pose == nullptr || fieldFile == nullptr) return false;
    // A false header (an instance whose source has no reference name) has opened the field: complete the record.
    const bool header = WriteObjectHeader(pose, "Pose", pose->GetTypeName());
    fieldFile->FieldWriteBlockBegin();
    fieldFile->FieldWriteStringField("Type", pose->IsBindPose() ? "BindPose" : "RestPose");
    fieldFile->FieldWriteIntField("Version", 100);
    AdvanceProgress(pose);
    WritePropertyBlock(pose);
    WritePoseNodes(pose);
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    // The header's result is handed back only after the record has been closed, so false from here
    // can go with a complete, balanced record in the file.
    return header;
}

// Needs the open "Pose" block and the checks made by WritePose. Entries with a null node are
// written as well, which keeps "NbPoseNodes" equal to the number of "PoseNode" blocks.
bool FbxFileWriter7Impl::WritePoseNodes(FbxPose* pose)
{
    const bool bindPose = pose->IsBindPose();
    const int32_t count = pose->GetCount();
    fieldFile->FieldWriteIntField("NbPoseNodes", count);
    for (int32_t i = 0; i < count; ++i) {
        fieldFile->FieldWriteBegin("PoseNode");
        fieldFile->FieldWriteBlockBegin();
        const FbxNode* node = pose->GetNode(i);
        // Nodes are referred to by a 64-bit object reference where FBX 6 uses the name; 0 stands
        // for an entry without a node.
        fieldFile->FieldWriteInt64Field("Node", node != nullptr ? ObjectReference(node) : 0);
        // The matrix is one array value of 16 doubles, so the field is opened and closed by hand
        // around it.
        fieldFile->FieldWriteBegin("Matrix");
        fieldFile->FieldWriteDoubleArray(16, pose->GetMatrix(i).GetDataConst());
        fieldFile->FieldWriteEnd();
        // Left out for bind poses, as in the FBX 6 form.
        if (!bindPose) fieldFile->FieldWriteBoolField("Local", pose->IsLocalMatrix(i));
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter7Impl::WriteSelectionNodes(FbxDocument* doc)
{
    if (doc == nullptr || fieldFile == nullptr) return false;
    for (FbxObject* object : FbxWriteModels::SourcesOfClass(doc, FbxSelectionNode::StaticClassId())) {
        // Cancelling is looked at only between records, so a record that was begun is also closed.
        // The method still returns true after stopping early.
        if (cancelled) break;
        FbxSelectionNode* node = static_cast<FbxSelectionNode*>(object);
        WriteObjectHeader(node, "SelectionNode", node->GetTypeName());
        fieldFile->FieldWriteBlockBegin();
        WriteSelectionNodeBody(node);
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

// Adds the version field and the properties before the shared fields; the caller opens and closes
// the block.
bool FbxFileWriter7Impl::WriteSelectionNodeBody(FbxSelectionNode* node)
{
    fieldFile->FieldWriteIntField("SelectionNode", 100);
    AdvanceProgress(node);
    WritePropertyBlock(node);
    FbxWriteModels::WriteSelectionNodeFields(*fieldFile, *node);
    return true;
}

bool FbxFileWriter7Impl::WriteSelectionSets(FbxDocument* doc)
{
    if (doc == nullptr || fieldFile == nullptr) return false;
    for (FbxObject* object : FbxWriteModels::SourcesOfClass(doc, FbxSelectionSet::StaticClassId())) {
        // The same rule as for selection nodes: stop before a new record, never inside one.
        if (cancelled) break;
        FbxSelectionSet* set = static_cast<FbxSelectionSet*>(object);
        WriteObjectHeader(set, "Collection", set->GetTypeName());
        fieldFile->FieldWriteBlockBegin();
        WriteSelectionSetBody(set);
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

// Works on the block opened by WriteSelectionSets; the member fields belong after the property
// block.
bool FbxFileWriter7Impl::WriteSelectionSetBody(FbxSelectionSet* set)
{
    fieldFile->FieldWriteIntField("Version", 100);
    AdvanceProgress(set);
    WritePropertyBlock(set);
    FbxWriteModels::WriteSelectionSetFields(*fieldFile, *set);
    return true;
}

} // namespace Tessarine::fbx
