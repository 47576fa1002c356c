/*
 * Counts edges outward from the points whose grow value is near zero, then scales the counts by
 * m_maxGrowTime. ComputeGrowTimes marks these seeds with 0 and the rest with -1, and
 * PropagateGrowTime spreads counts from one start point at a time over the neighbour lists.
 * Islands without a seed borrow a count from the nearest point that has one. Both methods raise
 * m_maxGrowTime, so the division has to come last.
 */
#include "resource/ObjectLoaderFertilizer.h"

#include "resource/LoadDiagnostics.h"
#include "resource/ObjectLoadTemporaryBuffers.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::TessarineResource {

namespace {
const char* const kObjectLoaderFertilizerSource = "ObjectLoaderFertilizer";
}

void ObjectLoaderFertilizer::ComputeGrowTimes(LoadPoint* points, const LightWavePoint* extras, uint32_t numPoints)
{
    bool anyGrow = false;
    for (uint32_t p = 0; p < numPoints && !anyGrow; ++p) anyGrow = extras[p].m_growValue > -0.01f;
    // Without a painted value, the grow times and m_maxGrowTime stay as they were.
    if (!anyGrow) return;
    for (uint32_t p = 0; p < numPoints; ++p) {
        const float value = std::max(extras[p].m_growValue, 0.0f);
        points[p].m_growTime = value > -0.01f && value < 0.01f ? 0.0f : -1.0f;
    }
    m_maxGrowTime = 0.0f;
    for (uint32_t p = 0; p < numPoints; ++p)
        if (points[p].m_growTime == 0.0f) PropagateGrowTime(points, extras, &points[p]);
    for (uint32_t p = 0; p < numPoints; ++p) m_maxGrowTime = std::fmax(m_maxGrowTime, points[p].m_growTime);
    if (!(m_maxGrowTime > 0.0f)) return;

    for (uint32_t p = 0; p < numPoints; ++p) {
        LoadPoint& point = points[p];
        // Still -1 means no seed is connected to this point. The borrowed count spreads over its
        // whole island, so the island's later points are skipped here.
        if (!(point.m_growTime < -0.99f)) continue;
        const LoadPoint* nearest = nullptr;
        // Compared with a squared distance, so it reaches about 316 units.
        float best = 100000.0f;
        for (uint32_t q = 0; q < numPoints; ++q) {
            const LoadPoint& other = points[q];
            if (!(other.m_growTime > -0.1f)) continue;
            float d = 0.0f;
            for (int k = 0; k < 3; ++k) d += (other.m_position[k] - point.m_position[k]) * (other.m_position[k] - point.m_position[k]);
            if (d < best) {
                best = d;
                nearest = &other;
            }
        }
        if (!nearest) continue;
        point.m_growTime = nearest->m_growTime;
        PropagateGrowTime(points, extras, &point);
    }
    if (!(m_maxGrowTime > 0.0f)) return;
    for (uint32_t p = 0; p < numPoints; ++p) {
        LoadPoint& point = points[p];
        // A point that found no source ends at 1. With a maximum of 4, a count of 1 becomes 0.25.
        if (point.m_growTime < -0.99f) point.m_growTime = m_maxGrowTime;
        point.m_growTime /= m_maxGrowTime;
    }
}

void ObjectLoaderFertilizer::PropagateGrowTime(LoadPoint* points, const LightWavePoint* extras, LoadPoint* start)
{
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch || !start) return;
    std::vector<LoadPoint*>& queue = scratch->GetPointQueue();
    queue.clear();
    queue.push_back(start);
    // Uses an index because push_back may move the queue's storage.
    for (size_t head = 0; head < queue.size(); ++head) {
        LoadPoint* point = queue[head];
        const float next = point->m_growTime + 1.0f;
        for (PointNeighbour* node = extras[point - points].m_neighbours; node; node = node->m_next) {
            if (!Check(node->m_point != nullptr, kObjectLoaderFertilizerSource, "adj->m_pAdjacency", "Invalid adjacency")) continue;
            LoadPoint* neighbour = node->m_point;
            // Only a strictly smaller count replaces an old one and requeues the point, so the
            // walk ends even on cycles.
            if (neighbour->m_growTime < 0.0f || neighbour->m_growTime > next) {
                neighbour->m_growTime = next;
                m_maxGrowTime = std::fmax(m_maxGrowTime, next);
                queue.push_back(neighbour);
            }
        }
    }
    queue.clear();
}

} // namespace Tessarine::TessarineResource
