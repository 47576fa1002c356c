#include "fwd/EditorManipulatorMeshes.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

constexpr float kTwoPi = 6.28318530718f;

struct Builder {
    ManipulatorMesh& mesh;

    uint32_t Vertex(const float p[3], int axis)
    {
        // p is given along X (length), Y and Z (across); rotate onto the axis.
        float v[3];
        v[axis] = p[0];
        v[(axis + 1) % 3] = p[1];
        v[(axis + 2) % 3] = p[2];
        mesh.m_positions.insert(mesh.m_positions.end(), {v[0], v[1], v[2]});
        return uint32_t(mesh.m_positions.size() / 3 - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.m_indices.insert(mesh.m_indices.end(), {a, b, c}); }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A box from `from` to `to` along the axis, half-width h across.
    void Box(int axis, float from, float to, float h)
    {
        uint32_t v[8];
        for (int i = 0; i < 8; ++i) {
            const float p[3] = {(i & 1) ? to : from, (i & 2) ? h : -h, (i & 4) ? h : -h};
            v[i] = Vertex(p, axis);
        }
        Quad(v[0], v[2], v[6], v[4]);
        Quad(v[1], v[5], v[7], v[3]);
        Quad(v[0], v[4], v[5], v[1]);
        Quad(v[2], v[3], v[7], v[6]);
        Quad(v[0], v[1], v[3], v[2]);
        Quad(v[4], v[6], v[7], v[5]);
    }
    // A cone from base (radius r) to tip along the axis, 12 sides.
    void Cone(int axis, float base, float tip, float r)
    {
        const float apex[3] = {tip, 0, 0}, centre[3] = {base, 0, 0};
        const uint32_t a = Vertex(apex, axis), c = Vertex(centre, axis);
        const uint32_t first = uint32_t(mesh.m_positions.size() / 3);
        for (int i = 0; i < 12; ++i) {
            const float t = float(i) / 12.0f * kTwoPi;
            const float p[3] = {base, r * std::cos(t), r * std::sin(t)};
            Vertex(p, axis);
        }
        for (uint32_t i = 0; i < 12; ++i) {
            const uint32_t j = first + i, k = first + (i + 1) % 12;
            Triangle(a, j, k);
            Triangle(c, k, j);
        }
    }
    // A flat ring about the axis between radii r0 and r1, 48 segments.
    void Ring(int axis, float r0, float r1)
    {
        const uint32_t first = uint32_t(mesh.m_positions.size() / 3);
        for (int i = 0; i < 48; ++i) {
            const float t = float(i) / 48.0f * kTwoPi;
            const float inner[3] = {0, r0 * std::cos(t), r0 * std::sin(t)};
            const float outer[3] = {0, r1 * std::cos(t), r1 * std::sin(t)};
            Vertex(inner, axis);
            Vertex(outer, axis);
        }
        for (uint32_t i = 0; i < 48; ++i) {
            const uint32_t j = (i + 1) % 48;
            Quad(first + 2 * i, first + 2 * i + 1, first + 2 * j + 1, first + 2 * j);
        }
    }
    // A flat polygon in the plane of axes a and b (corners as (along a, along b)).
    void Flat(int a, int b, const float (*corners)[2], int count)
    {
        const uint32_t first = uint32_t(mesh.m_positions.size() / 3);
        for (int i = 0; i < count; ++i) {
            float v[3] = {0, 0, 0};
            v[a] = corners[i][0];
            v[b] = corners[i][1];
            mesh.m_positions.insert(mesh.m_positions.end(), {v[0], v[1], v[2]});
        }
        for (int i = 2; i < count; ++i) Triangle(first, first + uint32_t(i) - 1, first + uint32_t(i));
    }
};

const float kAxisColours[3][4] = {{1, 0.2f, 0.2f, 1}, {0.2f, 1, 0.2f, 1}, {0.3f, 0.4f, 1, 1}};
const float kPlaneColour[4] = {1, 0.9f, 0.3f, 1};

void SetColour(ManipulatorMesh& mesh, const float* colour)
{
    for (int i = 0; i < 4; ++i) mesh.m_colour[i] = colour[i];
}

} // namespace

bool BuildManipulatorMesh(int32_t part, ManipulatorMesh& out)
{
    out = ManipulatorMesh();
    Builder b{out};
    const float square[4][2] = {{0.25f, 0.25f}, {0.45f, 0.25f}, {0.45f, 0.45f}, {0.25f, 0.45f}};
    const float corner[4][2] = {{0.3f, 0}, {0.5f, 0}, {0, 0.5f}, {0, 0.3f}};
    auto arrow = [&](int axis) { // stem and arrow head
        b.Box(axis, 0.15f, 0.8f, 0.015f);
        b.Cone(axis, 0.8f, 1.0f, 0.06f);
        SetColour(out, kAxisColours[axis]);
    };
    auto scaleStem = [&](int axis) { // stem and cube end
        b.Box(axis, 0.15f, 0.85f, 0.015f);
        b.Box(axis, 0.85f, 0.97f, 0.06f);
        SetColour(out, kAxisColours[axis]);
    };
    auto plane = [&](int axis, const float (*corners)[2]) {
        b.Flat(axis, (axis + 1) % 3, corners, 4);
        SetColour(out, kPlaneColour);
    };
    auto ring = [&](int axis) {
        b.Ring(axis, 0.92f, 1.0f);
        SetColour(out, kAxisColours[axis]);
    };
    if (part >= 3 && part <= 5)
        arrow(part - 3);
    else if (part >= 6 && part <= 8)
        plane(part - 6, square);
    else if (part >= 9 && part <= 11) // H about Y, P about X, B about Z
        ring(part == 9 ? 1 : part == 10 ? 0 : 2);
    else if (part >= 12 && part <= 14)
        scaleStem(part - 12);
    else if (part >= 15 && part <= 17) // a band across the corner
        plane(part - 15, corner);
    else if (part == 18 || part == 37) { // uniform scale
        b.Box(0, -0.08f, 0.08f, 0.08f);
        SetColour(out, kPlaneColour);
    } else if (part == 31 || part == 32) // 2D: in the XY plane
        arrow(part - 31);
    else if (part == 33)
        plane(0, square);
    else if (part == 34)
        ring(2);
    else if (part == 35 || part == 36)
        scaleStem(part - 35);
    return !out.m_indices.empty();
}

} // namespace Tessarine::Fwd
