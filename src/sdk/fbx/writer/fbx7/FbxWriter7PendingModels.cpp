// TEMPORARY: stand-ins for the model, attribute, pose, constraint, character, camera and light records and the property block until that area defines them in its own
// files; delete this file then. They write nothing and report success, except for the property block and the
// "Model" records, which are written in a plain form (every saved property; "Version", "Shading", "Culling") so that
// files of nodes can be read back before the real records land.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <vector>

namespace Tessarine::fbx {

bool FbxFileWriter7Impl::WritePropertyBlock(FbxObject* object)
{
    if (!object || !fieldFile) return false;
    fieldFile->FieldWriteBegin("Properties70");
    fieldFile->FieldWriteBlockBegin();
    for (FbxObjectProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        WritePropertyRecord(p);
    }
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}
bool FbxFileWriter7Impl::WriteNodeAttribute(FbxNodeAttribute*) { return true; }
bool FbxFileWriter7Impl::WriteModels(FbxScene* scene)
{
    std::vector<FbxObject*> nodes;
    CollectObjectsOfClass(scene, FbxNode::StaticClassId(), nodes, scene->GetRootNode());
    for (FbxObject* node : nodes) {
        if (node->GetObjectFlags(FbxObject::FlagSavable)) WriteModel(static_cast<FbxNode*>(node));
    }
    return true;
}
bool FbxFileWriter7Impl::WriteModel(FbxNode* node)
{
    WriteObjectHeader(node, "Model", "Null");
    fieldFile->FieldWriteBlockBegin();
    fieldFile->FieldWriteIntField("Version", 232);
    writer->WriteObjectProperties(node);
    fieldFile->FieldWriteCharField("Shading", 'Y');
    fieldFile->FieldWriteStringField("Culling", "CullingOff");
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}
bool FbxFileWriter7Impl::WritePose(FbxPose*) { return true; }
bool FbxFileWriter7Impl::WriteCharacterPoses(FbxScene*) { return true; }
bool FbxFileWriter7Impl::WriteControlSetPlugs(FbxScene*) { return true; }
bool FbxFileWriter7Impl::WriteSelectionNodes(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteSelectionSets(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteConstraints(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteGenericObjects(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
