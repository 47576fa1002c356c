#include "fxbase/application/FactoryManager.h"

#include "core/system/LogMessage.h"

namespace Tessarine::FXBase {

static const char* const kSource = "Application\\FactoryManager";

FactoryManager* FactoryManager::m_instance = nullptr;

static bool HoldsClassId(const EffectDescriptor* (Factory::*get)(int32_t) const, int32_t count,
                         const Factory& factory, const std::string& classId)
{
    for (int32_t i = 0; i < count; ++i) {
        const EffectDescriptor* descriptor = (factory.*get)(i);
        if (descriptor && descriptor->m_classId == classId) return true;
    }
    return false;
}

bool Factory::HasEffect(const std::string& classId) const
{
    return HoldsClassId(&Factory::GetEffectDescriptor, GetNumEffectDescriptors(), *this, classId);
}

bool Factory::HasPropertyModifier(const std::string& classId) const
{
    return HoldsClassId(&Factory::GetModifierDescriptor, GetNumModifierDescriptors(), *this, classId);
}

bool Factory::HasResourceImporter(const std::string& classId) const
{
    return HoldsClassId(&Factory::GetImporterDescriptor, GetNumImporterDescriptors(), *this, classId);
}

FactoryManager::FactoryManager()
{
    TESS_ASSERT(m_instance == nullptr, kSource) << "factoryManager allready created";
    m_instance = this;
}

FactoryManager::~FactoryManager()
{
    for (Factory* factory : m_factories) factory->Release();
    if (m_instance == this) m_instance = nullptr;
}

bool FactoryManager::Initialise()
{
    if (!m_factories.empty()) {
        TESS_LOG(2, kSource, "false") << "factoryManager allready initialised";
        return false;
    }
    return true;
}

bool FactoryManager::AddFactory(Factory* factory)
{
    if (!factory) {
        TESS_LOG(2, kSource, "factory != 0") << "invalid factory";
        return false;
    }
    m_factories.push_back(factory);
    return true;
}

Factory* FactoryManager::GetFactory(int32_t index) const
{
    if (index < 0 || index >= GetNumFactories()) {
        TESS_LOG(2, kSource, "index < GetNumFactories()") << "index out of bounds";
        return nullptr;
    }
    return m_factories[size_t(index)];
}

Node* FactoryManager::CreateEffect(const std::string& classId)
{
    for (Factory* factory : m_factories)
        if (factory->HasEffect(classId))
            if (Node* node = factory->CreateEffect(classId)) return node;
    return nullptr;
}

PropertyModifier* FactoryManager::CreatePropertyModifier(const std::string& classId)
{
    for (Factory* factory : m_factories)
        if (factory->HasPropertyModifier(classId))
            if (PropertyModifier* modifier = factory->CreatePropertyModifier(classId)) return modifier;
    return nullptr;
}

ResourceImporter* FactoryManager::CreateResourceImporter(const std::string& classId)
{
    for (Factory* factory : m_factories)
        if (factory->HasResourceImporter(classId))
            if (ResourceImporter* importer = factory->CreateResourceImporter(classId)) return importer;
    return nullptr;
}

} // namespace Tessarine::FXBase
