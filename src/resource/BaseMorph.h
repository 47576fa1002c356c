#pragma once
// A morph target of a layer: per-point offsets. The render pipeline's
// subclass uploads them.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {

class BaseMorph {
public:
    virtual ~BaseMorph() = default;
    virtual void Upload() = 0;

    std::string m_name;
    std::vector<float> m_offsets; // three floats per point
    int32_t m_numPoints = 0;
    uint32_t m_runtimeWord = 0;
};

} // namespace Tessarine::TessarineResource
