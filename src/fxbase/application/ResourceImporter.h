#pragma once
// Makes one kind of resource from its settings (its property manager). The
// document names importers by class GUID; the Resource element carries the
// importer's settings.

#include "core/system/RefCounter.h"
#include "fxbase/property/PropertyManager.h"

#include <string>

namespace Tessarine::FXBase {

class Resource;

class ResourceImporter : public Core::RefCounter, public PropertyManager {
public:
    ResourceImporter() = default;
    ~ResourceImporter() override = default;

    const std::string& GetClassId() const { return m_classId; }
    // The class GUID the Resource element carries (a placeholder writes the
    // one it stands in for).
    virtual const std::string& GetWrittenClassId() const { return m_classId; }
    const std::string& GetImporterName() const { return m_name; }
    void SetDescriptor(const std::string& classId, const std::string& name, const std::string& description,
                       const std::string& group);

    // True and a new resource holding this importer, with one reference for
    // the caller; false when the resource cannot be made.
    virtual bool CreateResource(Resource** resource) = 0;

private:
    std::string m_classId;
    std::string m_name;
    std::string m_description;
    std::string m_group;
};

} // namespace Tessarine::FXBase
