/*
 * Reads an importer's settings from XML into its property manager and supplies the default
 * behaviour that concrete importers override. Load walks the current element's children and hands
 * each property manager element down through groups, sub-groups and properties, filling in only
 * what the importer has already registered. The file and folder queries all build on the virtual
 * GetFiles, and the open dialog uses them to pick its starting folder.
 */
#include "fxbase/application/ResourceImporter.h"

#include "core/system/FileUtils.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FXBase {

namespace {
const char* const kResourceImporterSource = "Resource\\ResourceImporter";

// Elements come under a long or a short name, such as "PropertyGroup" or "GRP", and both are read
// alike.
bool IsOneOf(const Core::XmlNode* element, const char* longName, const char* shortName)
{
    return LoadContext::IsNamed(element, longName) || LoadContext::IsNamed(element, shortName);
}

// A PRP element's value as the streaming reader takes it: resource ids get
// the context's id base and mapping, quotes stored as 0xA2 come back.
void ReadPropertyValue(const LoadContext& context, const Core::XmlNode* element, Property* property)
{
    std::string value;
    // Without a value attribute the property keeps what it had, normally the importer's default.
    if (!LoadContext::GetAttribute(element, "value", value)) return;
    switch (property->GetPropertyType()) {
    case Property::KIND_RESOURCE: {
        const int32_t id = XmlFormat::ReadInt(value.c_str());
        // Id 0 is not resolved and leaves the property as it is. Other ids must go through the
        // context, because the resource may have been loaded under a shifted id or matched to an
        // existing one.
        if (id != 0) property->FromText(std::to_string(context.ResolveResourceId(id)).c_str());
        break;
    }
    case Property::KIND_NUMBER: property->FromText(value.c_str()); break;
    default:
        // Decoding happens inside the string's own buffer, and the text is then passed on up to
        // its terminator, so a shorter result needs no resize.
        XmlFormat::DecodeStringValueInPlace(value.data());
        property->FromText(value.c_str());
        break;
    }
}

// Values of the PRP elements inside a group element, by property name; sub-
// groups follow the group's own sub-groups.
void ReadGroupValues(const LoadContext& context, const Core::XmlNode* element, PropertyGroup* group)
{
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(element, i);
        std::string name;
        if (!child || !LoadContext::GetAttribute(child, "name", name)) continue;
        if (IsOneOf(child, "Property", "PRP")) {
            Property* property = group->FindProperty(name);
            // The alias is tried only when no property has the stored name, so a current name wins
            // over another property's alias.
            if (!property) property = group->FindPropertyByAlias(name);
            if (property) ReadPropertyValue(context, child, property);
        } else if (IsOneOf(child, "PropertyGroup", "GRP")) {
            if (PropertyGroup* sub = group->FindSubGroup(name)) ReadGroupValues(context, child, sub);
        }
    }
}

bool ReadPropertyManager(const LoadContext& context, const Core::XmlNode* element, PropertyManager& manager)
{
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) return false;
        std::string name;
        if (!IsOneOf(child, "PropertyGroup", "GRP") || !LoadContext::GetAttribute(child, "name", name)) continue;
        // Groups the importer does not have are skipped without an error, as are unknown
        // properties further down. Properties must therefore be registered before Load is called.
        if (PropertyGroup* group = manager.FindGroup(name)) ReadGroupValues(context, child, group);
    }
    return true;
}
} // namespace

void ResourceImporter::SetDescriptor(const std::string& classId, const std::string& name,
                                     const std::string& description, const std::string& group)
{
    m_descriptor.m_classId = classId;
    m_descriptor.m_name = name;
    m_descriptor.m_description = description;
    m_descriptor.m_group = group;
}

bool ResourceImporter::ShowOpenDialog(void* /*ownerWindow*/, Resource* /*currentResource*/, void* /*reserved*/)
{
    return false;
}

// An importer that does not override this lists no files, so the folder queries below return an
// empty string for it.
void ResourceImporter::GetFiles(std::vector<std::string>& /*files*/) {}

void ResourceImporter::GetReferencedFiles(std::vector<std::string>& files, bool /*relativeToDocument*/)
{
    GetFiles(files);
}

void ResourceImporter::GetExportFiles(std::vector<std::string>& files)
{
    GetFiles(files);
}

bool ResourceImporter::AcceptsExtension(const std::string& /*extension*/)
{
    return false;
}

std::string ResourceImporter::GetFolder()
{
    std::vector<std::string> files;
    GetFiles(files);
    // Only the first file counts: "C:\art\wood.png" followed by files from elsewhere gives
    // "C:\art\".
    if (files.empty()) return std::string();
    std::string drive, folder, name, extension;
    Core::SplitPath(files.front(), drive, folder, name, extension);
    return drive + folder;
}

std::string ResourceImporter::GetExistingFolder()
{
    const std::string folder = GetFolder();
    return !folder.empty() && Core::FileExists(folder) ? folder : std::string();
}

std::string ResourceImporter::GetFilenameProperty() const
{
    // The property belongs to the concrete importer, so it may be absent. The resource manager
    // also uses this text as a sub-resource's file name and writes no entry when it is empty.
    const Property* property = FindProperty("", "Filename");
    std::string text;
    if (property) property->ToString(text);
    return text;
}

bool ResourceImporter::Load(LoadContext* context)
{
    if (!context) {
        TESS_LOG(2, kResourceImporterSource, "loadContext != 0") << "invalid loadContext";
        return false;
    }
    Core::XmlNode* element = context->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kResourceImporterSource, "xmlNode != 0") << "invalid xmlNode";
        return false;
    }
    // An element with no property manager child still loads successfully, and the settings stay at
    // their defaults.
    bool ok = true;
    for (int32_t i = 0; ok && i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kResourceImporterSource, "childNode != 0") << "invalid childNode";
            ok = false;
            break;
        }
        context->SetCurrentNode(child);
        if (IsOneOf(child, "PropertyManager", "PMAN") && !ReadPropertyManager(*context, child, *this)) {
            TESS_LOG(2, kResourceImporterSource, "false") << "unable to load propertyManager";
            ok = false;
        }
    }
    // Put back after a failure too, since the caller goes on using the same context for the
    // elements that follow.
    context->SetCurrentNode(element);
    return ok;
}

bool ResourceImporter::ShowFileOpenDialog(void* ownerWindow, Resource* currentResource, const std::string& filter,
                                          const std::string& title, bool rememberFolder)
{
    std::string folder;
    if (currentResource && currentResource->GetImporter())
        folder = currentResource->GetImporter()->GetExistingFolder();
    Document* document = Document::GetCurrentDocument();
    // The remembered folder is looked up by class id, so importers of one class share it; the call
    // at the end stores it under the same key.
    if (folder.empty() && document) folder = document->GetImporterFolder(m_descriptor.m_classId);
    std::string chosen;
    // Cancelling leaves both the property and the remembered folder unchanged.
    if (!FileDialog::Get().ShowOpen(ownerWindow, folder, filter, title, chosen)) return false;
    Property* property = FindProperty("", "Filename");
    if (!property) return false;
    property->FromText(chosen.c_str());
    if (rememberFolder && document) {
        std::string drive, directory, name, extension;
        Core::SplitPath(chosen, drive, directory, name, extension);
        document->SetImporterFolder(m_descriptor.m_classId, drive + directory);
    }
    return true;
}

} // namespace Tessarine::FXBase
