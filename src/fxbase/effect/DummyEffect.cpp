#include "fxbase/effect/DummyEffect.h"

#include "fxbase/application/EffectXmlWriter.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

DummyEffect::DummyEffect()
{
    m_descriptor.m_classId = XmlFormat::kDummyEffectClassId;
    SetName("Unloaded Effect");
}

bool DummyEffect::Save(SaveContext* context)
{
    // Made by its own class GUID, it stands for nothing else and saves that.
    return EffectXmlWriter::Write(context, *this, m_storedClassId.empty() ? GetClassId() : m_storedClassId);
}

} // namespace Tessarine::FXBase
