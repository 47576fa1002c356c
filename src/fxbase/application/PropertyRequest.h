#pragma once
// A question about one property, put to its owner (DescribeProperty): the
// request code says which, the answers start at their defaults.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Property;

class PropertyRequest {
public:
    enum {
        REQUEST_SUBCHANNEL_NAMES = 1,
        REQUEST_LIST_ENTRIES = 2,
        REQUEST_ANIMATABLE = 3,
        REQUEST_WIDGET = 4,
        REQUEST_5 = 5,
        REQUEST_RANGE = 6,
        REQUEST_RESOURCE_CLASSES = 7,
        REQUEST_DEFAULT_COLOURS = 8,
        REQUEST_DRAG_STEP = 9,
        REQUEST_FLAG_12 = 12,
        REQUEST_FLAG_13 = 13,
        REQUEST_FLAG_14 = 14,
        REQUEST_FLAG_15 = 15,
    };
    enum {
        WIDGET_NONE = 0,
        WIDGET_COLOUR = 1,
        WIDGET_RESOURCE = 3,
        WIDGET_DROPDOWN = 3,
        WIDGET_NUMBER = 4,
        WIDGET_STRING = 5,
        WIDGET_BUTTON = 8,
        WIDGET_TIME = 9,
    };

    struct Colour {
        float r, g, b, a;
    };

    PropertyRequest(int request, Property* property) : m_request(request), m_property(property) {}

    int m_request;
    Property* m_property;
    std::vector<std::string> m_resourceClassIds;
    std::vector<std::string> m_subChannelNames;
    std::vector<std::string> m_listEntries;
    // The value of each list entry, where it differs from its position.
    std::vector<int32_t> m_listValues;
    std::vector<Colour> m_colours;
    bool m_animatable = false;
    int m_widget = WIDGET_NONE;
    float m_rangeMin = 1.17549435e-38f;  // smallest positive normal float
    float m_rangeMax = 3.40282347e+38f;
    float m_dragStep = 1.0f;
    double m_double1 = 0.0;
    double m_double2 = 0.0;
    // The flags of requests 12 to 15, in that order.
    bool m_flags[4] = {false, true, false, true};
    bool m_mayBeExposed = true;
    bool m_isAngle = false;
};

} // namespace Tessarine::FXBase
