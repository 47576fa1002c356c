/*
 * Supplies a small effect type, an importer and the resource it makes, so that tests can exercise
 * property groups, change notifications and class lookup without real content. RegisterTestClasses
 * hands the registry one factory per class id, and the registry builds the objects through them.
 * The importer holds the file name as a property, and the resource it creates keeps no copy but
 * reads that property through its importer.
 */
#pragma once
// A node type for tests and benchmarks, registered through the loader's
// class-GUID hook: an "Attributes" group with a number, a string and a
// resource property, and a nested "Transform" group.

#include "fxbase/application/LoadContext.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/Resource.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"

#include <string>

namespace TessTest {

inline constexpr const char* kTestEffectClassId = "5E1D6C3A-7B42-4C1E-9A8D-2F6B0C9E1A77";
inline constexpr const char* kTestImporterClassId = "A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90";

class TestEffect : public Tessarine::FXBase::Effect {
public:
    explicit TestEffect(const std::string& classId)
    {
        using namespace Tessarine::FXBase;
        EffectDescriptor descriptor;
        descriptor.m_classId = classId;
        SetDescriptor(descriptor);
        // The alias makes the same property reachable under a second name, so a lookup by either
        // name should reach one value.
        AddFloatProperty("Attributes", "Position", "0,0,0", nullptr)->AddAlias("Location");
        AddFloatProperty("Attributes", "Opacity", "1", nullptr);
        AddIntProperty("Attributes", "Count", "3", nullptr);
        AddStringProperty("Attributes", "Text", "", nullptr);
        AddResourceProperty("Attributes", "Image", "0", nullptr);
        AddSubGroupFloatProperty("Attributes", "Transform", "Scale", "1", nullptr);
    }

    int OnPropertyChanged(Tessarine::FXBase::Property* property) override
    {
        // Counted before the base class handles the change, so the count includes changes whatever
        // the base returns. The member initialiser runs before the constructor body, so the
        // counter is already valid while properties are being added.
        ++m_changedProperties;
        return Effect::OnPropertyChanged(property);
    }

    int m_changedProperties = 0;
};

class TestResource : public Tessarine::FXBase::Resource {
public:
    explicit TestResource(Tessarine::FXBase::ResourceImporter* importer) : Resource(importer) {}
    std::string GetTypeId() const override { return "B7E8F9A0-1C2D-4E3F-8A9B-0C1D2E3F4A5B"; }
    std::string GetName() const override
    {
        // The text stays empty when the group or the property is not found, so a missing file name
        // yields an empty name, not a failure.
        std::string text;
        auto* group = GetImporter()->FindGroup("");
        if (auto* p = group ? group->FindProperty("Filename") : nullptr) p->ToString(text);
        return text;
    }
    std::string GetTypeName() const override { return "Test"; }
};

class TestImporter : public Tessarine::FXBase::ResourceImporter {
public:
    TestImporter()
    {
        using namespace Tessarine::FXBase;
        AddStringProperty("", "Filename", "", nullptr);
        AddIntProperty("", "Resource Offline", "0", nullptr);
    }
    // Every call allocates a new resource tied to this importer. The resource reads its name
    // through that importer, so the importer must outlive such calls.
    bool CreateResource(Tessarine::FXBase::Resource** resource) override
    {
        *resource = new TestResource(this);
        return true;
    }
};

// Registers the test node type and importer (idempotent).
inline void RegisterTestClasses()
{
    using namespace Tessarine::FXBase;
    EffectDescriptor effect;
    effect.m_classId = kTestEffectClassId;
    // The effect factory passes the requested id on to the constructor, which stores it in the
    // descriptor. The importer factory below ignores its id.
    NodeClassRegistry::GetInstance().RegisterEffect(effect,
                                                    [](const std::string& id) { return new TestEffect(id); });
    ResourceImporterDescriptor importer;
    importer.m_classId = kTestImporterClassId;
    importer.m_name = "Test Importer";
    NodeClassRegistry::GetInstance().RegisterImporter(importer, [](const std::string&) { return new TestImporter(); });
}

} // namespace TessTest
