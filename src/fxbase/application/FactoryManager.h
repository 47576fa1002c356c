#pragma once
// Creates node types, property modifiers and resource importers by class
// GUID through the registered factories, in the order they were added. One
// instance per process; it owns its factories.
//
// The manager asks a factory only when that factory's descriptors hold the
// class GUID exactly (byte for byte); the factory itself then finds its
// object without regard to case.

#include "core/system/RefCounter.h"
#include "fxbase/application/Descriptors.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Tessarine::Core {
class XmlDocument;
}

namespace Tessarine::FXBase {

class Factory;
class Node;
class PropertyModifier;
class ResourceImporter;

class FactoryManager : public Core::RefCounter {
public:
    // Registers itself as the instance unless one exists (logged).
    FactoryManager();
    ~FactoryManager() override;

    // The process-wide manager, null until one is created.
    static FactoryManager* GetInstance() { return m_instance; }

    // True on a fresh manager; false (logged) when it already holds factories.
    bool Initialise();

    // Takes ownership.
    bool AddFactory(Factory* factory);
    // Without deleting it; false when absent.
    bool RemoveFactory(Factory* factory);
    bool DeleteFactory(Factory* factory);
    int32_t GetNumFactories() const { return int32_t(m_factories.size()); }
    // Null (and a log record) for an index out of range.
    Factory* GetFactory(int32_t index) const;

    Node* CreateEffect(const std::string& classId);
    ResourceImporter* CreateResourceImporter(const std::string& classId);
    PropertyModifier* CreatePropertyModifier(const std::string& classId);
    bool HasEffect(const std::string& classId) const;

    bool GetEffectDescriptors(std::vector<EffectDescriptor>& list) const;
    bool GetResourceImporterDescriptors(std::vector<ResourceImporterDescriptor>& list) const;
    bool GetPropertyModifierDescriptors(std::vector<PropertyModifierDescriptor>& list) const;
    // The names of the factories that declare any of the class GUIDs, with
    // "fxbase.dll" always among them, sorted.
    bool GetPluginNames(const std::set<std::string>& classIds, std::vector<std::string>& names) const;
    // Hands every Factory element below the root to the factories of its
    // name (see Factory::LoadSettings).
    bool LoadFactorySettings(const Core::XmlDocument* document);

private:
    static FactoryManager* m_instance;
    std::vector<Factory*> m_factories;
};

} // namespace Tessarine::FXBase
