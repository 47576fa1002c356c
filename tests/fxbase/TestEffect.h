#pragma once
// A node type for tests and benchmarks, registered through the loader's
// class-GUID hook: an "Attributes" group with a number, a string and a
// resource property, and a nested "Transform" group.

#include "fxbase/application/EffectXmlWriter.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/Resource.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"

#include <string>

namespace TessTest {

inline constexpr const char* kTestEffectClassId = "5E1D6C3A-7B42-4C1E-9A8D-2F6B0C9E1A77";
inline constexpr const char* kTestImporterClassId = "A3C0F1B2-9D84-4E6A-8B1C-7E2D5F6A4B90";

class TestEffect : public Tessarine::FXBase::Node {
public:
    explicit TestEffect(const std::string& classId) : m_classId(classId)
    {
        using namespace Tessarine::FXBase;
        auto* attributes = new PropertyGroup();
        attributes->SetName("Attributes");
        auto* position = new PropertyNumber("Position", "0,0,0", false);
        position->AddAlias("Location");
        attributes->AddProperty(position);
        attributes->AddProperty(new PropertyNumber("Opacity", "1", false));
        attributes->AddProperty(new PropertyNumber("Count", "3", true));
        attributes->AddProperty(new PropertyString("Text", ""));
        attributes->AddProperty(new PropertyResource("Image", "0"));
        auto* transform = new PropertyGroup();
        transform->SetName("Transform");
        transform->AddProperty(new PropertyNumber("Scale", "1", false));
        attributes->AddSubGroup(transform);
        AddGroup(attributes);
    }

    int IsInstance() const override { return 0; }
    // Enough of the node element's tree form for the layer readers: name,
    // GUID and time bar.
    bool Load(Tessarine::FXBase::LoadContext* context) override
    {
        using Tessarine::FXBase::LoadContext;
        Tessarine::Core::XmlNode* element = context ? context->GetCurrentNode() : nullptr;
        if (!element) return false;
        std::string text;
        if (LoadContext::GetAttribute(element, "name", text)) SetName(text);
        if (LoadContext::GetAttribute(element, "guid", text)) SetGuid(text);
        for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
            Tessarine::Core::XmlNode* child = LoadContext::GetChild(element, i);
            if (!LoadContext::IsNamed(child, "Time")) continue;
            context->SetCurrentNode(child);
            if (!GetTime().Load(context)) return false;
        }
        return true;
    }
    bool Save(Tessarine::FXBase::SaveContext* context) override
    {
        return Tessarine::FXBase::EffectXmlWriter::Write(context, *this, m_classId);
    }
    Tessarine::FXBase::RuntimeNode* GetSceneNode() override { return nullptr; }
    std::string GetClassId() const override { return m_classId; }
    int OnPropertyChanged(Tessarine::FXBase::Property* property) override
    {
        ++m_changedProperties;
        return Node::OnPropertyChanged(property);
    }

    int m_changedProperties = 0;

private:
    std::string m_classId;
};

class TestResource : public Tessarine::FXBase::Resource {
public:
    explicit TestResource(Tessarine::FXBase::ResourceImporter* importer) : Resource(importer) {}
    std::string GetTypeId() const override { return "B7E8F9A0-1C2D-4E3F-8A9B-0C1D2E3F4A5B"; }
    std::string GetName() const override
    {
        std::string text;
        auto* group = GetImporter()->FindGroup("");
        if (auto* p = group ? group->FindProperty("Filename") : nullptr) p->ToText(text);
        return text;
    }
    std::string GetTypeName() const override { return "Test"; }
};

class TestImporter : public Tessarine::FXBase::ResourceImporter {
public:
    TestImporter()
    {
        using namespace Tessarine::FXBase;
        auto* group = new PropertyGroup();
        group->SetName("");
        group->AddProperty(new PropertyString("Filename", ""));
        group->AddProperty(new PropertyNumber("Resource Offline", "0", true));
        AddGroup(group);
    }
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
    NodeClassRegistry::GetInstance().RegisterEffect(effect,
                                                    [](const std::string& id) { return new TestEffect(id); });
    ResourceImporterDescriptor importer;
    importer.m_classId = kTestImporterClassId;
    importer.m_name = "Test Importer";
    NodeClassRegistry::GetInstance().RegisterImporter(importer, [](const std::string&) { return new TestImporter(); });
}

} // namespace TessTest
