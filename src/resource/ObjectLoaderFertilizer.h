#pragma once
// Grow times: for every point of a layer, how many edges it lies from the
// nearest point outside the area painted with a "grow" weight map,
// normalised to 0..1 by the largest such count.

#include <cstdint>

namespace Tessarine::TessarineResource {

struct LoadPoint;
struct LightWavePoint;

class ObjectLoaderFertilizer {
public:
    // From the points' "grow" values and neighbours (beside them, one a
    // point).
    void ComputeGrowTimes(LoadPoint* points, const LightWavePoint* extras, uint32_t numPoints);
    void PropagateGrowTime(LoadPoint* points, const LightWavePoint* extras, LoadPoint* start);

    float GetMaxGrowTime() const { return m_maxGrowTime; }

private:
    float m_maxGrowTime = 0.0f;
};

} // namespace Tessarine::TessarineResource
