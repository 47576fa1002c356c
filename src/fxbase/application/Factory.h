#pragma once
// One plug-in's node types, resource importers and property modifiers. The
// plug-in answers three descriptor callbacks; the factory copies their
// answers into descriptor records when the callbacks are registered and asks
// them again to create objects.
//
// A callback takes (request, index) and returns a pointer-sized value. The
// plug-in numbers its objects from 0; request 0 past the last one answers
// null, which ends every scan. Requests:
//   0 class GUID text, 1 name, 2 description, 3 group,
//   4 effects: colour 0xRRGGBB (0 none); importers and modifiers: create,
//   5 effects: create.
// Created objects carry one reference for the caller.

#include "fxbase/application/Descriptors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class XmlNode;
}

namespace Tessarine::FXBase {

class Node;
class PropertyModifier;
class ResourceImporter;

using DescriptorCallback = intptr_t (*)(int32_t request, int32_t index);
// Makes a new object without arguments (the render device of an engine
// plug-in), or null.
using CreatorFunction = void* (*)();

class Factory {
public:
    enum Request {
        REQUEST_CLASSID = 0,
        REQUEST_NAME = 1,
        REQUEST_DESCRIPTION = 2,
        REQUEST_GROUP = 3,
        REQUEST_COLOUR = 4, // effects
        REQUEST_CREATE_OTHER = 4, // importers and property modifiers
        REQUEST_CREATE_EFFECT = 5,
    };

    Factory() = default;
    virtual ~Factory() = default;

    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // A disabled factory creates nothing.
    bool m_enabled = true;

    // Store the callback (replacing an earlier one) and append one
    // descriptor per object it lists.
    bool RegisterEffects(DescriptorCallback callback);
    bool RegisterResourceImporters(DescriptorCallback callback);
    bool RegisterPropertyModifiers(DescriptorCallback callback);
    DescriptorCallback GetEffectCallback() const { return m_effectCallback; }

    // The plug-in's object whose class GUID matches without regard to case;
    // null without a message when it lists none (a listed one that cannot
    // be made is logged). A new node takes the name, and the colour and
    // node shape when set, of its descriptor.
    Node* CreateEffect(const std::string& classId);
    ResourceImporter* CreateResourceImporter(const std::string& classId);
    PropertyModifier* CreatePropertyModifier(const std::string& classId);

    int32_t GetNumEffects() const { return int32_t(m_effects.size()); }
    int32_t GetNumResourceImporters() const { return int32_t(m_importers.size()); }
    int32_t GetNumPropertyModifiers() const { return int32_t(m_modifiers.size()); }
    // Null (and a log record) for an index out of range.
    const EffectDescriptor* GetEffectDescriptor(int32_t index) const;
    const ResourceImporterDescriptor* GetResourceImporterDescriptor(int32_t index) const;
    const PropertyModifierDescriptor* GetPropertyModifierDescriptor(int32_t index) const;
    // The first descriptor with exactly this class GUID.
    bool FindEffectDescriptor(const std::string& classId, EffectDescriptor& descriptor) const;
    bool FindResourceImporterDescriptor(const std::string& classId, ResourceImporterDescriptor& descriptor) const;
    bool FindPropertyModifierDescriptor(const std::string& classId, PropertyModifierDescriptor& descriptor) const;

    void SetRenderDeviceCreator(CreatorFunction creator) { m_renderDeviceCreator = creator; }
    bool HasRenderDeviceCreator() const { return m_renderDeviceCreator != nullptr; }
    void* CreateRenderDevice() const { return m_renderDeviceCreator ? m_renderDeviceCreator() : nullptr; }
    void SetSecondCreator(CreatorFunction creator) { m_secondCreator = creator; }
    void* CallSecondCreator() const { return m_secondCreator ? m_secondCreator() : nullptr; }

    // Renames, regroups, recolours and reshapes node types from the
    // children of a Factory element (each with a classId attribute).
    bool LoadSettings(const Core::XmlNode* element);
    // Forgets the callbacks, creators and descriptors.
    void Clear();

private:
    // The index of the plug-in's object with the class GUID (any case), or -1.
    static int32_t FindIndex(DescriptorCallback callback, const std::string& classId);

    std::string m_name;
    DescriptorCallback m_effectCallback = nullptr;
    DescriptorCallback m_importerCallback = nullptr;
    DescriptorCallback m_modifierCallback = nullptr;
    std::vector<EffectDescriptor> m_effects;
    std::vector<ResourceImporterDescriptor> m_importers;
    std::vector<PropertyModifierDescriptor> m_modifiers;
    CreatorFunction m_renderDeviceCreator = nullptr;
    CreatorFunction m_secondCreator = nullptr;
};

} // namespace Tessarine::FXBase
