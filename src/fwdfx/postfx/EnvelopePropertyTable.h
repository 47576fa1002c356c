#pragma once
// Float properties that each drive one envelope of the run-time node, kept
// as one table per node type: registered together (unbound, the envelope
// takes the value) and bound together to the node the values go to.

#include "fxbase/effect/Effect.h"
#include "scenegraph/Envelope.h"

#include <cstddef>

namespace Tessarine::FwdFX {

template <class Runtime>
struct EnvelopeProperty {
    const char* m_group;
    const char* m_name;
    const char* m_default;
    Scenegraph::Envelope Runtime::*m_envelope;
};

template <class Runtime, size_t N>
void AddEnvelopeProperties(FXBase::Effect& type, const EnvelopeProperty<Runtime> (&table)[N])
{
    for (const EnvelopeProperty<Runtime>& p : table) type.AddFloatProperty(p.m_group, p.m_name, p.m_default, nullptr);
}

template <class Runtime, size_t N>
void BindEnvelopeProperties(FXBase::Effect& type, const EnvelopeProperty<Runtime> (&table)[N], Runtime& node)
{
    for (const EnvelopeProperty<Runtime>& p : table) type.BindEnvelope(p.m_group, p.m_name, 0, &(node.*p.m_envelope));
}

} // namespace Tessarine::FwdFX
