#pragma once
// Node types and resource importers registered in code by class GUID (the
// node-type tables and tests register here). The registry answers the
// descriptor callbacks of one factory that it adds to the process-wide
// factory manager; registering later refreshes that factory's descriptors.
// Its own look-ups compare class GUIDs without regard to case.

#include "fxbase/application/Descriptors.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Factory;
class FactoryManager;
class Node;
class ResourceImporter;

class NodeClassRegistry {
public:
    using CreateEffectFunction = std::function<Node*(const std::string& classId)>;
    using CreateImporterFunction = std::function<ResourceImporter*(const std::string& classId)>;
    // Makes the node that stands for another node (origClassId, origGuid).
    using CreateInstanceFunction =
        std::function<Node*(const std::string& originalClassId, const std::string& originalGuid)>;

    // The process-wide registry.
    static NodeClassRegistry& GetInstance();

    // A later registration of the same class GUID replaces the earlier one.
    void RegisterEffect(const EffectDescriptor& descriptor, CreateEffectFunction create);
    void RegisterImporter(const ResourceImporterDescriptor& descriptor, CreateImporterFunction create);
    void RegisterInstance(CreateInstanceFunction create) { m_createInstance = std::move(create); }
    // A new instance node with one reference, or null when no instance type
    // is registered.
    Node* CreateInstance(const std::string& originalClassId, const std::string& originalGuid) const
    {
        return m_createInstance ? m_createInstance(originalClassId, originalGuid) : nullptr;
    }
    void Unregister(const std::string& classId);
    void Clear();

    // The registered spelling of a class GUID (compared without regard to
    // case), or the text itself when none matches.
    std::string Canonical(const std::string& classId) const;

    // Adds the registry's factory to the manager unless it is there already.
    void AttachTo(FactoryManager* manager);
    // Whether the factory is the one that answers for this registry.
    static bool IsRegistryFactory(const Factory* factory);

private:
    NodeClassRegistry() = default;

    static intptr_t EffectCallback(int32_t request, int32_t index);
    static intptr_t ImporterCallback(int32_t request, int32_t index);
    // Re-reads the descriptors into the current manager's registry factory.
    void Refresh();

    struct Effect {
        EffectDescriptor m_descriptor;
        CreateEffectFunction m_create;
    };
    struct Importer {
        ResourceImporterDescriptor m_descriptor;
        CreateImporterFunction m_create;
    };
    std::vector<Effect> m_effects;
    std::vector<Importer> m_importers;
    CreateInstanceFunction m_createInstance;
};

} // namespace Tessarine::FXBase
