/*
 * Keeps effect and importer classes registered at run time and offers them to a factory manager
 * through a Factory whose callbacks answer by position in the two lists. AttachTo adds that
 * factory once; after a change to the lists, Refresh has it register both callbacks afresh. The
 * callbacks get only a request and an index, so they reach the lists through the one process-wide
 * registry.
 */
#include "fxbase/application/NodeClassRegistry.h"

#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceImporter.h"

#include <strings.h>

namespace Tessarine::FXBase {

namespace {
bool SameClass(const std::string& a, const std::string& b)
{
    // Case does not count: {AB12} and {ab12} are the same class. The size test comes first because
    // strcasecmp stops at a zero byte.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

intptr_t TextAnswer(const std::string& text)
{
    // The answer points into the registry's own string, so the caller must copy the text before
    // the lists next change.
    return reinterpret_cast<intptr_t>(text.c_str());
}
} // namespace

NodeClassRegistry& NodeClassRegistry::GetInstance()
{
    // Lives for the whole process.
    static NodeClassRegistry* registry = new NodeClassRegistry();
    return *registry;
}

void NodeClassRegistry::RegisterEffect(const EffectDescriptor& descriptor, CreateEffectFunction create)
{
    bool replaced = false;
    for (Effect& e : m_effects) {
        if (SameClass(e.m_descriptor.m_classId, descriptor.m_classId)) {
            // Replacing in place keeps the class's index. The create function is moved from either
            // here or in the push_back below, and the flag keeps it from being both.
            e = {descriptor, std::move(create)};
            replaced = true;
            break;
        }
    }
    if (!replaced) m_effects.push_back({descriptor, std::move(create)});
    Refresh();
}

void NodeClassRegistry::RegisterImporter(const ResourceImporterDescriptor& descriptor, CreateImporterFunction create)
{
    bool replaced = false;
    for (Importer& i : m_importers) {
        if (SameClass(i.m_descriptor.m_classId, descriptor.m_classId)) {
            i = {descriptor, std::move(create)};
            replaced = true;
            break;
        }
    }
    if (!replaced) m_importers.push_back({descriptor, std::move(create)});
    Refresh();
}

void NodeClassRegistry::Unregister(const std::string& classId)
{
    // Removal shifts what follows: of three effects, dropping index 0 makes the former index 1
    // answer to 0, hence the Refresh at the end.
    std::erase_if(m_effects, [&](const Effect& e) { return SameClass(e.m_descriptor.m_classId, classId); });
    std::erase_if(m_importers, [&](const Importer& i) { return SameClass(i.m_descriptor.m_classId, classId); });
    Refresh();
}

void NodeClassRegistry::Clear()
{
    m_effects.clear();
    m_importers.clear();
    m_createInstance = nullptr;
    Refresh();
}

// Gives the id in its registered spelling: {ab12} comes back as {AB12} if the descriptor has it
// so. Effects are searched before importers, and an unknown id is returned as passed.
std::string NodeClassRegistry::Canonical(const std::string& classId) const
{
    for (const Effect& e : m_effects)
        if (SameClass(e.m_descriptor.m_classId, classId)) return e.m_descriptor.m_classId;
    for (const Importer& i : m_importers)
        if (SameClass(i.m_descriptor.m_classId, classId)) return i.m_descriptor.m_classId;
    return classId;
}

intptr_t NodeClassRegistry::EffectCallback(int32_t request, int32_t index)
{
    const NodeClassRegistry& registry = GetInstance();
    if (index < 0 || index >= int32_t(registry.m_effects.size())) return 0;
    const Effect& e = registry.m_effects[size_t(index)];
    switch (request) {
    case Factory::REQUEST_CLASSID: return TextAnswer(e.m_descriptor.m_classId);
    case Factory::REQUEST_NAME: return TextAnswer(e.m_descriptor.m_name);
    case Factory::REQUEST_DESCRIPTION: return TextAnswer(e.m_descriptor.m_description);
    case Factory::REQUEST_GROUP: return TextAnswer(e.m_descriptor.m_group);
    case Factory::REQUEST_COLOUR: return e.m_descriptor.m_colour;
    case Factory::REQUEST_CREATE_EFFECT:
        return reinterpret_cast<intptr_t>(e.m_create ? e.m_create(e.m_descriptor.m_classId) : nullptr);
    default: return 0;
    }
}

intptr_t NodeClassRegistry::ImporterCallback(int32_t request, int32_t index)
{
    const NodeClassRegistry& registry = GetInstance();
    if (index < 0 || index >= int32_t(registry.m_importers.size())) return 0;
    const Importer& i = registry.m_importers[size_t(index)];
    switch (request) {
    case Factory::REQUEST_CLASSID: return TextAnswer(i.m_descriptor.m_classId);
    case Factory::REQUEST_NAME: return TextAnswer(i.m_descriptor.m_name);
    case Factory::REQUEST_DESCRIPTION: return TextAnswer(i.m_descriptor.m_description);
    case Factory::REQUEST_GROUP: return TextAnswer(i.m_descriptor.m_group);
    case Factory::REQUEST_CREATE_OTHER: {
        ResourceImporter* importer = i.m_create ? i.m_create(i.m_descriptor.m_classId) : nullptr;
        // The create function gets only the class id, so the rest of the descriptor is handed over
        // here.
        if (importer) importer->SetDescriptor(i.m_descriptor);
        return reinterpret_cast<intptr_t>(importer);
    }
    default: return 0;
    }
}

bool NodeClassRegistry::IsRegistryFactory(const Factory* factory)
{
    // The address of the effect callback marks the registry's factory, so no pointer to it has to
    // be kept.
    return factory && factory->GetEffectCallback() == &NodeClassRegistry::EffectCallback;
}

void NodeClassRegistry::Refresh()
{
    FactoryManager* manager = FactoryManager::GetInstance();
    // With no manager the change just stays in the lists, where the callbacks find it once
    // AttachTo has registered them.
    if (!manager) return;
    for (int32_t f = 0; f < manager->GetNumFactories(); ++f) {
        Factory* factory = manager->GetFactory(f);
        if (!IsRegistryFactory(factory)) continue;
        factory->Clear();
        factory->RegisterEffects(&NodeClassRegistry::EffectCallback);
        factory->RegisterResourceImporters(&NodeClassRegistry::ImporterCallback);
    }
}

void NodeClassRegistry::AttachTo(FactoryManager* manager)
{
    if (!manager) return;
    // Each NodeBinDocument attaches in its constructor, so a manager shared by several must not
    // gain a second factory for the same classes.
    for (int32_t i = 0; i < manager->GetNumFactories(); ++i)
        if (IsRegistryFactory(manager->GetFactory(i))) return;
    Factory* factory = new Factory();
    factory->RegisterEffects(&NodeClassRegistry::EffectCallback);
    factory->RegisterResourceImporters(&NodeClassRegistry::ImporterCallback);
    manager->AddFactory(factory);
}

} // namespace Tessarine::FXBase
