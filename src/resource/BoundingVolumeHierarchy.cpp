/*
 * Walks the box tree from node 0 with an explicit stack and tests the triangles of the leaves it
 * reaches, keeping the nearest hit so far as the limit for later boxes and triangles. The small
 * vector helpers serve the triangle test, which solves for two edge weights and the distance.
 * Distances count in lengths of the direction vector, so they are scene distances only for a unit
 * direction. State lives on the call's own stack; on a miss the outputs are left untouched.
 */
#include "resource/BoundingVolumeHierarchy.h"

#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::TessarineResource {

namespace {
const char* const kBoundingVolumeHierarchySource = "BoundingVolumeHierarchy";

// The output must not be one of the inputs, since it is written while they are still read.
void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalise(float v[3])
{
    const float length = std::sqrt(Dot(v, v));
    if (length != 0.0f)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}
} // namespace

bool BoundingVolumeHierarchy::IntersectRay(float maxDistance, const float origin[3], const float direction[3],
                                           float* distance, float* normal, uint32_t groupMask) const
{
    float inverse[3];
    for (int k = 0; k < 3; ++k) {
        float d = direction[k];
        // Near-zero components become 0.001 with their sign, so the division stays finite: 0 gives
        // an inverse of 1000. The triangle test below still uses the direction as given.
        if (std::fabs(d) < 0.001f) d = d < 0.0f ? -0.001f : 0.001f;
        inverse[k] = 1.0f / d;
    }
    float best = maxDistance;
    bool hit = false;
    if (m_nodes.empty()) return false;

    uint32_t stack[kStackSize];
    uint32_t stackPos = 0;
    bool overflowLogged = false;
    stack[stackPos++] = 0;
    const size_t numVertices = m_positions.size() / 3;
    while (stackPos > 0) {
        const uint32_t nodeIndex = stack[--stackPos];
        if (nodeIndex >= m_nodes.size()) continue;
        const Node& node = m_nodes[nodeIndex];
        float nearest = -INFINITY, farthest = INFINITY;
        for (int k = 0; k < 3; ++k) {
            float t0 = (node.m_min[k] - origin[k]) * inverse[k];
            float t1 = (node.m_max[k] - origin[k]) * inverse[k];
            if (t0 > t1) std::swap(t0, t1);
            nearest = std::max(nearest, t0);
            farthest = std::min(farthest, t1);
        }
        // The ray is inside the box from the largest entry to the smallest exit. With entries 2
        // and 3 and exits 5 and 4 that is 3 to 4; a best hit of 2.5 then rules the box out.
        if (!(nearest <= farthest && farthest >= 0.0f && nearest < best)) continue;
        if (node.m_numTriangles == 0) {
            if (stackPos > kStackSize - 2) {
                if (!overflowLogged) TESS_LOG(2, kBoundingVolumeHierarchySource, "stackPos < (kStackSize - 2)");
                overflowLogged = true;
                continue;
            }
            stack[stackPos++] = node.m_left;
            stack[stackPos++] = node.m_right;
            continue;
        }
        for (uint32_t i = 0; i < node.m_numTriangles; ++i) {
            const uint64_t listIndex = uint64_t(node.m_firstTriangle) + i;
            // Later entries of the leaf would lie past the end too, so this ends the loop, while a
            // bad triangle only skips itself.
            if (listIndex >= m_triangleList.size()) break;
            const uint32_t triangle = m_triangleList[listIndex];
            if (triangle >= m_triangleGroups.size() || uint64_t(triangle) * 3 + 2 >= m_triangles.size()) continue;
            const uint32_t group = m_triangleGroups[triangle];
            if (group >= m_groupMasks.size() || !(m_groupMasks[group] & groupMask)) continue;
            const uint32_t* v = &m_triangles[size_t(triangle) * 3];
            if (v[0] >= numVertices || v[1] >= numVertices || v[2] >= numVertices) continue;
            const float* p0 = &m_positions[size_t(v[0]) * 3];
            const float* p1 = &m_positions[size_t(v[1]) * 3];
            const float* p2 = &m_positions[size_t(v[2]) * 3];
            float e1[3], e2[3], s[3], p[3], q[3];
            for (int k = 0; k < 3; ++k) {
                e1[k] = p1[k] - p0[k];
                e2[k] = p2[k] - p0[k];
                s[k] = origin[k] - p0[k];
            }
            Cross(direction, e2, p);
            const float det = Dot(e1, p);
            // Zero means the ray runs parallel to the triangle or the triangle has no area. The
            // sign is not tested, so both faces can be hit.
            if (det == 0.0f) continue;
            const float invDet = 1.0f / det;
            const float u = Dot(s, p) * invDet;
            if (u < 0.0f || u > 1.0f) continue;
            Cross(s, e1, q);
            const float v2 = Dot(direction, q) * invDet;
            if (v2 < 0.0f || u + v2 > 1.0f) continue;
            const float t = Dot(e2, q) * invDet;
            // Of two hits at equal distance the first one found stays.
            if (t < 0.0f || t >= best) continue;
            hit = true;
            best = t;
            if (normal) {
                // The edges are no longer needed at this point and may be overwritten. The
                // normal's side follows the vertex order, not the ray.
                Normalise(e1);
                Normalise(e2);
                Cross(e1, e2, normal);
                Normalise(normal);
            }
        }
    }
    if (hit && distance) *distance = best;
    return hit;
}

} // namespace Tessarine::TessarineResource
