/*
 * Turns a plug-in's callbacks into descriptor records and, later, into objects. Registration scans
 * a callback once and stores what it answers; creation goes back to the callback, using an index
 * found by class GUID. Effects also draw on the stored records when they are created, so changes
 * made by LoadSettings show up in nodes created afterwards. LoadSettings works on existing records
 * and therefore has to follow RegisterEffects.
 */
#include "fxbase/application/Factory.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceImporter.h"

#include <cstdlib>
#include <strings.h>

namespace Tessarine::FXBase {

namespace {
const char* const kFactorySource = "Application\\Factory";

// Copies the text the callback points to, so the records do not depend on the plug-in's memory. A
// null answer becomes an empty string.
std::string FactoryText(DescriptorCallback callback, int32_t request, int32_t index)
{
    const char* text = reinterpret_cast<const char*>(callback(request, index));
    return text ? std::string(text) : std::string();
}

// Shared range check of the descriptor getters. The condition is the text logged on failure, and
// the pointer returned is into the vector, so a later registration or Clear can invalidate it.
template <typename Descriptor>
const Descriptor* At(const std::vector<Descriptor>& list, int32_t index, const char* condition)
{
    if (index < 0 || index >= int32_t(list.size())) {
        TESS_LOG(2, kFactorySource, condition) << "index out of bounds";
        return nullptr;
    }
    return &list[size_t(index)];
}

// Compares with regard to case, unlike FindIndex. The output descriptor is left untouched when
// nothing matches.
template <typename Descriptor>
bool Find(const std::vector<Descriptor>& list, const std::string& classId, Descriptor& descriptor)
{
    for (const Descriptor& d : list) {
        if (d.m_classId == classId) {
            descriptor = d;
            return true;
        }
    }
    return false;
}

// Scans the callback's objects in index order into the list.
template <typename Descriptor, typename Fill>
void ScanDescriptors(DescriptorCallback callback, std::vector<Descriptor>& list, Fill fill)
{
    // Only a null class GUID ends the scan, so the plug-in must number its objects without gaps.
    // Other requests may answer null and just leave an empty text.
    for (int32_t i = 0; callback(Factory::REQUEST_CLASSID, i) != 0; ++i) {
        Descriptor d;
        d.m_classId = FactoryText(callback, Factory::REQUEST_CLASSID, i);
        d.m_name = FactoryText(callback, Factory::REQUEST_NAME, i);
        d.m_group = FactoryText(callback, Factory::REQUEST_GROUP, i);
        d.m_description = FactoryText(callback, Factory::REQUEST_DESCRIPTION, i);
        fill(d, i);
        list.push_back(d);
    }
}
} // namespace

// Records are appended, so those of an earlier callback stay listed until Clear although creation
// now asks the new one. A null callback switches creation off and adds nothing.
bool Factory::RegisterEffects(DescriptorCallback callback)
{
    m_effectCallback = callback;
    if (callback)
        ScanDescriptors(callback, m_effects, [callback](EffectDescriptor& d, int32_t i) {
            d.m_colour = int32_t(callback(REQUEST_COLOUR, i));
            // -1 marks a shape that was not set; CreateEffect then keeps the node's own.
            d.m_nodeShape = -1;
        });
    return true;
}

bool Factory::RegisterResourceImporters(DescriptorCallback callback)
{
    m_importerCallback = callback;
    if (callback) ScanDescriptors(callback, m_importers, [](ResourceImporterDescriptor&, int32_t) {});
    return true;
}

bool Factory::RegisterPropertyModifiers(DescriptorCallback callback)
{
    m_modifierCallback = callback;
    if (callback) ScanDescriptors(callback, m_modifiers, [](PropertyModifierDescriptor&, int32_t) {});
    return true;
}

// Asks the plug-in afresh instead of searching the records, because the index must be the
// plug-in's own numbering. The callback must not be null, which the Create methods check first.
int32_t Factory::FindIndex(DescriptorCallback callback, const std::string& classId)
{
    for (int32_t i = 0;; ++i) {
        const char* text = reinterpret_cast<const char*>(callback(REQUEST_CLASSID, i));
        if (!text) return -1;
        if (strcasecmp(text, classId.c_str()) == 0) return i;
    }
}

Node* Factory::CreateEffect(const std::string& classId)
{
    if (!m_effectCallback || !m_enabled) return nullptr;
    const int32_t index = FindIndex(m_effectCallback, classId);
    if (index < 0) return nullptr;
    Node* node = reinterpret_cast<Node*>(m_effectCallback(REQUEST_CREATE_EFFECT, index));
    if (!node) {
        TESS_LOG(2, kFactorySource, "false") << "Factory.CreateEffect: unable to create effect: " << classId;
        return nullptr;
    }
    EffectDescriptor descriptor;
    // Looks up the record by the plug-in's own spelling of the GUID. The caller's may differ in
    // case, which FindIndex accepts but the exact descriptor search would miss.
    if (FindEffectDescriptor(FactoryText(m_effectCallback, REQUEST_CLASSID, index), descriptor)) {
        // Colour 0 means none, so the colour the node was created with stays.
        if (descriptor.m_colour != 0) node->SetColour(descriptor.m_colour);
        if (descriptor.m_nodeShape != -1) node->SetNodeShape(descriptor.m_nodeShape);
        node->SetName(descriptor.m_name);
    }
    return node;
}

ResourceImporter* Factory::CreateResourceImporter(const std::string& classId)
{
    if (!m_importerCallback || !m_enabled) return nullptr;
    const int32_t index = FindIndex(m_importerCallback, classId);
    if (index < 0) return nullptr;
    // Request 4 means create on this callback but colour on the effect callback, so the two
    // request sets must not be mixed.
    auto* importer = reinterpret_cast<ResourceImporter*>(m_importerCallback(REQUEST_CREATE_OTHER, index));
    if (!importer)
        TESS_LOG(2, kFactorySource, "false") << "Factory.CreateResourceImporter: unable to create resourceImporter: "
                                      << classId;
    return importer;
}

PropertyModifier* Factory::CreatePropertyModifier(const std::string& classId)
{
    if (!m_modifierCallback || !m_enabled) return nullptr;
    const int32_t index = FindIndex(m_modifierCallback, classId);
    if (index < 0) return nullptr;
    auto* modifier = reinterpret_cast<PropertyModifier*>(m_modifierCallback(REQUEST_CREATE_OTHER, index));
    if (!modifier)
        TESS_LOG(2, kFactorySource, "false") << "Factory.CreatePropertyModifier: unable to create propertyModifier: "
                                      << classId;
    return modifier;
}

const EffectDescriptor* Factory::GetEffectDescriptor(int32_t index) const
{
    return At(m_effects, index, "index < GetNumEffects()");
}

const ResourceImporterDescriptor* Factory::GetResourceImporterDescriptor(int32_t index) const
{
    return At(m_importers, index, "index < GetNumResourceImporters()");
}

const PropertyModifierDescriptor* Factory::GetPropertyModifierDescriptor(int32_t index) const
{
    return At(m_modifiers, index, "index < GetNumPropertyModifiers()");
}

bool Factory::FindEffectDescriptor(const std::string& classId, EffectDescriptor& descriptor) const
{
    return Find(m_effects, classId, descriptor);
}

bool Factory::FindResourceImporterDescriptor(const std::string& classId,
                                             ResourceImporterDescriptor& descriptor) const
{
    return Find(m_importers, classId, descriptor);
}

bool Factory::FindPropertyModifierDescriptor(const std::string& classId,
                                             PropertyModifierDescriptor& descriptor) const
{
    return Find(m_modifiers, classId, descriptor);
}

// A child without a classId is skipped, while a null child stops the loading with false; changes
// already made by earlier children stay.
bool Factory::LoadSettings(const Core::XmlNode* element)
{
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kFactorySource, "childNode != 0") << "invalid childNode";
            return false;
        }
        std::string classId;
        if (!LoadContext::GetAttribute(child, "classId", classId) || classId.empty()) continue;
        // The search goes on after a match, so duplicate records of one class GUID all receive the
        // settings. Attributes that are absent leave their field alone.
        for (EffectDescriptor& descriptor : m_effects) {
            if (descriptor.m_classId != classId) continue;
            std::string value;
            if (LoadContext::GetAttribute(child, "name", value)) descriptor.m_name = value;
            if (LoadContext::GetAttribute(child, "groupName", value)) descriptor.m_group = value;
            // The colour is read as hexadecimal: "FF8000" becomes 16744448.
            if (LoadContext::GetAttribute(child, "colour", value))
                descriptor.m_colour = int32_t(std::strtoul(value.c_str(), nullptr, 16));
            if (LoadContext::GetAttribute(child, "nodeShape", value)) {
                const int shape = std::atoi(value.c_str());
                // Shapes outside 0 to 16 become 16, so both -3 and 20 give 16. The unset mark -1
                // therefore cannot be restored from a settings file.
                descriptor.m_nodeShape = shape < 0 || shape > 16 ? 16 : shape;
            }
        }
    }
    return true;
}

// The name and the enabled flag are kept, so the factory can be registered again under the same
// name.
void Factory::Clear()
{
    m_effectCallback = nullptr;
    m_importerCallback = nullptr;
    m_modifierCallback = nullptr;
    m_renderDeviceCreator = nullptr;
    m_secondCreator = nullptr;
    m_effects.clear();
    m_importers.clear();
    m_modifiers.clear();
}

} // namespace Tessarine::FXBase
