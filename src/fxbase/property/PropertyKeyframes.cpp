/*
 * Makes blank keys sized to the track and files finished ones by time.
 */
#include "fxbase/property/PropertyKeyframes.h"

#include <algorithm>

namespace Tessarine::FXBase {

PropertyKey PropertyKeyframes::CreateKey() const
{
    PropertyKey key;
    key.m_values.assign(size_t(m_numChannels), 0.0f);
    return key;
}

void PropertyKeyframes::AddKey(const PropertyKey& key)
{
    // With keys at 10, 20 and 30, another 20 lands just before the 30.
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.m_time,
                                     [](int32_t time, const PropertyKey& k) { return time < k.m_time; });
    m_keys.insert(at, key);
}

} // namespace Tessarine::FXBase
