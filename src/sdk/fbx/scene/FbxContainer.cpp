/*
 * Gives a container object its template and view text properties plus a template object, and lets
 * that template object read from an XML file which templates it extends. Construction allocates a
 * small record, ParseTemplateFile keeps the parsed document in it, and teardown frees the document
 * and the record together, so parsing works only between the two. Parsed names go to the caller's
 * array alone; the template's own extend paths are a separate list, filled through
 * AddExtendTemplatePath.
 */
#include "sdk/fbx/scene/FbxContainer.h"

#include <memory>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

namespace {

void DeclareText(FbxTextProperty& property, FbxObject* owner, const char* name, bool force)
{
    const FbxText empty;
    property.StaticInit(owner, name, FbxDataTypeHandle(FbxDataTypeIndex::KString), &empty, force);
}

// The type test comes first because the children of an XML element also include text nodes, such
// as the white space between tags, and comments.
bool IsElementNamed(xmlNodePtr node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE && FbxXmlNameIs(node, name);
}

} // namespace

// ---- container template ----

FBX_IMPLEMENT_CLASS(FbxContainerTemplate, ContainerTemplate);

FbxContainerTemplate::FbxContainerTemplate(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxContainerTemplate::~FbxContainerTemplate()
{
    // Objects end through Destroy, whose teardown released everything; this covers one that never got there.
    FreeDocument();
    ClearExtendTemplatePath();
}

void FbxContainerTemplate::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // A record already present is kept. If the allocation fails the record stays null, and
    // ParseTemplateFile then answers false.
    if (mRecord == nullptr) {
        void* block = MemAllocate(sizeof(TemplateRecord));
        if (block != nullptr) mRecord = ::new (block) TemplateRecord();
    }
}

void FbxContainerTemplate::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    DeclareText(ContainerTemplateName, this, "containerTemplateName", force);
    DeclareText(ContainerTemplatePath, this, "containerTemplatePath", force);
    DeclareText(ContainerTemplatePackageName, this, "containerTemplatePackageName", force);
    DeclareText(ContainerTemplateVersion, this, "containerTemplateVersion", force);
}

// Releases the record as well as the document, and nulls the pointer so that the destructor can
// call it again after Teardown. The document goes first, because its pointer lives in the record.
void FbxContainerTemplate::FreeDocument()
{
    if (mRecord == nullptr) return;
    if (mRecord->document != nullptr) FbxXmlFreeDocument(mRecord->document);
    mRecord->document = nullptr;
    std::destroy_at(mRecord);
    MemRelease(mRecord);
    mRecord = nullptr;
}

void FbxContainerTemplate::Teardown(bool recursive)
{
    FreeDocument();
    ClearExtendTemplatePath();
    FbxObject::Teardown(recursive);
}

bool FbxContainerTemplate::HasTemplateDocument() const { return mRecord != nullptr && mRecord->document != nullptr; }

bool FbxContainerTemplate::ParseTemplateFile(const char* path, FbxDynArray<FbxText*>& out)
{
    if (mRecord == nullptr) return false;
    // The held document is dropped before the path is looked at, so a null path returns false and
    // also leaves no document behind.
    if (mRecord->document != nullptr) {
        FbxXmlFreeDocument(mRecord->document);
        mRecord->document = nullptr;
    }
    if (path == nullptr) return false;
    // The safe options are forced whatever is passed: no network, no entity substitution, no DTD loading.
    mRecord->document = FbxXmlReadFileDocument(path, 0, nullptr);
    if (mRecord->document == nullptr) return false;
    xmlNodePtr root = xmlDocGetRootElement(mRecord->document);
    // A well-formed file with another root still counts as read: the answer is true, the document
    // is held and nothing is appended.
    if (root == nullptr || !IsElementNamed(root, "templates")) return true;
    for (xmlNodePtr entry = root->children; entry != nullptr; entry = entry->next) {
        if (!IsElementNamed(entry, "template")) continue;
        for (xmlNodePtr extends = entry->children; extends != nullptr; extends = extends->next) {
            if (!IsElementNamed(extends, "extends")) continue;
            // One entry per "extends" element: two of them, the second without the attribute,
            // append two texts, the second empty.
            out.AddNew(ElementAttribute(extends, "template"));
        }
    }
    return true;
}

int32_t FbxContainerTemplate::AddExtendTemplatePath(const char* path)
{
    if (mExtendPaths.AddNew(FbxText(path)) == nullptr) return -1;
    return mExtendPaths.GetCount() - 1;
}

const char* FbxContainerTemplate::GetExtendTemplatePathAt(int32_t index) const
{
    // The returned characters belong to the stored text, so they last only until the list is
    // cleared.
    if (index < 0 || index >= mExtendPaths.GetCount()) return nullptr;
    return mExtendPaths[index]->GetChars();
}

void FbxContainerTemplate::ClearExtendTemplatePath() { mExtendPaths.DeleteAll(); }

FbxText FbxContainerTemplate::ElementText(xmlNodePtr element)
{
    FbxText text;
    if (element == nullptr) return text;
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        // Only direct children count, joined in order: "a", a nested element, then "c" gives "ac".
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content != nullptr) {
            text += reinterpret_cast<const char*>(child->content);
        }
    }
    return text;
}

FbxText FbxContainerTemplate::ElementAttribute(xmlNodePtr element, const char* name)
{
    FbxText value;
    if (element == nullptr || name == nullptr) return value;
    FbxXmlGetAttributeText(value, element, name, "");
    return value;
}

// ---- container ----

FBX_IMPLEMENT_CLASS(FbxContainer, Container);

FbxContainer::FbxContainer(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxContainer::~FbxContainer() = default;

void FbxContainer::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // Nothing is taken from the clone source's template here; a cloned container also starts with
    // a new one.
    mTemplate = FbxContainerTemplate::Create(GetManager(), GetName());
}

void FbxContainer::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    DeclareText(TemplateName, this, "templateName", force);
    DeclareText(TemplatePath, this, "templatePath", force);
    DeclareText(TemplateVersion, this, "templateVersion", force);
    DeclareText(ViewName, this, "viewName", force);
}

FbxObjectProperty FbxContainer::CreateProperty(const char* name, const FbxValueType& dataType, const char* label)
{
    return FbxObjectProperty::Create(this, dataType, name, label, true);
}

} // namespace Tessarine::fbx
