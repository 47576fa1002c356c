#include "fxbase/application/DummyResourceImporter.h"

#include "fxbase/application/DummyResource.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

DummyResourceImporter::DummyResourceImporter(const std::string& originalClassId)
    : m_originalClassId(originalClassId)
{
    SetDescriptor(XmlFormat::kDummyImporterClassId, "Dummy Resource", std::string(), std::string());
}

bool DummyResourceImporter::CreateResource(Resource** resource)
{
    if (!resource) return false;
    *resource = new DummyResource(this);
    return true;
}

} // namespace Tessarine::FXBase
