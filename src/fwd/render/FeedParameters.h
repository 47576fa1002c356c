#pragma once
// Sends a run-time node's parameter table to its effect: every row that
// feeds a variable sets it (by semantic) to the envelope's value, shaped
// and held to the row's range. Variables the effect lacks are skipped.

#include "fwd/render/BaseShader.h"
#include "scenegraph/Parameter.h"

#include <cstddef>

namespace Tessarine::Fwd {

template <class N, size_t K>
void FeedParameters(const BaseShader* shader, const N& node, const Scenegraph::Parameter<N> (&table)[K])
{
    for (const Scenegraph::Parameter<N>& p : table)
        if (p.m_feeds) shader->SetFloat(p.m_feeds, p.EffectValue((node.*p.m_member).GetValue()));
}

} // namespace Tessarine::Fwd
