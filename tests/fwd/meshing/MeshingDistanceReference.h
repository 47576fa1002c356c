/*
 * Evaluates a node tree at one world position by a recursive walk that carries a position and a
 * running state by reference. Each primitive turns the position into a distance and merges it into
 * the state by its CSG mode. An operator saves both, changes the position for its children,
 * evaluates them as a new level, then restores the position and merges the level's result into the
 * saved distance. Colour is not restored, so the nearest primitive's colour survives through the
 * levels.
 */
#pragma once
// A CPU evaluation of a meshing tree, written from the meaning of each node
// rather than from the generated text: primitives (seven shapes, bevel,
// shell), the ten CSG modes, groups, repeat (modes, limits, positive side),
// mirror (ten modes), spherical inversion and the cloner. Positions are row
// vectors: a point p in a node's frame is p x inverse(world).

#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingDomainNodes.h"
#include "fwd/meshingbase/MeshingDummyNode.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "core/math/Matrix44.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TessTest {

using MeshingVec3 = std::array<float, 3>;

// The running result of one walk. An empty tree leaves the large distance and white in place.
struct MeshingCpuState {
    float sdf = 1000000.0f;
    std::array<float, 4> colour = {1, 1, 1, 1};
    // The smallest primitive distance that has set the colour so far. It is kept apart from sdf
    // because CSG modes can raise sdf or replace it.
    float closest = 10000.0f;
};

class MeshingDistanceReference {
public:
    explicit MeshingDistanceReference(float time) : m_time(time) {}

    // The distance and colour at a world position for the root's children.
    float Evaluate(Tessarine::Scenegraph::BaseNode* root, const MeshingVec3& position,
                   std::array<float, 4>& colour) const
    {
        // The root itself is not evaluated: its matrix and CSG mode play no part here. The
        // position is copied because operators rewrite it in place during the walk.
        MeshingCpuState state;
        MeshingVec3 pos = position;
        EvaluateChildren(root, pos, state, true);
        colour = state.colour;
        return state.sdf;
    }

private:
    // Row-vector product with an implied fourth coordinate of 1, so row 3 of the matrix is the
    // translation. The fourth column is ignored, so the matrix must be affine.
    static MeshingVec3 Mul(const MeshingVec3& p, const Tessarine::Core::Matrix44& m)
    {
        MeshingVec3 r;
        for (int c = 0; c < 3; ++c) r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
        return r;
    }
    static Tessarine::Core::Matrix44 Inv(const Tessarine::Core::Matrix44& m)
    {
        return Tessarine::Core::MatrixInverse(nullptr, m);
    }
    static float Length(float x, float y) { return std::sqrt(x * x + y * y); }
    static float Length(const MeshingVec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
    // The argument order matters for NaN: std::max(0, NaN) returns its first argument, so NaN
    // becomes 0. The smooth modes rely on this when their blend width is 0.
    static float Saturate(float v) { return std::min(1.0f, std::max(0.0f, v)); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    // Floored remainder, which for a positive b lies in [0, b) even for negative a: Mod(-0.5, 2)
    // is 1.5, where std::fmod would give -0.5. Repeat needs this to fold cells on both sides of
    // zero alike.
    static float Mod(float a, float b) { return a - b * std::floor(a / b); }
    static void Normalise(float x, float y, float* out)
    {
        const float l = Length(x, y);
        out[0] = l > 0 ? x / l : x;
        out[1] = l > 0 ? y / l : y;
    }

    bool InRange(const Tessarine::Scenegraph::BaseNode* node) const { return node->IsInRangeAt(m_time); }

    // Merges d into the state by mode (the first node of a level replaces).
    static void Combine(MeshingCpuState& s, float d, int32_t mode, float w, bool first)
    {
        // When a level starts, s.sdf still holds the outer level's value, so the first node must
        // overwrite it whatever its own mode is. A subtracting node that comes first therefore
        // acts as a solid.
        if (first) mode = 0;
        switch (mode) {
        case 0:
            s.sdf = d;
            break;
        case 1:
            s.sdf = std::min(s.sdf, d);
            break;
        case 2:
            s.sdf = std::max(s.sdf, d);
            break;
        case 3:
            s.sdf = std::max(s.sdf, -d);
            break;
        case 4:
            s.sdf = Lerp(s.sdf, d, w);
            break;
        case 5: {
            // The first candidate must be taken before s.sdf is changed on the next line. With sdf
            // 1, d 0.5 and w 0.5 it is 1.1125; the sum below adds nothing, the blend gives 0.75,
            // and 0.75 wins.
            const float olds = s.sdf + w * 0.15f * std::max(-(d - 2.0f), 0.0f);
            s.sdf += std::min(d - w * 0.7f, 0.0f);
            s.sdf = std::min(olds, Lerp(s.sdf, d, w));
            break;
        }
        case 7: {
            // Smooth minimum over a band of width b. With w 1 and both distances 0.1, h is 0.5 and
            // the result is 0.1 - 0.2 * 0.25 = 0.05. Once the distances differ by b or more, h is
            // 0 or 1 and the plain minimum remains, as it does for w 0.
            const float b = w * 0.2f, h = Saturate(0.5f + 0.5f * (d - s.sdf) / b);
            s.sdf = Lerp(d, s.sdf, h) - b * h * (1.0f - h);
            break;
        }
        case 8: {
            // The smooth form of mode 3, using max(s, -d) = -min(-s, d). With w 1, sdf 0.1 and d
            // -0.1 the result is 0.15, against 0.1 for the hard subtraction.
            const float b = w * 0.2f, h = Saturate(0.5f + 0.5f * (d + s.sdf) / b);
            s.sdf = -(Lerp(d, -s.sdf, h) - b * h * (1.0f - h));
            break;
        }
        case 9:
            // Shifts the distance by at most w either way. std::clamp needs its bounds in order,
            // so w must not be negative.
            s.sdf = s.sdf + std::clamp(d, -w, w);
            break;
        default:
            break; // custom code left to the tests that use it; other codes ignore d
        }
    }

    void EvaluateChildren(Tessarine::Scenegraph::BaseNode* node, MeshingVec3& pos, MeshingCpuState& s, bool first) const
    {
        for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
            Tessarine::Scenegraph::BaseNode* child = node->GetChild(i);
            // A skipped child leaves first set, so the next enabled sibling still starts the
            // level.
            if (!child || !child->m_enabled) continue;
            if (EvaluateNode(child, pos, s, first)) first = false;
        }
    }

    // False for a node of no modelled kind.
    bool EvaluateNode(Tessarine::Scenegraph::BaseNode* node, MeshingVec3& pos, MeshingCpuState& s, bool first) const
    {
        using namespace Tessarine::Fwd;
        if (node->IsKindOf(MeshingDummyNode::kTypeId)) {
            auto* dummy = static_cast<MeshingDummyNode*>(node);
            SubTree(node, pos, s, first, dummy->m_csgMode, dummy->m_csgBlendWeight.GetValue(),
                    Inv(node->m_worldMatrix));
            return true;
        }
        if (!node->IsKindOf(MeshingBaseNode::kTypeId)) return false;
        auto* meshing = static_cast<MeshingBaseNode*>(node);
        const float w = meshing->m_csgBlendWeight.GetValue();
        if (node->IsKindOf(MeshingPrimitiveNode::kTypeId)) {
            Primitive(static_cast<MeshingPrimitiveNode*>(node), pos, s, first);
            return true;
        }
        if (node->IsKindOf(MeshingRepeatNode::kTypeId)) {
            auto* repeat = static_cast<MeshingRepeatNode*>(node);
            const MeshingCpuState saved = s;
            const MeshingVec3 oldPos = pos;
            pos = Mul(pos, Inv(node->m_worldMatrix));
            // The folded point stays in the node's own frame for the children, while mirror and
            // inversion take it back through the world matrix.
            Repeat(*repeat, pos);
            EvaluateChildren(node, pos, s, true);
            Close(s, saved, pos, oldPos, s.sdf, meshing->m_csgMode, w, first);
            return true;
        }
        if (node->IsKindOf(MeshingMirrorNode::kTypeId)) {
            auto* mirror = static_cast<MeshingMirrorNode*>(node);
            const MeshingCpuState saved = s;
            const MeshingVec3 oldPos = pos;
            pos = Mul(pos, Inv(node->m_worldMatrix));
            Mirror(*mirror, pos);
            pos = Mul(pos, node->m_worldMatrix);
            EvaluateChildren(node, pos, s, true);
            Close(s, saved, pos, oldPos, s.sdf, meshing->m_csgMode, w, first);
            return true;
        }
        if (node->IsKindOf(MeshingSphericalInversionNode::kTypeId)) {
            const MeshingCpuState saved = s;
            const MeshingVec3 oldPos = pos;
            pos = Mul(pos, Inv(node->m_worldMatrix));
            // Maps a point at distance r from the node's origin to distance 10 / r: at r 2 the
            // scale is 2.5 and the point lands at 5.
            const float scale = 10.0f / (pos[0] * pos[0] + pos[1] * pos[1] + pos[2] * pos[2]);
            for (float& c : pos) c *= scale;
            pos = Mul(pos, node->m_worldMatrix);
            EvaluateChildren(node, pos, s, true);
            // Inversion stretches lengths near the point by scale, so the children's distance is
            // divided by it to return to outer lengths, then shortened by 0.75. With scale 2.5 a
            // child distance of 1 becomes 0.3.
            Close(s, saved, pos, oldPos, s.sdf / scale * 0.75f, meshing->m_csgMode, w, first);
            return true;
        }
        if (node->IsKindOf(MeshingClonerNode::kTypeId)) {
            auto* cloner = static_cast<MeshingClonerNode*>(node);
            const int32_t count = cloner->CloneCount();
            // m_alwaysEnabled bypasses both the count and the time range, so such a cloner
            // evaluates its children once even when the count is below 1.
            if (!meshing->m_alwaysEnabled && !(count >= 1 && InRange(node))) return true;
            const MeshingCpuState saved = s;
            const MeshingVec3 oldPos = pos;
            const Tessarine::Core::Matrix44 step = Inv(cloner->m_localMatrix);
            EvaluateChildren(node, pos, s, true);
            pos = Mul(pos, step);
            // Copy i sees the position moved by the inverse local matrix i times, so copy 0 is
            // unmoved. Later copies pass first as false, otherwise each would replace the copies
            // before it.
            for (int32_t i = 1; i < count; ++i) {
                EvaluateChildren(node, pos, s, false);
                pos = Mul(pos, step);
            }
            Close(s, saved, pos, oldPos, s.sdf, meshing->m_csgMode, w, first);
            return true;
        }
        return false;
    }

    // The end of an operator: the children's result d enters the level above.
    static void Close(MeshingCpuState& s, const MeshingCpuState& saved, MeshingVec3& pos, const MeshingVec3& oldPos,
                      float d, int32_t mode, float w, bool first)
    {
        // Only the distance goes back to the outer value; colour and closest keep what the
        // children found. The callers can pass s.sdf as d because it is copied before this line
        // overwrites it.
        s.sdf = saved.sdf;
        pos = oldPos;
        Combine(s, d, mode, w, first);
    }

    void SubTree(Tessarine::Scenegraph::BaseNode* node, MeshingVec3& pos, MeshingCpuState& s, bool first, int32_t mode,
                 float w, const Tessarine::Core::Matrix44& toLocal) const
    {
        const MeshingCpuState saved = s;
        const MeshingVec3 oldPos = pos;
        pos = Mul(pos, toLocal);
        EvaluateChildren(node, pos, s, true);
        Close(s, saved, pos, oldPos, s.sdf, mode, w, first);
    }

    static void Repeat(const Tessarine::Fwd::MeshingRepeatNode& repeat, MeshingVec3& pos)
    {
        // The axes folded by each mode, padded with -1.
        static const int kAxes[7][3] = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {0, 1, -1},
                                        {1, 2, -1},  {0, 2, -1},  {0, 1, 2}};
        if (repeat.m_repeatMode < 0 || repeat.m_repeatMode > 6) return;
        float spacing[3];
        repeat.ShaderSpacing(spacing);
        const float counts[3] = {std::floor(repeat.m_countX.GetValue()), std::floor(repeat.m_countY.GetValue()),
                                 std::floor(repeat.m_countZ.GetValue())};
        for (int a : kAxes[repeat.m_repeatMode]) {
            if (a < 0) continue;
            const float size = spacing[a], half = size * 0.5f, n = counts[a];
            float& p = pos[a];
            if (repeat.m_limitCount) {
                // The cell index must be taken before p is folded, as the fold discards it.
                const float cell = std::floor((p + half) / size);
                p = Mod(p + half, size) - half;
                // Past the last cell the fold is undone back to cell n, so p becomes its offset
                // from that cell's centre. With size 2, n 3 and p 9, cell is 5, the fold gives -1,
                // and adding 4 gives 3, which is 9 - 6. Cells run from -n to n, or from 0 to n
                // with m_positiveOnly.
                if (cell > n) p += size * (cell - n);
                else if (repeat.m_positiveOnly ? cell < 0 : cell < -n)
                    p += size * (repeat.m_positiveOnly ? cell : cell + n);
            } else if (repeat.m_positiveOnly) {
                // Between 0 and half the fold returns p unchanged, so it joins the unfolded
                // negative side without a jump.
                if (p > 0) p = Mod(p + half, size) - half;
            } else {
                p = Mod(p + half, size) - half;
            }
        }
    }

    static void Mirror(const Tessarine::Fwd::MeshingMirrorNode& mirror, MeshingVec3& pos)
    {
        static const int kAxes[10][3] = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {0, 1, -1}, {1, 2, -1},
                                         {0, 2, -1},  {0, 1, 2},   {0, 1, -1},  {1, 2, -1}, {0, 2, -1}};
        const int mode = mirror.m_mirrorMode;
        if (mode < 0 || mode > 9) return;
        const float offset[3] = {mirror.m_offsetX.GetValue(), mirror.m_offsetY.GetValue(), mirror.m_offsetZ.GetValue()};
        // Both sides of the plane share one point: with offset 1, both -3 and 3 become 2, so the
        // children appear around -1 and 1.
        for (int a : kAxes[mode])
            if (a >= 0) pos[a] = std::fabs(pos[a]) - offset[a];
        if (mode >= 7) {
            // Octants: the larger of the plane's two coordinates goes first.
            const int u = kAxes[mode][0], v = kAxes[mode][1];
            // The swap reflects across the diagonal, turning (1, 3) into (3, 1). It follows the
            // offsets, so it compares coordinates that are already shifted.
            if (pos[v] > pos[u]) std::swap(pos[u], pos[v]);
        }
    }

    void Primitive(Tessarine::Fwd::MeshingPrimitiveNode* node, const MeshingVec3& pos, MeshingCpuState& s,
                   bool first) const
    {
        using P = Tessarine::Fwd::MeshingPrimitiveNode;
        // Leaves distance and colour untouched when the node is out of range.
        if (!node->m_alwaysEnabled && !InRange(node)) return;
        const MeshingVec3 p = Mul(pos, Inv(node->m_worldMatrix));
        float size[4];
        node->ShaderSize(size);
        float d = 0.0f;
        switch (node->m_primitiveType) {
        case P::kBox: {
            MeshingVec3 dv, outside;
            for (int c = 0; c < 3; ++c) {
                dv[c] = std::max(p[c] - size[c], -size[c] - p[c]);
                outside[c] = std::max(dv[c], 0.0f);
            }
            d = std::max(std::max(dv[0], dv[1]), dv[2]);
            // The bevel grows the box outwards by size[3] and rounds its edges. With half sizes 1
            // and bevel 0.1, the point (1.1, 0, 0) lies on the surface, as the sharp distance 0.1
            // gives way to 0.
            if (size[3] > 1e-3f) d = std::min(d, Length(outside) - size[3]);
            break;
        }
        case P::kCylinder:
            d = std::max(Length(p[0], p[2]) - size[0], std::max(p[1] - size[1], -size[1] - p[1]));
            break;
        case P::kSphere:
            d = Length(p) - size[0];
            break;
        case P::kPlane:
            d = p[1];
            break;
        case P::kCone: {
            // Heights are taken from the apex at local y 1, where both side terms vanish; -cy - 2
            // is zero at the base, y -1.
            const float cx = Length(p[0], p[2]), cy = p[1] - 1.0f;
            d = std::max(-cy - 2.0f, std::max(-(size[0] * cx + size[1] * cy), -size[1] * cx + size[0] * cy));
            break;
        }
        case P::kPyramid: {
            const float ax = std::fabs(p[0]), ay = p[1] - 1.0f, az = std::fabs(p[2]);
            const float d0 =
                    std::max(-ay - 2.0f, std::max(-(size[0] * ax + size[1] * ay), -size[1] * ax + size[0] * ay));
            const float d1 =
                    std::max(-ay - 2.0f, std::max(-(size[2] * az + size[3] * ay), -size[3] * az + size[2] * ay));
            // Intersects two wedges, one across x with size[0] and size[1], the other across z
            // with size[2] and size[3].
            d = std::max(d0, d1);
            break;
        }
        case P::kTorus:
            // size[1] is the ring's radius and size[0] the tube's.
            d = Length(Length(p[0], p[2]) - size[1], p[1]) - size[0];
            break;
        default:
            break;
        }
        // Scaling comes before the shell step, so the shell thickness is not multiplied by the
        // node's scale.
        d *= Tessarine::Fwd::ProceduralShaderGenerator::UniformScale(node->m_worldMatrix);
        // The shell reaches the thickness to each side of the surface, so the wall is twice as
        // thick as the value.
        if (node->m_fillMode == P::kShell) d = std::fabs(d) - node->m_shellThickness.GetValue();
        // Colour goes by the primitive's own distance, whatever the CSG mode, so a subtracting
        // shape can colour too. On a tie the earlier primitive keeps its colour.
        if (node->m_affectColour && d < s.closest) {
            for (int c = 0; c < 4; ++c) s.colour[c] = node->m_materialColour[c];
            s.closest = d;
        }
        Combine(s, d, node->m_csgMode, node->m_csgBlendWeight.GetValue(), first);
    }

    float m_time;
};

} // namespace TessTest
