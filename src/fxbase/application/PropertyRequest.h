#pragma once
// A question about one property, put to its owner (DescribeProperty): the
// code says which question, the answer fields start at their defaults and
// the owner fills the one its code names. An owner that has no answer
// returns false and leaves the record as it was.

#include "scenegraph/PropertyRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Property;

// One choice of a drop-down property: the value stored in the property,
// its value text and the text shown to the user.
struct PropertyListEntry {
    int32_t m_value = 0;
    std::string m_text;
    std::string m_displayText;

    bool operator==(const PropertyListEntry&) const = default;
};

// Its widget kinds (answers to REQUEST_WIDGET_KIND) are the scene graph's,
// which node-type rows name.
class PropertyRequest : public Scenegraph::PropertyWidgets {
public:
    // Request codes.
    enum {
        REQUEST_CHANNEL_NAMES = 1,   // m_channelNames
        REQUEST_LIST_ENTRIES = 2,    // m_listEntries
        REQUEST_ANIMATABLE = 3,      // m_animatable
        REQUEST_WIDGET_KIND = 4,     // m_widgetKind
        REQUEST_5 = 5,               // answers nothing
        REQUEST_RANGE = 6,           // m_rangeMin, m_rangeMax
        REQUEST_RESOURCE_TYPES = 7,  // m_allowedResourceTypes
        REQUEST_DEFAULT_COLOURS = 8, // m_defaultColours
        REQUEST_DRAG_STEP = 9,       // m_dragStep
        REQUEST_FLAG11 = 11,         // m_flag11
        REQUEST_ENABLED = 12,        // m_enabled
        REQUEST_READ_ONLY = 13,      // m_readOnly
        REQUEST_VISIBLE = 14,        // m_visible
        REQUEST_FLAG15 = 15,         // m_flag15
        REQUEST_SAMPLES = 16,        // m_samples (and m_rangeMax) over m_sampleStart..m_sampleEnd
        REQUEST_ANGLE = 17,          // m_angle
    };
    struct Colour {
        float r, g, b, a;
        bool operator==(const Colour&) const = default;
    };

    PropertyRequest(int32_t code, Property* property) : m_code(code), m_property(property) {}

    int32_t m_code;
    Property* m_property;
    std::vector<std::string> m_allowedResourceTypes; // class GUID texts
    std::vector<std::string> m_channelNames;
    std::vector<PropertyListEntry> m_listEntries;
    bool m_animatable = false;
    bool m_angle = false;
    int32_t m_widgetKind = WIDGET_NONE;
    float m_rangeMin = 1.17549435e-38f; // the smallest normal float
    float m_rangeMax = 3.40282347e+38f; // the largest float
    float m_dragStep = 1.0f;
    std::vector<Colour> m_defaultColours;
    std::vector<float> m_samples;
    double m_sampleStart = 0.0;
    double m_sampleEnd = 0.0;
    bool m_flag11 = false;
    bool m_enabled = true;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_flag15 = true;
};

} // namespace Tessarine::FXBase
