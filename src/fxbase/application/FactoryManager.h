#pragma once
// Creates node types, property modifiers and resource importers by class
// GUID through the registered factories. One instance per process.
//
// The manager asks a factory only when that factory's descriptor table
// holds the class GUID exactly (byte for byte); the factory itself then
// finds its type without regard to case. The node-type tables register
// their factories here.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Node;
class PropertyModifier;
class ResourceImporter;

struct EffectDescriptor {
    std::string m_classId;
    std::string m_name;
    std::string m_description;
    std::string m_group;
    int32_t m_colour = 0;
    int32_t m_value = -1;
};

class Factory : public Core::RefCounter {
public:
    ~Factory() override = default;

    // Node types, property modifiers and resource importers this factory offers.
    virtual int32_t GetNumEffectDescriptors() const = 0;
    virtual const EffectDescriptor* GetEffectDescriptor(int32_t index) const = 0;
    virtual int32_t GetNumModifierDescriptors() const { return 0; }
    virtual const EffectDescriptor* GetModifierDescriptor(int32_t /*index*/) const { return nullptr; }
    virtual int32_t GetNumImporterDescriptors() const { return 0; }
    virtual const EffectDescriptor* GetImporterDescriptor(int32_t /*index*/) const { return nullptr; }

    // A new object with one reference for the caller, or null.
    virtual Node* CreateEffect(const std::string& classId) = 0;
    virtual PropertyModifier* CreatePropertyModifier(const std::string& /*classId*/) { return nullptr; }
    virtual ResourceImporter* CreateResourceImporter(const std::string& /*classId*/) { return nullptr; }

    bool HasEffect(const std::string& classId) const;
    bool HasPropertyModifier(const std::string& classId) const;
    bool HasResourceImporter(const std::string& classId) const;
};

class FactoryManager : public Core::RefCounter {
public:
    FactoryManager();
    ~FactoryManager() override;

    // The process-wide manager, null until one is created.
    static FactoryManager* GetInstance() { return m_instance; }

    // True on a fresh manager; false (logged) when it already holds factories.
    bool Initialise();

    // Registers a factory; takes over the caller's reference.
    bool AddFactory(Factory* factory);
    int32_t GetNumFactories() const { return int32_t(m_factories.size()); }
    // Null (and a log record) for an index out of range.
    Factory* GetFactory(int32_t index) const;

    Node* CreateEffect(const std::string& classId);
    PropertyModifier* CreatePropertyModifier(const std::string& classId);
    ResourceImporter* CreateResourceImporter(const std::string& classId);

private:
    static FactoryManager* m_instance;
    std::vector<Factory*> m_factories;
};

} // namespace Tessarine::FXBase
