/*
 * Keeps the list of plug-in factories and answers requests that span all of them. Creation walks
 * the factories in the order they were added, so an earlier plug-in wins when two offer the same
 * class GUID. The manager owns the factories in its list and also registers itself as the single
 * shared instance. Settings are passed on by factory name, so the factories must be added and
 * their effects registered before LoadFactorySettings runs.
 */
#include "fxbase/application/FactoryManager.h"

#include "core/system/LogMessage.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/LoadContext.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>

namespace Tessarine::FXBase {

static const char* const kFactoryManagerSource = "Application\\FactoryManager";

FactoryManager* FactoryManager::m_instance = nullptr;

// A second manager logs the conflict and leaves the first one registered.
FactoryManager::FactoryManager()
{
    if (m_instance) {
        TESS_LOG(2, kFactoryManagerSource, "m_instance == 0") << "factoryManager already created";
        return;
    }
    m_instance = this;
}

// The factories are released before the registration check, so a manager that was never registered
// still cleans up its own list. It then leaves the shared pointer alone, which belongs to another
// instance.
FactoryManager::~FactoryManager()
{
    Core::DeleteOwned(m_factories);
    m_factories.clear();
    if (m_instance != this) {
        TESS_LOG(2, kFactoryManagerSource, "m_instance == this") << "not the registered factoryManager";
        return;
    }
    m_instance = nullptr;
}

// Creates nothing; it confirms that the list is still empty, so it has to come before the first
// AddFactory.
bool FactoryManager::Initialise()
{
    if (!m_factories.empty()) {
        TESS_LOG(2, kFactoryManagerSource, "false") << "factoryManager already initialised";
        return false;
    }
    return true;
}

// Takes ownership on success. The list is not checked for duplicates, so a factory must be added
// only once.
bool FactoryManager::AddFactory(Factory* factory)
{
    if (!factory) {
        TESS_LOG(2, kFactoryManagerSource, "factory != 0") << "invalid factory";
        return false;
    }
    m_factories.push_back(factory);
    return true;
}

// Takes the factory off the list without deleting it, which hands ownership back to the caller.
// DeleteFactory builds on this and so deletes only a factory that was listed here.
bool FactoryManager::RemoveFactory(Factory* factory)
{
    const auto it = std::find(m_factories.begin(), m_factories.end(), factory);
    if (!factory || it == m_factories.end()) return false;
    m_factories.erase(it);
    return true;
}

bool FactoryManager::DeleteFactory(Factory* factory)
{
    if (!RemoveFactory(factory)) return false;
    delete factory;
    return true;
}

Factory* FactoryManager::GetFactory(int32_t index) const
{
    if (index < 0 || index >= GetNumFactories()) {
        TESS_LOG(2, kFactoryManagerSource, "index < GetNumFactories()") << "index out of bounds";
        return nullptr;
    }
    return m_factories[size_t(index)];
}

namespace {
// Asks every factory, in order, for each of its descriptors of the class
// GUID (exact match), until one creates the object.
template <typename Object, typename Count, typename Get, typename Create>
Object* CreateFrom(const std::vector<Factory*>& factories, const std::string& classId, Count count, Get get,
                   Create create)
{
    // The member pointers let one loop serve all three kinds of object. GUIDs must match the
    // record exactly here, although the factory's own Create method ignores case. A null result,
    // as from a disabled factory, does not end the search: the next matching record or factory
    // gets its turn.
    for (Factory* factory : factories) {
        for (int32_t i = 0; i < (factory->*count)(); ++i) {
            if ((factory->*get)(i)->m_classId != classId) continue;
            if (Object* object = (factory->*create)(classId)) return object;
        }
    }
    return nullptr;
}
} // namespace

Node* FactoryManager::CreateEffect(const std::string& classId)
{
    return CreateFrom<Node>(m_factories, classId, &Factory::GetNumEffects, &Factory::GetEffectDescriptor,
                            &Factory::CreateEffect);
}

ResourceImporter* FactoryManager::CreateResourceImporter(const std::string& classId)
{
    return CreateFrom<ResourceImporter>(m_factories, classId, &Factory::GetNumResourceImporters,
                                        &Factory::GetResourceImporterDescriptor, &Factory::CreateResourceImporter);
}

PropertyModifier* FactoryManager::CreatePropertyModifier(const std::string& classId)
{
    return CreateFrom<PropertyModifier>(m_factories, classId, &Factory::GetNumPropertyModifiers,
                                        &Factory::GetPropertyModifierDescriptor, &Factory::CreatePropertyModifier);
}

// Looks at the records only and ignores the enabled flag, so true does not promise that
// CreateEffect will return a node.
bool FactoryManager::HasEffect(const std::string& classId) const
{
    EffectDescriptor descriptor;
    for (const Factory* factory : m_factories)
        if (factory->FindEffectDescriptor(classId, descriptor)) return true;
    return false;
}

// Appends copies in factory order without clearing the list first, as the other two descriptor
// collectors do. Class GUIDs offered by several factories appear several times.
bool FactoryManager::GetEffectDescriptors(std::vector<EffectDescriptor>& list) const
{
    for (const Factory* factory : m_factories)
        for (int32_t i = 0; i < factory->GetNumEffects(); ++i) list.push_back(*factory->GetEffectDescriptor(i));
    return true;
}

bool FactoryManager::GetResourceImporterDescriptors(std::vector<ResourceImporterDescriptor>& list) const
{
    for (const Factory* factory : m_factories)
        for (int32_t i = 0; i < factory->GetNumResourceImporters(); ++i)
            list.push_back(*factory->GetResourceImporterDescriptor(i));
    return true;
}

bool FactoryManager::GetPropertyModifierDescriptors(std::vector<PropertyModifierDescriptor>& list) const
{
    for (const Factory* factory : m_factories)
        for (int32_t i = 0; i < factory->GetNumPropertyModifiers(); ++i)
            list.push_back(*factory->GetPropertyModifierDescriptor(i));
    return true;
}

bool FactoryManager::GetPluginNames(const std::set<std::string>& classIds, std::vector<std::string>& names) const
{
    // The set removes duplicates and sorts the names, and "fxbase.dll" is listed even when no
    // class GUID is given. Classes from "b.dll" and "a.dll" yield a.dll, b.dll, fxbase.dll.
    std::set<std::string> found{"fxbase.dll"};
    for (const std::string& classId : classIds) {
        for (const Factory* factory : m_factories) {
            EffectDescriptor effect;
            ResourceImporterDescriptor importer;
            PropertyModifierDescriptor modifier;
            // Every factory that lists the class is named, not just the one that would create it.
            // A class GUID no factory knows adds nothing.
            if (factory->FindEffectDescriptor(classId, effect) ||
                factory->FindResourceImporterDescriptor(classId, importer) ||
                factory->FindPropertyModifierDescriptor(classId, modifier))
                found.insert(factory->GetName());
        }
    }
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

bool FactoryManager::LoadFactorySettings(const Core::XmlDocument* document)
{
    // The root is requested only from a document that has children; a null or empty document ends
    // in the same logged failure.
    const Core::XmlNode* root = document && document->GetNumChildren() > 0 ? document->GetRoot() : nullptr;
    if (!root) {
        TESS_LOG(2, kFactoryManagerSource, "rootNode != 0") << "unable to get root node";
        return false;
    }
    for (int32_t i = 0; i < LoadContext::GetNumChildren(root); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(root, i);
        if (!child) {
            TESS_LOG(2, kFactoryManagerSource, "childNode != 0") << "invalid childNode";
            return false;
        }
        std::string name;
        // Elements of another name, or without a name attribute, are passed over without failing
        // the load.
        if (!LoadContext::IsNamed(child, "Factory") || !LoadContext::GetAttribute(child, "name", name)) continue;
        // All factories bearing the name receive the settings; a name that matches none is
        // ignored, so settings for a plug-in that is not loaded do no harm.
        for (Factory* factory : m_factories)
            if (factory->GetName() == name) factory->LoadSettings(child);
    }
    return true;
}

} // namespace Tessarine::FXBase
