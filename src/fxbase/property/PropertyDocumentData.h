#pragma once
// What the document format carries for a property besides its value: the
// lock and visibility flags, the exposure as a remote-controllable
// parameter, the user's slider range, the record flag and the keyframe
// track. The property system fills and evaluates these; the document
// readers and writers move them in and out of the XML.

#include "fxbase/property/PropertyKeyframes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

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
