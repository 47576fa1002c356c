#pragma once
// The placeholder resource: stands in for a resource whose importer is
// missing or failed, and for sub-resources, keeping the file name.

#include "fxbase/application/Resource.h"
#include "fxbase/application/XmlFormat.h"

#include <string>

namespace Tessarine::FXBase {

class DummyResource : public Resource {
public:
    explicit DummyResource(ResourceImporter* importer) : Resource(importer) {}

    std::string GetTypeId() const override { return XmlFormat::kDummyResourceClassId; }
    std::string GetName() const override { return m_fileName; }
    std::string GetTypeName() const override { return "Dummy Resource"; }

    void SetFileName(const std::string& fileName) { m_fileName = fileName; }

private:
    std::string m_fileName;
};

} // namespace Tessarine::FXBase
