/*
 * Gives a new effect its placeholder class id and name, and prefers the kept class id when saving.
 */
#include "fxbase/effect/DummyEffect.h"

#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

DummyEffect::DummyEffect()
{
    SetClassId(XmlFormat::kDummyEffectClassId);
    SetName("Unloaded Effect");
}

std::string DummyEffect::GetSavedClassId() const
{
    return m_storedClassId.empty() ? GetClassId() : m_storedClassId;
}

} // namespace Tessarine::FXBase
