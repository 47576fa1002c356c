#pragma once
// What the wide-angle camera types (panorama, fish-eye, cylindrical)
// share besides the focus, clip and priority rows of every camera: the clip
// planes' ranges and a property enabled only while another one has a
// value.

#include <cstdint>

#include <vector>

namespace Tessarine::FXBase {
class PropertyRequest;
}

namespace Tessarine::FwdFX {

class FwdBaseNode;

// A property enabled only while `m_switch` is non-zero (m_value < 0) or
// equals m_value.
struct WideAngleEnableRule {
    const char* m_name;
    const char* m_switch;
    int32_t m_value;
};

// "Near Clip" 0.0001..10000 and "Far Clip" 0.0001..100000 and the enable
// rules, all in the "Attributes" group; false for anything else.
bool DescribeWideAngleProperty(FwdBaseNode& node, FXBase::PropertyRequest& request,
                               const std::vector<WideAngleEnableRule>& rules = {});

} // namespace Tessarine::FwdFX
