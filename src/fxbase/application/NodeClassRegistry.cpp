#include "fxbase/application/NodeClassRegistry.h"

#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceImporter.h"

#include <strings.h>

namespace Tessarine::FXBase {

namespace {
bool SameClass(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}
} // namespace

NodeClassRegistry& NodeClassRegistry::GetInstance()
{
    // Lives for the whole process; factory managers hold references to it.
    static NodeClassRegistry* registry = new NodeClassRegistry();
    return *registry;
}

void NodeClassRegistry::RegisterEffect(const EffectDescriptor& descriptor, CreateEffectFunction create)
{
    for (Effect& e : m_effects) {
        if (SameClass(e.m_descriptor.m_classId, descriptor.m_classId)) {
            e = {descriptor, std::move(create)};
            return;
        }
    }
    m_effects.push_back({descriptor, std::move(create)});
}

void NodeClassRegistry::RegisterImporter(const EffectDescriptor& descriptor, CreateImporterFunction create)
{
    for (Importer& i : m_importers) {
        if (SameClass(i.m_descriptor.m_classId, descriptor.m_classId)) {
            i = {descriptor, std::move(create)};
            return;
        }
    }
    m_importers.push_back({descriptor, std::move(create)});
}

void NodeClassRegistry::Unregister(const std::string& classId)
{
    std::erase_if(m_effects, [&](const Effect& e) { return SameClass(e.m_descriptor.m_classId, classId); });
    std::erase_if(m_importers, [&](const Importer& i) { return SameClass(i.m_descriptor.m_classId, classId); });
}

void NodeClassRegistry::Clear()
{
    m_effects.clear();
    m_importers.clear();
    m_createInstance = nullptr;
}

std::string NodeClassRegistry::Canonical(const std::string& classId) const
{
    for (const Effect& e : m_effects)
        if (SameClass(e.m_descriptor.m_classId, classId)) return e.m_descriptor.m_classId;
    for (const Importer& i : m_importers)
        if (SameClass(i.m_descriptor.m_classId, classId)) return i.m_descriptor.m_classId;
    return classId;
}

const EffectDescriptor* NodeClassRegistry::GetEffectDescriptor(int32_t index) const
{
    return index >= 0 && index < GetNumEffectDescriptors() ? &m_effects[size_t(index)].m_descriptor : nullptr;
}

const EffectDescriptor* NodeClassRegistry::GetImporterDescriptor(int32_t index) const
{
    return index >= 0 && index < GetNumImporterDescriptors() ? &m_importers[size_t(index)].m_descriptor : nullptr;
}

Node* NodeClassRegistry::CreateEffect(const std::string& classId)
{
    for (const Effect& e : m_effects) {
        if (!SameClass(e.m_descriptor.m_classId, classId)) continue;
        Node* node = e.m_create ? e.m_create(e.m_descriptor.m_classId) : nullptr;
        if (node) {
            if (e.m_descriptor.m_colour != 0) node->SetColour(e.m_descriptor.m_colour);
            if (!e.m_descriptor.m_name.empty()) node->SetName(e.m_descriptor.m_name);
        }
        return node;
    }
    return nullptr;
}

ResourceImporter* NodeClassRegistry::CreateResourceImporter(const std::string& classId)
{
    for (const Importer& i : m_importers) {
        if (!SameClass(i.m_descriptor.m_classId, classId)) continue;
        ResourceImporter* importer = i.m_create ? i.m_create(i.m_descriptor.m_classId) : nullptr;
        if (importer)
            importer->SetDescriptor(i.m_descriptor.m_classId, i.m_descriptor.m_name, i.m_descriptor.m_description,
                                    i.m_descriptor.m_group);
        return importer;
    }
    return nullptr;
}

void NodeClassRegistry::AttachTo(FactoryManager* manager)
{
    if (!manager) return;
    for (int32_t i = 0; i < manager->GetNumFactories(); ++i)
        if (manager->GetFactory(i) == this) return;
    AddRef();
    manager->AddFactory(this);
}

} // namespace Tessarine::FXBase
