#pragma once
// What the document format carries for a property besides its value: the
// lock and visibility flags, the exposure as a remote-controllable
// parameter, the user's slider range, the record flag and the keyframe
// track. The property system fills and evaluates these; the document
// readers and writers move them in and out of the XML.

#include <cstdint>
#include <memory>
#include <string>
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

struct PropertyExposure {
    bool m_exported = false;
    std::string m_name;
    std::string m_groupName;
    std::string m_uniqueId;
    int32_t m_artnetLocation = -1;
    int32_t m_sortKey = 0;
    int32_t m_dmxOffset = 0;
    bool m_dmx16 = false;

    bool operator==(const PropertyExposure&) const = default;
};

struct PropertyDocumentData {
    bool m_locked = false;
    bool m_groupVisible = true;
    PropertyExposure m_exposure;
    bool m_hasUserRange = false;
    float m_userMin = 0.0f;
    float m_userMax = 0.0f;
    bool m_recordValues = false;
    std::unique_ptr<PropertyKeyframes> m_keyframes;
};

} // namespace Tessarine::FXBase
