#pragma once
// Containers refer to a template (name, path, version) and a view, and own a template object describing it; the
// template lists the templates it extends, read from a template XML file.

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxXml.h"

namespace Tessarine::fbx {

class FbxContainerTemplate : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxContainerTemplate);

    // Frees only the list storage; the document and the path texts go with the teardown.
    ~FbxContainerTemplate() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // Frees a document still held and every extend path, then the object's teardown.
    void Teardown(bool recursive) override;

    // Reads a template file: the document replaces the one held (none when the file is missing or not well-formed,
    // read with the network closed and entities left unexpanded); for every "template" element of a "templates"
    // root, the "template" attribute of each of its "extends" children (empty when absent) is appended to the list
    // as a new heap text (MemAllocate) the caller owns. False when no document could be read.
    bool ParseTemplateFile(const char* path, FbxDynArray<FbxText*>& out);
    // Appends an owned copy; its index (-1 when the list cannot grow).
    int32_t AddExtendTemplatePath(const char* path);
    // The index-th path; null outside the list.
    const char* GetExtendTemplatePathAt(int32_t index) const;
    int32_t GetExtendTemplateCount() const { return mExtendPaths.GetCount(); }
    void ClearExtendTemplatePath();
    // Whether a parsed document is held.
    bool HasTemplateDocument() const;

    // An element's text (its text and CDATA children, entity references left out); an attribute's value (empty for
    // a null element or name, or no such attribute).
    static FbxText ElementText(xmlNodePtr element);
    static FbxText ElementAttribute(xmlNodePtr element, const char* name);

    FbxTextProperty ContainerTemplateName;
    FbxTextProperty ContainerTemplatePath;
    FbxTextProperty ContainerTemplatePackageName;
    FbxTextProperty ContainerTemplateVersion;

protected:
    friend class FbxObject;
    FbxContainerTemplate(FbxManager* manager, const char* name);

private:
    struct TemplateRecord {
        xmlDocPtr document = nullptr;
    };
    void FreeDocument();
    TemplateRecord* mRecord = nullptr;
    FbxDynArray<FbxText*> mExtendPaths;
};

class FbxContainer : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxContainer);

    ~FbxContainer() override;
    // The object's properties, then a template object of the container's name made through the manager (the
    // container does not destroy it).
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;

    // A dynamic property below the container's root (an existing one of that name is answered).
    FbxObjectProperty CreateProperty(const char* name, const FbxValueType& dataType, const char* label);
    FbxContainerTemplate* GetContainerTemplate() const { return mTemplate; }

    FbxTextProperty TemplateName;
    FbxTextProperty TemplatePath;
    FbxTextProperty TemplateVersion;
    FbxTextProperty ViewName;

protected:
    friend class FbxObject;
    FbxContainer(FbxManager* manager, const char* name);

private:
    FbxContainerTemplate* mTemplate = nullptr;
};

} // namespace Tessarine::fbx
