/*
 * Walks a document's objects and builds a map from full file path to the objects, properties and
 * entries that refer to it. Visit drives the walk: the begin hook prepares the visited set,
 * VisitObject records an object's references and calls Visit again for a nested collection, and
 * the end hook steps back out. The file map grows over successive walks until Clear, while the
 * skip set outlives Clear and goes only with Teardown.
 */
#include "sdk/fbx/writer/support/FbxExternalFileCollector.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxPathLists.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxCollection.h"

#include <cstring>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxExternalFileCollector, ExternalFileCollector);

FbxObjectVisitor::FbxObjectVisitor(FbxManager* manager, const char* name) : FbxProcessor(manager, name) {}

FbxObjectVisitor::~FbxObjectVisitor() = default;

FbxExternalFileCollector::FbxExternalFileCollector(FbxManager* manager, const char* name)
    : FbxObjectVisitor(manager, name)
{
}

FbxExternalFileCollector::~FbxExternalFileCollector() = default;

void FbxExternalFileCollector::Teardown(bool recursive)
{
    Clear();
    m_skip.clear();
    FbxObjectVisitor::Teardown(recursive);
}

void FbxExternalFileCollector::Clear()
{
    m_files.clear();
    m_visited.clear();
}

bool FbxExternalFileCollector::ProcessCollectionBegin(FbxObject* collection)
{
    // Nested collections pass through here too, so only the step from depth 0 to 1 may empty the
    // set; clearing at depth 2 would forget the outer collections and let a cycle run on.
    if (m_depth++ == 0) m_visited.clear();
    if (collection != nullptr) m_visited.insert(collection);
    return true;
}

bool FbxExternalFileCollector::ProcessCollectionEnd(FbxObject*)
{
    if (m_depth > 0) --m_depth;
    return true;
}

bool FbxExternalFileCollector::VisitObject(FbxObject* object)
{
    if (object == nullptr) return true;
    const FbxXRefResolver* resolver = GetManager() != nullptr ? GetManager()->GetXRefResolver() : nullptr;
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        FbxValueType dataType;
        property.GetDataType(dataType);
        const char* typeName = dataType.GetName();
        if (typeName == nullptr || std::strcmp(typeName, "XRefUrl") != 0) continue;
        const std::string propertyName = property.GetHierarchicalName().GetChars();
        if (m_skip.count(propertyName) != 0 || resolver == nullptr) continue;
        const int count = GetPathListCount(property);
        for (int i = 0; i < count; ++i) {
            FbxText resolved;
            if (!resolver->ResolvePathEntry(property, i, resolved)) continue;
            const FbxText full = FbxPathTools::GetFullPath(resolved.GetChars());
            // Two textures that resolve to one full path share this record.
            FileRecord& record = m_files[full.GetChars()];
            GetPathListEntry(record.entry, property, i);
            record.references[object].insert(PropertyEntry(propertyName, i));
        }
    }
    if (object->Is(FbxCollection::StaticClassId())) {
        // A collection is visited once per walk: one that holds itself, or two that hold each other, end here.
        if (!m_visited.insert(object).second) return true;
        return Visit(object);
    }
    return true;
}

} // namespace Tessarine::fbx
