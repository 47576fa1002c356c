/*
 * Keeps a file name and a text as two string properties and rebuilds a node's resource from them.
 * CreateResource reads both properties and lets the resource's Load fetch the bytes. GetFiles
 * reports the same file name to callers that gather the files in use.
 */
#include "fxbase/application/NodeGeneratedResourceImporter.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FXBase {

static const char* const kNodeGeneratedResourceSource = "Resource\\NodeGeneratedResourceImporter";

NodeGeneratedResourceImporter::NodeGeneratedResourceImporter()
{
    // The unnamed group and both names must match the look-ups in CreateResource and the
    // SetPropertyText calls in NodeGeneratedResource.cpp, or stored values would not be found
    // again.
    AddImporterProperty(*this, "", "Filename", "", IMPORTER_STRING);
    AddImporterProperty(*this, "", "String Data", "", IMPORTER_STRING);
}

bool NodeGeneratedResourceImporter::ShowOpenDialog(void* /*ownerWindow*/, Resource* /*currentResource*/,
                                                   void* /*reserved*/)
{
    return false;
}

bool NodeGeneratedResourceImporter::CreateResource(Resource** resource)
{
    if (!resource) return false;
    *resource = nullptr;
    // The file is found through the search folders; a missing document is
    // noted and the read goes on.
    if (!Document::GetCurrentDocument()) TESS_LOG(2, kNodeGeneratedResourceSource, "doc != 0") << "invalid doc";
    const Property* fileProperty = FindProperty("", "Filename");
    const Property* textProperty = FindProperty("", "String Data");
    if (!fileProperty || !textProperty) return false;
    std::string fileName, stringData;
    fileProperty->ToString(fileName);
    textProperty->ToString(stringData);
    // The caller's pointer is already null here, so each failure from this point on leaves it
    // null.
    if (fileName.empty()) return false;
    // On success this reference passes to the caller through the output pointer; a failed load
    // releases it instead.
    NodeGeneratedResource* created = new NodeGeneratedResource(this);
    if (!created->Load(fileName, stringData)) {
        // The caller takes nothing from a failure.
        created->Release();
        return false;
    }
    *resource = created;
    return true;
}

void NodeGeneratedResourceImporter::GetFiles(std::vector<std::string>& files)
{
    const std::string fileName = GetFilenameProperty();
    // An unset name adds nothing, and entries already in the list stay.
    if (!fileName.empty()) files.push_back(fileName);
}

} // namespace Tessarine::FXBase
