#pragma once
// The placeholder resource: stands in for a resource whose importer is
// missing or failed (and for sub-resources read from a document), keeping
// the file name so that the document writes back as it was read.

#include "fxbase/application/Resource.h"
#include "fxbase/application/XmlFormat.h"

#include <string>

namespace Tessarine::FXBase {

class DummyResource : public Resource {
public:
    explicit DummyResource(ResourceImporter* importer) : Resource(importer) {}

    std::string GetTypeId() const override { return XmlFormat::kDummyResourceClassId; }
    std::string GetName() const override { return m_name; }
    std::string GetTypeName() const override { return "<Failed to Load>"; }

    const std::string& GetFileName() const { return m_fileName; }
    void SetFilename(const std::string& fileName) { m_fileName = fileName; }
    void SetName(const std::string& name) { m_name = name; }

private:
    std::string m_fileName;
    std::string m_name;
};

} // namespace Tessarine::FXBase
