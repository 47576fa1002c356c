#include "fxbase/application/DummyResourceImporter.h"

#include "core/system/StringUtils.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"

namespace Tessarine::FXBase {

namespace {
// A property of the same kind, name and default holding the same value.
Property* CopyProperty(const Property& source)
{
    Property* copy = source.Clone();
    if (!copy) return nullptr;
    for (const std::string& alias : source.GetAliases()) copy->AddAlias(alias);
    return copy;
}
} // namespace

DummyResourceImporter::DummyResourceImporter(const std::string& originalClassId)
{
    SetDescriptor(originalClassId.empty() ? std::string(XmlFormat::kDummyImporterClassId) : originalClassId,
                  std::string(), std::string(), std::string());
}

void DummyResourceImporter::CopyFrom(const ResourceImporter& failed)
{
    SetDescriptor(failed.GetDescriptor());
    std::vector<Property*> properties;
    failed.CollectProperties(properties);
    for (const Property* property : properties) {
        const PropertyGroup* group = property->GetParentGroup();
        AddPropertyCopy(*property, group ? group->GetName() : std::string());
    }
}

void DummyResourceImporter::AddPropertyCopy(const Property& property, const std::string& groupName)
{
    Property* copy = CopyProperty(property);
    if (!copy) return;
    PropertyGroup* group = FindGroup(groupName);
    if (!group) {
        group = new PropertyGroup();
        group->SetName(groupName);
        AddGroup(group);
        group->Release(); // the manager holds it
    }
    group->AddProperty(copy);
}

bool DummyResourceImporter::ShowOpenDialog(void*, Resource*, void*)
{
    return true;
}

bool DummyResourceImporter::CreateResource(Resource** resource)
{
    if (!resource) return false;
    DummyResource* placeholder = new DummyResource(this);
    if (FindProperty("", "Filename")) {
        const std::string fileName = GetFilenameProperty();
        placeholder->SetFilename(fileName);
        std::string name = Core::GetPathWithoutDrive(fileName);
        name.erase(0, name.find_first_not_of("\\/"));
        placeholder->SetName(name);
    }
    m_lastResource = placeholder;
    *resource = placeholder;
    return true;
}

void DummyResourceImporter::GetFiles(std::vector<std::string>& files)
{
    const std::string fileName = GetFilenameProperty();
    if (!fileName.empty()) files.push_back(fileName);
}

void DummyResourceImporter::GetExportFiles(std::vector<std::string>& files)
{
    GetFiles(files);
}

std::string DummyResourceImporter::GetClassId() const
{
    return XmlFormat::kDummyImporterClassId;
}

} // namespace Tessarine::FXBase
