/*
 * Bundles the follower's envelopes and copies their current values into a plain settings struct.
 */
#include "fwd/generators/LevelFollowerEnvelopes.h"

#include <initializer_list>

namespace Tessarine::Fwd {

LevelFollowerEnvelopes::LevelFollowerEnvelopes()
{
    for (Scenegraph::Envelope* e :
         {&m_scale, &m_attack, &m_decay, &m_smoothness, &m_minValue, &m_maxValue, &m_maxClamp, &m_spikiness})
        e->Evaluate(0.0f);
}

LevelFollowerSettings LevelFollowerEnvelopes::ReadFollowerEnvelopes() const
{
    // Fields not assigned below keep their defaults, so the change threshold is on at 0 and by
    // itself only turns negative inputs into 0.
    LevelFollowerSettings s;
    s.scale = m_scale.GetValue();
    s.attack = m_attack.GetValue();
    s.decay = m_decay.GetValue();
    s.smoothness = m_smoothness.GetValue();
    s.minValue = m_minValue.GetValue();
    s.maxValue = m_maxValue.GetValue();
    s.maxClamp = m_maxClamp.GetValue();
    s.spikiness = m_spikiness.GetValue();
    return s;
}

} // namespace Tessarine::Fwd
