#pragma once
// The keyframe track of a property as the document carries it.

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

// One key of a property's keyframe track: a value per property channel.
struct PropertyKey {
    int32_t m_time = 0; // hundredths of a second
    std::vector<float> m_values;
    int32_t m_interpolation = 0;
    float m_tangents[2] = {0.0f, 0.0f};
    float m_tcb[3] = {0.0f, 0.0f, 0.0f};

    bool operator==(const PropertyKey&) const = default;
};

// The keyframe track of a property: one channel per property channel, keys
// in time order, behaviours before the first and after the last key.
class PropertyKeyframes {
public:
    explicit PropertyKeyframes(int32_t numChannels) : m_numChannels(numChannels < 1 ? 1 : numChannels) {}

    int32_t GetNumChannels() const { return m_numChannels; }
    // A key with one value (0) per channel, not yet in the track.
    PropertyKey CreateKey() const;
    // Inserts after every key of the same or an earlier time.
    void AddKey(const PropertyKey& key);
    const std::vector<PropertyKey>& GetKeys() const { return m_keys; }

    bool operator==(const PropertyKeyframes&) const = default;

    int32_t m_pre = 0;
    int32_t m_post = 0;

private:
    int32_t m_numChannels;
    std::vector<PropertyKey> m_keys;
};

} // namespace Tessarine::FXBase
