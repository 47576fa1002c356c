#include "fwd/render/EditorManipulatorMeshes.h"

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
    // Flat parts are seen from both sides: their faces are culled by
    // facing like those of the solid parts.
    void TwoSidedQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        Quad(a, b, c, d);
        Quad(a, d, c, b);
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
            TwoSidedQuad(first + 2 * i, first + 2 * i + 1, first + 2 * j + 1, first + 2 * j);
        }
    }
    // Open sides of a pyramid (or, with many corners, a cone) from the apex
    // at the origin to the corners at z = 1, seen from both sides.
    void Shell(const float (*corners)[2], int count)
    {
        const float apex[3] = {0, 0, 0};
        const uint32_t a = Vertex(apex, 0);
        const uint32_t first = uint32_t(mesh.m_positions.size() / 3);
        for (int i = 0; i < count; ++i) {
            const float p[3] = {corners[i][0], corners[i][1], 1.0f};
            Vertex(p, 0);
        }
        for (int i = 0; i < count; ++i) {
            const uint32_t j = first + uint32_t(i), k = first + uint32_t((i + 1) % count);
            Triangle(a, j, k);
            Triangle(a, k, j);
        }
    }
    // A diamond (octahedron) of radius r about the origin.
    void Diamond(float r)
    {
        const float points[6][3] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
        uint32_t v[6];
        for (int i = 0; i < 6; ++i) v[i] = Vertex(points[i], 0);
        const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                 {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
        for (const auto& f : faces) Triangle(v[f[0]], v[f[1]], v[f[2]]);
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
        for (int i = 2; i < count; ++i) {
            Triangle(first, first + uint32_t(i) - 1, first + uint32_t(i));
            Triangle(first, first + uint32_t(i), first + uint32_t(i) - 1);
        }
    }
};

const float kAxisColours[3][4] = {{1, 0.2f, 0.2f, 1}, {0.2f, 1, 0.2f, 1}, {0.3f, 0.4f, 1, 1}};
const float kPlaneColour[4] = {1, 0.9f, 0.3f, 1};
const float kObjectColour[4] = {0.75f, 0.75f, 0.8f, 1};
const float kLightColour[4] = {1, 0.85f, 0.35f, 1};
const float kHelperColour[4] = {0.6f, 0.8f, 1, 1};

void SetColour(ManipulatorMesh& mesh, const float* colour)
{
    for (int i = 0; i < 4; ++i) mesh.m_colour[i] = colour[i];
}

// The shapes that stand for scene objects: cameras, lights, their ranges
// and cones, nulls, affectors and deformers. Cameras and lights look along
// +Z.
void BuildSceneObjectMesh(int32_t part, Builder& b, ManipulatorMesh& out)
{
    const float square[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    float circle[24][2];
    for (int i = 0; i < 24; ++i) {
        const float t = float(i) / 24.0f * kTwoPi;
        circle[i][0] = std::cos(t);
        circle[i][1] = std::sin(t);
    }
    auto camera = [&] { // body and lens
        b.Box(2, -0.5f, 0.2f, 0.2f);
        b.Cone(2, 0.45f, 0.2f, 0.18f);
        SetColour(out, kObjectColour);
    };
    auto arrowZ = [&](float length) {
        b.Box(2, 0.0f, length * 0.75f, 0.03f);
        b.Cone(2, length * 0.75f, length, 0.1f);
    };
    switch (part) {
    case 19: camera(); break;
    case 20: b.Shell(square, 4), SetColour(out, kHelperColour); break; // field of view
    case 21: b.Box(2, -0.3f, 0.0f, 0.12f), b.Cone(2, 0.25f, 0.0f, 0.2f), SetColour(out, kLightColour); break;
    case 22: b.Shell(circle, 24), SetColour(out, kHelperColour); break; // the spotlight's cone
    case 23: b.Diamond(0.25f), SetColour(out, kLightColour); break;
    case 24: b.Flat(0, 1, square, 4), arrowZ(0.8f), SetColour(out, kLightColour); break;
    case 25: arrowZ(1.0f), SetColour(out, kLightColour); break;
    case 26: b.Ring(1, 0.97f, 1.0f), SetColour(out, kHelperColour); break; // range
    case 27: b.Ring(1, 1.2f, 1.24f), SetColour(out, kHelperColour); break;
    case 28: // null: three crossed bars
        for (int axis = 0; axis < 3; ++axis) b.Box(axis, -0.3f, 0.3f, 0.015f);
        SetColour(out, kObjectColour);
        break;
    case 29: b.Box(0, -0.1f, 0.1f, 0.1f), arrowZ(0.8f), SetColour(out, kHelperColour); break;
    case 30: // deformer: a cube frame
        for (int axis = 0; axis < 3; ++axis)
            for (int corner = 0; corner < 4; ++corner) {
                const float a = (corner & 1) ? 0.3f : -0.3f, c = (corner & 2) ? 0.3f : -0.3f;
                const uint32_t first = uint32_t(out.m_positions.size() / 3);
                b.Box(axis, -0.3f, 0.3f, 0.015f);
                // Move the bar to its edge of the frame.
                for (size_t v = size_t(first) * 3; v < out.m_positions.size(); v += 3) {
                    out.m_positions[v + size_t((axis + 1) % 3)] += a;
                    out.m_positions[v + size_t((axis + 2) % 3)] += c;
                }
            }
        SetColour(out, kHelperColour);
        break;
    case 45: camera(), b.Box(1, 0.2f, 0.45f, 0.08f); break; // camera 2: with a viewfinder
    case 46: camera(), b.Box(1, 0.2f, 0.45f, 0.08f), b.Box(0, 0.2f, 0.45f, 0.08f); break;
    case 47: b.Diamond(0.3f), b.Ring(1, 0.45f, 0.5f), SetColour(out, kObjectColour); break; // 360 camera
    case 48: // headset: a wide visor and two eyes
        b.Box(0, -0.4f, 0.4f, 0.15f);
        b.Cone(2, -0.15f, 0.05f, 0.1f);
        for (float x : {-0.2f, 0.2f}) {
            const uint32_t first = uint32_t(out.m_positions.size() / 3);
            b.Cone(2, 0.15f, 0.3f, 0.1f);
            for (size_t v = size_t(first) * 3; v < out.m_positions.size(); v += 3) out.m_positions[v] += x;
        }
        SetColour(out, kObjectColour);
        break;
    case 49: b.Ring(1, 0.6f, 0.66f), b.Ring(1, 0.3f, 0.36f), b.Cone(1, 0.0f, 0.5f, 0.1f), SetColour(out, kHelperColour); break;
    default: break; // 0-2, 38, 39: nothing
    }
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
    else if (part == 40 || part == 41) // a bone's move handles
        arrow(part - 39);
    else if (part >= 42 && part <= 44) // a bone's rotate rings: H, P, B
        ring(part == 42 ? 1 : part == 43 ? 0 : 2);
    else
        BuildSceneObjectMesh(part, b, out);
    return !out.m_indices.empty();
}

} // namespace Tessarine::Fwd
