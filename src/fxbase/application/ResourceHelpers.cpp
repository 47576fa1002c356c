/*
 * Sets properties from text for importers and nodes, and works out where a document's files lie.
 * The property setters look the property up by group and name and change nothing when it is
 * missing.
 */
#include "fxbase/application/ResourceHelpers.h"

#include "core/system/FileUtils.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyManager.h"
#include "fxbase/property/TypedProperties.h"

namespace Tessarine::FXBase {

Property* AddImporterProperty(PropertyManager& manager, const std::string& group, const std::string& name,
                              const std::string& defaultText, ImporterPropertyKind kind)
{
    if (kind == IMPORTER_INTEGER) return manager.AddIntProperty(group, name, defaultText, nullptr);
    return manager.AddStringProperty(group, name, defaultText, nullptr);
}

bool SetPropertyText(PropertyManager& manager, const std::string& group, const std::string& name,
                     const std::string& text)
{
    Property* property = manager.FindProperty(group, name);
    if (!property) return false;
    property->FromText(text.c_str());
    return true;
}

bool SetNodePropertyText(Node* node, const std::string& group, const std::string& name, const std::string& text)
{
    if (!node) return false;
    Property* property = node->FindProperty(group, name);
    if (!property) return false;
    property->FromText(text.c_str());
    // Reported after the value is set, so the node sees the new value when it reacts.
    node->OnPropertyChanged(property);
    return true;
}

std::string GetDocumentFolder(const Document* document)
{
    if (!document || document->GetFileName().empty()) return std::string();
    std::string drive, folder, name, extension;
    Core::SplitPath(document->GetFileName(), drive, folder, name, extension);
    return drive + folder;
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    std::string fullPath, fullFolder;
    // An empty folder contains nothing, and a path that cannot be made absolute counts as outside.
    if (folder.empty() || !Core::GetFullPath(fullPath, path) || !Core::GetFullPath(fullFolder, folder)) return false;
    // The closing separator stops a match on part of a name: without it "C:\proj" would seem to
    // contain "C:\project\a.png".
    if (fullFolder.empty() || fullFolder.back() != '\\') fullFolder += '\\';
    // The path must be longer than the folder, so the folder is not inside itself. The comparison
    // is exact, letter case included.
    return fullPath.size() > fullFolder.size() && fullPath.compare(0, fullFolder.size(), fullFolder) == 0;
}

} // namespace Tessarine::FXBase
