#include "fxbase/application/LoadContext.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FactoryManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// The parsed XML tree of the core library. Until it is part of the build the
// tree readers have nothing to read and every tree read reports its element
// as missing.
#if __has_include("core/system/XmlDocument.h")
#include "core/system/XmlAttribute.h"
#include "core/system/XmlDocument.h"
#define TESS_HAS_XML_TREE 1
#else
#define TESS_HAS_XML_TREE 0
#endif

namespace Tessarine::FXBase {

static const char* const kSource = "Application\\LoadContext";

LoadContext::LoadContext(Core::XmlDocument* document) : m_xmlDocument(document) {}

LoadContext::~LoadContext()
{
#if TESS_HAS_XML_TREE
    delete m_xmlDocument;
#endif
}

bool LoadContext::IsResourceInFilter(int32_t id) const
{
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
    for (const auto& pair : m_resourceIdMap)
        if (pair.first == idAsRead) return pair.second;
    return 0;
}

bool LoadContext::GetAttribute(const Core::XmlNode* element, const char* name, std::string& value)
{
#if TESS_HAS_XML_TREE
    const Core::XmlAttribute* attribute = element ? element->FindAttribute(name) : nullptr;
    if (!attribute) return false;
    value = attribute->GetValue();
    return true;
#else
    (void)element;
    (void)name;
    (void)value;
    return false;
#endif
}

bool LoadContext::GetIntAttribute(const Core::XmlNode* element, const char* name, int32_t& value)
{
    std::string text;
    if (!GetAttribute(element, name, text)) return false;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    value = int32_t(std::clamp<long long>(number, INT_MIN, INT_MAX));
    return true;
}

int32_t LoadContext::GetNumChildren(const Core::XmlNode* element)
{
#if TESS_HAS_XML_TREE
    return element ? element->GetNumChildren() : 0;
#else
    (void)element;
    return 0;
#endif
}

Core::XmlNode* LoadContext::GetChild(const Core::XmlNode* element, int32_t index)
{
#if TESS_HAS_XML_TREE
    return element ? element->GetChild(index) : nullptr;
#else
    (void)element;
    (void)index;
    return nullptr;
#endif
}

bool LoadContext::IsNamed(const Core::XmlNode* element, const char* name)
{
#if TESS_HAS_XML_TREE
    return element && element->GetName() == name;
#else
    (void)element;
    (void)name;
    return false;
#endif
}

// The class GUID of the current element, or empty after logging why not.
static bool GetClassIdToCreate(const LoadContext& context, const char* noNodeMessage, std::string& classId)
{
    if (!context.GetCurrentNode()) {
        TESS_LOG(2, kSource, "false") << noNodeMessage;
        return false;
    }
    if (!Document::GetCurrentDocument()) {
        TESS_LOG(2, kSource, "false") << "invalid fxDocument";
        return false;
    }
    if (!LoadContext::GetAttribute(context.GetCurrentNode(), "classId", classId)) {
        TESS_LOG(2, kSource, "false") << "invalid classId";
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

} // namespace Tessarine::FXBase
