/*
 * Carries a reader's position in the XML tree and turns what is found there into strings,
 * integers, resource ids and new objects. A reader sets the current element; the create calls read
 * its "classId" and pass it to the factory manager. Resource ids get the base added first and are
 * then looked up in the id map, so the base must be set before ids are resolved.
 */
#include "fxbase/application/LoadContext.h"

#include "core/system/LogMessage.h"
#include "core/system/XmlAttribute.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FactoryManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>


namespace Tessarine::FXBase {

static const char* const kLoadContextSource = "Application\\LoadContext";

LoadContext::LoadContext(Core::XmlDocument* document) : m_xmlDocument(document) {}

LoadContext::~LoadContext()
{
    delete m_xmlDocument;
}

bool LoadContext::IsResourceInFilter(int32_t id) const
{
    // An empty filter holds no id, so this is false for every id; the caller decides what an empty
    // filter means.
    return std::find(m_resourceFilter.begin(), m_resourceFilter.end(), id) != m_resourceFilter.end();
}

void LoadContext::AddResourceIdMapping(int32_t idAsRead, int32_t idToUse)
{
    m_resourceIdMap.emplace_back(idAsRead, idToUse);
}

bool LoadContext::HasResourceIdMapping(int32_t idAsRead) const
{
    return std::any_of(m_resourceIdMap.begin(), m_resourceIdMap.end(),
                       [idAsRead](const auto& pair) { return pair.first == idAsRead; });
}

int32_t LoadContext::GetMappedResourceId(int32_t idAsRead) const
{
    // Pairs are searched in the order they were added, so after (7, 20) and then (7, 30), id 7
    // gives 20.
    for (const auto& pair : m_resourceIdMap)
        if (pair.first == idAsRead) return pair.second;
    return 0;
}

int32_t LoadContext::ResolveResourceId(int32_t idAsRead) const
{
    if (idAsRead == 0) return 0;
    // Added as unsigned so that a sum past the 32-bit range wraps and is not undefined. With base
    // 1000, a stored 5 becomes 1005; a pair (1005, 42) then makes it 42 if FLAG_REMAP_RESOURCES is
    // set. Without the flag or a pair it stays 1005.
    const int32_t id = int32_t(uint32_t(idAsRead) + uint32_t(m_resourceIdBase));
    if ((m_flags & FLAG_REMAP_RESOURCES) && HasResourceIdMapping(id)) return GetMappedResourceId(id);
    return id;
}

bool LoadContext::GetAttribute(const Core::XmlNode* element, const char* name, std::string& value)
{
    const Core::XmlAttribute* attribute = element ? element->FindAttribute(name) : nullptr;
    // The output is untouched on failure, so a default set by the caller survives.
    if (!attribute) return false;
    value = attribute->GetValue();
    return true;
}

bool LoadContext::GetIntAttribute(const Core::XmlNode* element, const char* name, int32_t& value)
{
    std::string text;
    if (!GetAttribute(element, name, text)) return false;
    // Parsed in 64 bits and then clamped: "3000000000" gives 2147483647, and "12px" gives 12.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    value = int32_t(std::clamp<long long>(number, INT_MIN, INT_MAX));
    return true;
}

int32_t LoadContext::GetNumChildren(const Core::XmlNode* element)
{
    return element ? element->GetNumChildren() : 0;
}

Core::XmlNode* LoadContext::GetChild(const Core::XmlNode* element, int32_t index)
{
    return element ? element->GetChild(index) : nullptr;
}

bool LoadContext::IsNamed(const Core::XmlNode* element, const char* name)
{
    return element && element->GetName() == name;
}

// The class GUID of the current element, or empty after logging why not.
static bool GetClassIdToCreate(const LoadContext& context, const char* noNodeMessage, std::string& classId)
{
    if (!context.GetCurrentNode()) {
        TESS_LOG(2, kLoadContextSource, "false") << noNodeMessage;
        return false;
    }
    if (!Document::GetCurrentDocument()) {
        TESS_LOG(2, kLoadContextSource, "false") << "invalid fxDocument";
        return false;
    }
    // Only a missing attribute fails here; an empty classId is passed on to the factory.
    if (!LoadContext::GetAttribute(context.GetCurrentNode(), "classId", classId)) {
        TESS_LOG(2, kLoadContextSource, "false") << "invalid classId";
        return false;
    }
    return true;
}

Node* LoadContext::CreateEffectFromCurrentNode()
{
    std::string classId;
    if (!GetClassIdToCreate(*this, "invalid node to create effect from", classId)) return nullptr;
    FactoryManager* factories = FactoryManager::GetInstance();
    return factories ? factories->CreateEffect(classId) : nullptr;
}

PropertyModifier* LoadContext::CreatePropertyModifierFromCurrentNode()
{
    std::string classId;
    if (!GetClassIdToCreate(*this, "invalid node to create propertyModifier from", classId)) return nullptr;
    FactoryManager* factories = FactoryManager::GetInstance();
    return factories ? factories->CreatePropertyModifier(classId) : nullptr;
}

Core::XmlNode* GetLoadElement(const LoadContext* context, const char* source)
{
    if (!context) {
        TESS_LOG(2, source, "false") << "invalid loadContext";
        return nullptr;
    }
    if (!context->GetCurrentNode()) TESS_LOG(2, source, "false") << "invalid xmlNode";
    return context->GetCurrentNode();
}

} // namespace Tessarine::FXBase
