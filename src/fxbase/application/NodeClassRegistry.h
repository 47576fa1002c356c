#pragma once
// The registration hook through which node types and resource importers
// become known to documents by class GUID, before (and besides) the node-type
// tables. Class GUIDs are matched without regard to case. The registry is
// one factory of the process-wide factory manager; documents add it when
// they take the manager.

#include "fxbase/application/FactoryManager.h"

#include <functional>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class NodeClassRegistry : public Factory {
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
    void RegisterImporter(const EffectDescriptor& descriptor, CreateImporterFunction create);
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

    int32_t GetNumEffectDescriptors() const override { return int32_t(m_effects.size()); }
    const EffectDescriptor* GetEffectDescriptor(int32_t index) const override;
    int32_t GetNumImporterDescriptors() const override { return int32_t(m_importers.size()); }
    const EffectDescriptor* GetImporterDescriptor(int32_t index) const override;
    Node* CreateEffect(const std::string& classId) override;
    ResourceImporter* CreateResourceImporter(const std::string& classId) override;

    // Adds the registry to the manager unless it is there already.
    void AttachTo(FactoryManager* manager);

private:
    NodeClassRegistry() = default;

    struct Effect {
        EffectDescriptor m_descriptor;
        CreateEffectFunction m_create;
    };
    struct Importer {
        EffectDescriptor m_descriptor;
        CreateImporterFunction m_create;
    };
    std::vector<Effect> m_effects;
    std::vector<Importer> m_importers;
    CreateInstanceFunction m_createInstance;
};

} // namespace Tessarine::FXBase
