#pragma once
// The placeholder importer "Dummy Resource": carries the descriptor (class
// GUID first) and copies of the settings of an importer that could not be
// made or failed, so that the resource writes back as it was read. Its own
// class GUID is always the placeholder's.

#include "fxbase/application/ResourceImporter.h"

#include <string>

namespace Tessarine::FXBase {

class DummyResource;
class Property;

class DummyResourceImporter : public ResourceImporter {
public:
    // The descriptor holds only the class GUID the placeholder stands in
    // for (the placeholder's own when none is given).
    explicit DummyResourceImporter(const std::string& originalClassId = std::string());

    // Stands in for the importer: its descriptor and a copy of every
    // property, each in a group of the name it came from.
    void CopyFrom(const ResourceImporter& failed);
    // Adds a copy of the property to the group of that name (created when
    // missing).
    void AddPropertyCopy(const Property& property, const std::string& groupName);

    bool ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* reserved) override;
    // A placeholder holding this importer, named after "Filename" (the path
    // without drive and leading separators).
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override;
    std::string GetClassId() const override;

    // Not a counted reference.
    DummyResource* GetLastResource() const { return m_lastResource; }

private:
    DummyResource* m_lastResource = nullptr;
};

} // namespace Tessarine::FXBase
