// The FBX 6 writer's bookkeeping: the type table of its definitions, the instance reference names, instance depths
// and the classification of node attributes.

#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::fbx {

void FbxTypeTable::AddObject(const FbxObject* object)
{
    if (!object) return;
    const FbxClassHandle classId = object->GetRuntimeClassId();
    const char* name = classId.GetFbxFileTypeName(true);
    AddType(name, classId, object->RuntimeClassDiffers());
}

bool FbxTypeTable::AddType(const char* typeName, const FbxClassHandle& objectClass, bool runtimeClass)
{
    if (!typeName || typeName[0] == '\0') return false;
    if (FbxTypeRecord6* record = FindType(typeName)) {
        ++record->count;
    } else {
        FbxTypeRecord6 added;
        added.typeName = typeName;
        added.objectClass = objectClass;
        added.count = 1;
        added.runtimeClass = runtimeClass;
        m_records.push_back(added);
    }
    ++m_total;
    return true;
}

FbxTypeRecord6* FbxTypeTable::FindType(const char* typeName)
{
    if (!typeName) return nullptr;
    for (FbxTypeRecord6& record : m_records)
        if (std::strcmp(record.typeName.GetChars(), typeName) == 0) return &record;
    return nullptr;
}

void FbxTypeTable::MoveType(const char* typeName, int position)
{
    FbxTypeRecord6* record = FindType(typeName);
    if (!record) return;
    const auto from = m_records.begin() + (record - m_records.data());
    FbxTypeRecord6 moved = *from;
    m_records.erase(from);
    if (position < 0 || position >= static_cast<int>(m_records.size()))
        m_records.push_back(moved);
    else
        m_records.insert(m_records.begin() + position, moved);
}

void FbxReferenceNames6::Add(const FbxObject* object, const char* referenceName)
{
    m_entries.push_back({object, FbxText(referenceName ? referenceName : "")});
}

bool FbxReferenceNames6::Find(const FbxObject* object, FbxText& outName) const
{
    for (const Entry& entry : m_entries) {
        if (entry.object == object) {
            outName = entry.name;
            return true;
        }
    }
    return false;
}

int FbxFileWriter6::GetInstanceDepth(const FbxObject* object)
{
    // Walked iteratively; a source chain that loops back on itself stops at its length.
    int depth = 0;
    const FbxObject* first = object;
    for (const FbxObject* o = object; o != nullptr; o = o->GetInstanceSource()) {
        if (o->GetInstanceSource() == nullptr) break;
        ++depth;
        if (o->GetInstanceSource() == first || depth > 1 << 20) break;
    }
    return depth;
}

void FbxFileWriter6::SortByInstanceDepth(std::vector<std::pair<FbxObject*, int>>& objects)
{
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
}

bool FbxFileWriter6::IsSeparateGeometry(const FbxObject* object)
{
    return object && object->Is(FbxGeometry::StaticClassId()) && !object->Is(FbxMesh::StaticClassId()) &&
           !object->Is(FbxPatch::StaticClassId()) && !object->Is(FbxNurbs::StaticClassId());
}

bool FbxFileWriter6::IsNotMergedAttribute(const FbxObject* object)
{
    if (!object || !object->Is(FbxNodeAttribute::StaticClassId())) return true;
    const auto* attribute = static_cast<const FbxNodeAttribute*>(object);
    if (attribute->GetNode(0) == nullptr) return true;
    return IsSeparateGeometry(object);
}

bool FbxFileWriter6::IsCharacterConstraint(const FbxObject* object)
{
    return object && object->Is(FbxConstraint::StaticClassId()) &&
           static_cast<const FbxConstraint*>(object)->GetConstraintType() == FbxConstraint::eCharacter;
}

void FbxFileWriter6::SelectGenericTypes(FbxTypeTable& table)
{
    // Types the objects section writes through their own record writers; a class derived from one of them too.
    static const char* const kOwnRecords[] = {
        "FbxSurfaceMaterial", "FbxVideo", "FbxTexture", "FbxImplementation", "FbxBindingTable", "FbxLayeredTexture",
        "FbxCollection", "FbxThumbnail", "FbxCache", "FbxDocument", "FbxGeometry", "FbxMesh", "FbxNurbs", "FbxPatch",
        "FbxNurbsCurve", "FbxBoundary", "FbxNurbsSurface", "FbxGeometryWeightedMap", "FbxSkin", "FbxCluster",
        "FbxVertexCacheDeformer", "FbxConstraint", "FbxNode", "FbxCharacter", "FbxCharacterPose",
        "FbxControlSetPlug", "FbxPose", "FbxNodeAttribute", "FbxLayerContainer", "FbxGenericNode",
        "FbxGlobalSettings", "FbxContainer", "FbxSelectionNode"};
    for (int i = 0; i < table.Count(); ++i) {
        FbxTypeRecord6& record = table.At(i);
        bool exclusive = false;
        bool own = false;
        for (FbxClassHandle c = record.objectClass; c.IsValid() && !exclusive && !own; c = c.GetParent()) {
            const char* name = c.GetName();
            if (!name) break;
            if (std::strcmp(name, "FbxCollectionExclusive") == 0) exclusive = true;
            for (const char* ownName : kOwnRecords)
                if (std::strcmp(name, ownName) == 0) own = true;
        }
        if (!exclusive && own) record.generic = false;
    }
}

int FbxFileWriter6::PluginCount() const { return GetManager().PluginCount(); }

} // namespace Tessarine::fbx
