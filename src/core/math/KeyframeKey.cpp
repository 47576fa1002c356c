#include "core/math/KeyframeKey.h"

#include "core/math/Truncate.h"
#include "core/system/LogMessage.h"

#include <cstring>

namespace Tessarine::Core {

KeyframeKey::KeyframeKey(uint32_t numChannels) : m_numChannels(numChannels)
{
    if (numChannels > kMaxValues) {
        TESS_LOG(2, "Math\\KeyframeKey", "numChannels <= 4") << "Error - only up to 4 values allowed";
        m_numChannels = kMaxValues;
    }
}

void KeyframeKey::SetTime(float time)
{
    m_ftime = time;
    m_time = TruncateToInt(time);
}

void KeyframeKey::SetNext(KeyframeKey* key)
{
    if (m_next)
        m_next->m_prev = nullptr;
    m_next = key;
    if (key)
        key->m_prev = this;
}

void KeyframeKey::SetPrev(KeyframeKey* key)
{
    if (m_prev)
        m_prev->m_next = nullptr;
    m_prev = key;
    if (key)
        key->m_next = this;
}

KeyframeKey* KeyframeKey::Clone() const
{
    KeyframeKey* key = new KeyframeKey(m_numChannels);
    std::memcpy(key->m_values, m_values, sizeof(m_values));
    key->m_tension = m_tension;
    key->m_continuity = m_continuity;
    key->m_bias = m_bias;
    key->m_interpolation = m_interpolation;
    std::memcpy(key->m_inTangent, m_inTangent, sizeof(m_inTangent));
    std::memcpy(key->m_outTangent, m_outTangent, sizeof(m_outTangent));
    key->m_inHandleValue = m_inHandleValue;
    key->m_outHandleValue = m_outHandleValue;
    key->m_inHandleTime = m_inHandleTime;
    key->m_outHandleTime = m_outHandleTime;
    key->m_numTurns = m_numTurns;
    key->m_orientation = m_orientation;
    key->m_easeIn = m_easeIn;
    key->m_easeOut = m_easeOut;
    key->m_reserved = m_reserved;
    key->m_time = m_time;
    key->m_ftime = m_ftime;
    return key;
}

} // namespace Tessarine::Core
