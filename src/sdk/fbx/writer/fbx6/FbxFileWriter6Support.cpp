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
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::fbx {

// The list is made on first use, so a writer that never adds a reference holds no list at all. A
// null name is stored as an empty text, while the object itself is still recorded.
void FbxFileWriter6::AddReference(FbxObject* object, const char* referenceName)
{
    if (!m_references) m_references = std::make_unique<FbxReferenceList>();
    if (FbxReferenceEntry* entry = m_references->NewEntry()) {
        entry->resolved = object;
        entry->referenceName = referenceName ? referenceName : "";
    }
}

// Answers false as long as no reference was added; outName is then left as it was.
bool FbxFileWriter6::FindReference(const FbxObject* object, FbxText& outName) const
{
    return m_references && m_references->FindReferenceName(object, outName);
}

int FbxFileWriter6::GetInstanceDepth(const FbxObject* object) { return FbxInstanceDepth(object); }

void FbxFileWriter6::SortByInstanceDepth(FbxPairArray& objects) { objects.StableSortByValue(); }

// True for a geometry that is none of mesh, patch or NURBS, counting classes derived from those
// three as well. Null gives false.
bool FbxFileWriter6::IsSeparateGeometry(const FbxObject* object)
{
    return object && object->Is(FbxGeometry::StaticClassId()) && !object->Is(FbxMesh::StaticClassId()) &&
           !object->Is(FbxPatch::StaticClassId()) && !object->Is(FbxNurbs::StaticClassId());
}

// An attribute counts as merged only when it has a node and is no separate geometry. A mesh on a
// node gives false; the same mesh without a node gives true, and so do null and objects that are
// no node attribute.
bool FbxFileWriter6::IsNotMergedAttribute(const FbxObject* object)
{
    if (!object || !object->Is(FbxNodeAttribute::StaticClassId())) return true;
    const auto* attribute = static_cast<const FbxNodeAttribute*>(object);
    if (attribute->GetNode(0) == nullptr) return true;
    return IsSeparateGeometry(object);
}

// The class test has to come before the cast: GetConstraintType exists only on constraints, and
// the short circuit also keeps null away from both.
bool FbxFileWriter6::IsCharacterConstraint(const FbxObject* object)
{
    return object && object->Is(FbxConstraint::StaticClassId()) &&
           static_cast<const FbxConstraint*>(object)->GetConstraintType() == FbxConstraint::eCharacter;
}

// Only clears the generic flag of records, never sets it, so the table must come in with its
// generic types already marked.
void FbxFileWriter6::SelectGenericTypes(FbxDefinitionTable& table)
{
    // Types the objects section writes through their own record writers; a class derived from one of them too.
    static const char* const kOwnRecords[] = {
        "FbxSurfaceMaterial", "FbxVideo", "FbxTexture", "FbxImplementation", "FbxBindingTable", "FbxLayeredTexture",
        "FbxCollection", "FbxThumbnail", "FbxCache", "FbxDocument", "FbxGeometry", "FbxMesh", "FbxNurbs", "FbxPatch",
        "FbxNurbsCurve", "FbxBoundary", "FbxNurbsSurface", "FbxGeometryWeightedMap", "FbxSkin", "FbxCluster",
        "FbxVertexCacheDeformer", "FbxConstraint", "FbxNode", "FbxCharacter", "FbxCharacterPose",
        "FbxControlSetPlug", "FbxPose", "FbxNodeAttribute", "FbxLayerContainer", "FbxGenericNode",
        "FbxGlobalSettings", "FbxContainer", "FbxSelectionNode"};
    for (int i = 0; i < table.GetCount(); ++i) {
        FbxDefinitionRecord& record = table[i];
        bool exclusive = false;
        bool own = false;
        // Climbs from the record's class towards the root and stops at the first name that
        // decides. A class that meets FbxCollectionExclusive first stays generic, even if a listed
        // class such as FbxCollection lies further up; a class that meets a listed name first does
        // not.
        for (FbxClassHandle c = record.classId; c.IsValid() && !exclusive && !own; c = c.GetParent()) {
            const char* name = c.GetName();
            // A class without a name ends the climb undecided, which leaves the record's flag
            // alone.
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
