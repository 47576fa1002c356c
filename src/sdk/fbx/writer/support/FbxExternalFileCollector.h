#pragma once
// FbxExternalFileCollector: gathers the external files a document refers to (the images of textures, the media
// of videos...). It visits the document's objects and, for every file-reference property ("XRefUrl", a path
// list) outside its skip set, resolves each path entry through the manager's reference resolver; per resolved
// full path it records the entry as the property holds it and, per referring object, the (property name, entry
// index) pairs that name the file.
//
// FbxObjectVisitor is the processor's visiting walk under the names the collector is used by: Visit walks a
// collection's members (its root property's object sources), VisitObject handles one object. A collection met
// while visiting is visited in turn; each object is visited once per top-level Visit, so a collection that holds
// itself (or collections that hold each other) ends.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/scene/FbxProcessor.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace Tessarine::fbx {

class FbxObjectVisitor : public FbxProcessor {
public:
    ~FbxObjectVisitor() override;
    // Begin, the members through VisitObject, end; the members' result (false when the begin refuses).
    bool Visit(FbxObject* object) { return ProcessCollection(object); }
    virtual bool VisitObject(FbxObject* object) = 0;
    bool ProcessSingleObject(FbxObject* object) override { return VisitObject(object); }

protected:
    FbxObjectVisitor(FbxManager* manager, const char* name);
};

class FbxExternalFileCollector : public FbxObjectVisitor {
public:
    FBX_DECLARE_CLASS(FbxExternalFileCollector);

    // Property hierarchical name and path-entry index.
    using PropertyEntry = std::pair<std::string, int>;
    struct FileRecord {
        // The path entry as the (last recorded) property holds it.
        FbxText entry;
        // Referring object -> the properties and entries naming the file.
        std::map<FbxObject*, std::set<PropertyEntry>> references;
    };
    // Full path -> record, ordered by path.
    using FileMap = std::map<std::string, FileRecord>;

    ~FbxExternalFileCollector() override;
    void Teardown(bool recursive) override;

    // Properties (by hierarchical name) that are not examined.
    void SetSkipSet(const std::set<std::string>& skip) { m_skip = skip; }
    const std::set<std::string>& SkipSet() const { return m_skip; }

    // Forgets the objects visited before, so that a new walk visits every object once.
    bool ProcessCollectionBegin(FbxObject* collection) override;
    bool ProcessCollectionEnd(FbxObject* collection) override;
    // Records the object's file references; a collection is then visited as one (its result), once.
    bool VisitObject(FbxObject* object) override;

    const FileMap& Files() const { return m_files; }
    void Clear();

protected:
    friend class FbxObject;
    FbxExternalFileCollector(FbxManager* manager, const char* name);

private:
    std::set<std::string> m_skip;
    FileMap m_files;
    std::set<const FbxObject*> m_visited;
    int m_depth = 0;
};

} // namespace Tessarine::fbx
