#pragma once
// The placeholder importer "Dummy Resource": keeps the class GUID and the
// settings of an importer that could not be made or failed, so that the
// resource writes back as it was read.

#include "fxbase/application/ResourceImporter.h"

#include <string>

namespace Tessarine::FXBase {

class DummyResourceImporter : public ResourceImporter {
public:
    // The class GUID it stands in for (written back as the resource's classId).
    explicit DummyResourceImporter(const std::string& originalClassId);

    const std::string& GetOriginalClassId() const { return m_originalClassId; }
    const std::string& GetWrittenClassId() const override { return m_originalClassId; }
    // A placeholder resource holding this importer.
    bool CreateResource(Resource** resource) override;

private:
    std::string m_originalClassId;
};

} // namespace Tessarine::FXBase
