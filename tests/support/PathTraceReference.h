#pragma once
// A small CPU path tracer used as the reference for the GPU path tracers:
// Lambert quads, at most one point light (the engine's omni model: colour
// times the cosine times a smoothstep falloff between the inner and outer
// distances, no 1/pi) and any number of emissive quads (radiance = albedo x
// emission), seen through a pinhole camera. Each pixel's value is the
// visible surface's albedo times the light reaching it: direct light with a
// shadow ray, and up to four diffuse bounces that gather the lights at each
// vertex; a ray that leaves the scene adds the ambient colour.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TessTest {

struct PtVec {
    double x = 0, y = 0, z = 0;
};
inline PtVec operator+(PtVec a, PtVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline PtVec operator-(PtVec a, PtVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline PtVec operator*(PtVec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline PtVec operator*(PtVec a, PtVec b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double PtDot(PtVec a, PtVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline PtVec PtCross(PtVec a, PtVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline PtVec PtNormalise(PtVec a)
{
    const double l = std::sqrt(PtDot(a, a));
    return l > 0 ? a * (1.0 / l) : a;
}

// A parallelogram: corner + s * edgeU + t * edgeV for s, t in [0, 1];
// lit from both sides.
struct PtQuad {
    PtVec corner, edgeU, edgeV;
    PtVec albedo{0.8, 0.8, 0.8};
    double emission = 0.0;
};

struct PtPointLight {
    PtVec position;
    PtVec colour;
    double inner = 1e9, outer = 1e9; // no falloff when outer <= inner
    bool enabled = false;
};

struct PtCamera {
    PtVec eye, forward{0, 0, 1}, up{0, 1, 0};
    double verticalFov = 0.8; // radians
};

class PathTraceReference {
    // What a ray test needs of a quad besides the ray.
    struct PtQuadFrame {
        PtVec corner, edgeU, edgeV, n;
        double uu = 0, uv = 0, vv = 0, det = 1;
    };
    static PtQuadFrame Frame(const PtQuad& q)
    {
        PtQuadFrame f{q.corner, q.edgeU, q.edgeV, PtCross(q.edgeU, q.edgeV)};
        f.uu = PtDot(q.edgeU, q.edgeU);
        f.uv = PtDot(q.edgeU, q.edgeV);
        f.vv = PtDot(q.edgeV, q.edgeV);
        f.det = f.uu * f.vv - f.uv * f.uv;
        return f;
    }
    // The quads' frames while a picture is rendered (the quads stay as
    // they are meanwhile); empty otherwise.
    mutable std::vector<PtQuadFrame> m_frames;

public:
    std::vector<PtQuad> m_quads;
    PtPointLight m_light;
    PtVec m_ambient;
    int m_maxBounces = 4;

    // The room of the convergence tests: a closed box of six inner walls
    // (each split in two quads: 12), the floor at y = 0, 4 units a side,
    // with a red left wall and a green right one.
    static PathTraceReference Box(PtVec white = {0.5, 0.5, 0.5}, PtVec red = {0.5, 0.1, 0.1},
                                  PtVec green = {0.1, 0.5, 0.1})
    {
        PathTraceReference r;
        auto wall = [&](PtVec corner, PtVec u, PtVec v, PtVec albedo) {
            // Two halves along u.
            r.m_quads.push_back({corner, u * 0.5, v, albedo});
            r.m_quads.push_back({corner + u * 0.5, u * 0.5, v, albedo});
        };
        const double s = 4.0;
        wall({-2, 0, -2}, {s, 0, 0}, {0, 0, s}, white);  // floor
        wall({-2, s, -2}, {s, 0, 0}, {0, 0, s}, white);  // ceiling
        wall({-2, 0, 2}, {s, 0, 0}, {0, s, 0}, white);   // back
        wall({-2, 0, -2}, {s, 0, 0}, {0, s, 0}, white);  // front
        wall({-2, 0, -2}, {0, 0, s}, {0, s, 0}, red);    // left
        wall({2, 0, -2}, {0, 0, s}, {0, s, 0}, green);   // right
        return r;
    }

    // The six faces of an axis-aligned box of the size about the centre.
    void AddBox(PtVec centre, PtVec size, PtVec albedo)
    {
        const PtVec h = size * 0.5, lo = centre - h;
        const PtVec x{size.x, 0, 0}, y{0, size.y, 0}, z{0, 0, size.z};
        m_quads.push_back({lo, x, z, albedo});
        m_quads.push_back({lo + y, x, z, albedo});
        m_quads.push_back({lo, x, y, albedo});
        m_quads.push_back({lo + z, x, y, albedo});
        m_quads.push_back({lo, z, y, albedo});
        m_quads.push_back({lo + x, z, y, albedo});
    }

    // Nearest hit along the ray beyond a small offset: quad index or -1.
    int Intersect(PtVec o, PtVec d, double maxT, double& tHit) const
    {
        std::vector<PtQuadFrame> unframed;
        if (m_frames.size() != m_quads.size())
            for (const PtQuad& q : m_quads) unframed.push_back(Frame(q));
        const PtQuadFrame* frames = unframed.empty() ? m_frames.data() : unframed.data();
        const size_t count = m_quads.size();
        int best = -1;
        tHit = maxT;
        for (size_t i = 0; i < count; ++i) {
            const PtQuadFrame& f = frames[i];
            // The same sums as the dot products, written out: this is the
            // loop every reference picture spends its time in.
            const double denom = f.n.x * d.x + f.n.y * d.y + f.n.z * d.z;
            if (std::fabs(denom) < 1e-12) continue;
            const double t = (f.n.x * (f.corner.x - o.x) + f.n.y * (f.corner.y - o.y) + f.n.z * (f.corner.z - o.z)) / denom;
            if (t <= 1e-6 || t >= tHit) continue;
            const double px = o.x + d.x * t - f.corner.x, py = o.y + d.y * t - f.corner.y,
                         pz = o.z + d.z * t - f.corner.z;
            // Coordinates along the (not necessarily orthogonal) edges.
            const double pu = px * f.edgeU.x + py * f.edgeU.y + pz * f.edgeU.z;
            const double pv = px * f.edgeV.x + py * f.edgeV.y + pz * f.edgeV.z;
            const double s = (pu * f.vv - pv * f.uv) / f.det, tt = (pv * f.uu - pu * f.uv) / f.det;
            if (s < 0 || s > 1 || tt < 0 || tt > 1) continue;
            tHit = t;
            best = int(i);
        }
        return best;
    }

    bool Visible(PtVec a, PtVec b) const
    {
        const PtVec d = b - a;
        const double l = std::sqrt(PtDot(d, d));
        double t;
        return Intersect(a, d * (1.0 / l), l * 0.999, t) < 0;
    }

    // Light arriving at p (normal n) from the point light and the emissive
    // quads, one random point per quad.
    PtVec Direct(PtVec p, PtVec n, uint64_t& rng) const
    {
        PtVec sum;
        const PtVec lifted = p + n * 1e-4;
        if (m_light.enabled) {
            const PtVec d = m_light.position - p;
            const double dist = std::sqrt(PtDot(d, d));
            const double c = PtDot(n, d) / dist;
            double falloff = 1.0;
            if (m_light.outer > m_light.inner) {
                const double x = std::clamp((dist - m_light.inner) / (m_light.outer - m_light.inner), 0.0, 1.0);
                falloff = 1.0 - x * x * (3 - 2 * x);
            }
            if (c > 0 && falloff > 0 && Visible(lifted, m_light.position)) sum = sum + m_light.colour * (c * falloff);
        }
        for (const PtQuad& q : m_quads) {
            if (q.emission <= 0) continue;
            const PtVec qn = PtCross(q.edgeU, q.edgeV);
            const double area = std::sqrt(PtDot(qn, qn));
            const PtVec point = q.corner + q.edgeU * Random(rng) + q.edgeV * Random(rng);
            const PtVec d = point - p;
            const double d2 = PtDot(d, d);
            const PtVec l = d * (1.0 / std::sqrt(d2));
            const double cs = PtDot(n, l), cl = std::fabs(PtDot(qn * (1.0 / area), l));
            if (cs <= 0 || !Visible(lifted, point - l * 1e-4)) continue;
            sum = sum + q.albedo * (q.emission * cs * cl / d2 * area / 3.14159265358979);
        }
        return sum;
    }

    static double Random(uint64_t& state)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    }

    // One path from the surface point p (normal n) with the throughput.
    PtVec Path(PtVec p, PtVec n, PtVec throughput, uint64_t& rng) const
    {
        PtVec sum;
        for (int bounce = 0; bounce < m_maxBounces; ++bounce) {
            sum = sum + throughput * Direct(p, n, rng);
            // Cosine-weighted direction about n.
            const double u = Random(rng), v = Random(rng);
            const double r = std::sqrt(u), phi = 2 * 3.14159265358979 * v;
            const PtVec t = PtNormalise(PtCross(n, std::fabs(n.x) > 0.5 ? PtVec{0, 1, 0} : PtVec{1, 0, 0}));
            const PtVec b = PtCross(n, t);
            const PtVec d = PtNormalise(t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * std::sqrt(1 - u));
            double tHit;
            const int hit = Intersect(p + n * 1e-4, d, 1e30, tHit);
            if (hit < 0) {
                sum = sum + throughput * m_ambient;
                break;
            }
            const PtQuad& q = m_quads[size_t(hit)];
            PtVec hn = PtNormalise(PtCross(q.edgeU, q.edgeV));
            if (PtDot(hn, d) > 0) hn = hn * -1.0;
            p = p + n * 1e-4 + d * tHit;
            n = hn;
            throughput = throughput * q.albedo;
        }
        return sum;
    }

    // The camera's image, width x height RGB (row 0 at the top), each pixel
    // the mean of `samples` paths through its centre.
    std::vector<double> Render(const PtCamera& camera, int width, int height, int samples, uint64_t seed) const
    {
        std::vector<double> rgb(size_t(width) * height * 3, 0.0);
        m_frames.clear();
        for (const PtQuad& q : m_quads) m_frames.push_back(Frame(q));
        const PtVec f = PtNormalise(camera.forward);
        const PtVec right = PtNormalise(PtCross(camera.up, f));
        const PtVec up = PtCross(f, right);
        const double tanHalf = std::tan(camera.verticalFov * 0.5), aspect = double(width) / height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint64_t rng = seed ^ (uint64_t(y * width + x + 1) * 0x9E3779B97F4A7C15ull);
                const double sx = ((x + 0.5) / width * 2 - 1) * tanHalf * aspect;
                const double sy = (1 - (y + 0.5) / height * 2) * tanHalf;
                const PtVec d = PtNormalise(f + right * sx + up * sy);
                double t;
                const int hit = Intersect(camera.eye, d, 1e30, t);
                if (hit < 0) continue;
                const PtQuad& q = m_quads[size_t(hit)];
                PtVec n = PtNormalise(PtCross(q.edgeU, q.edgeV));
                if (PtDot(n, d) > 0) n = n * -1.0;
                const PtVec p = camera.eye + d * t;
                PtVec sum;
                for (int s = 0; s < samples; ++s) sum = sum + Path(p, n, q.albedo, rng);
                double* out = &rgb[(size_t(y) * width + x) * 3];
                out[0] = sum.x / samples;
                out[1] = sum.y / samples;
                out[2] = sum.z / samples;
            }
        m_frames.clear();
        return rgb;
    }

    // Root-mean-square difference of two images relative to the mean of
    // the reference.
    static double RelativeRmse(const std::vector<double>& image, const std::vector<double>& reference)
    {
        double sum = 0, mean = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const double d = image[i] - reference[i];
            sum += d * d;
            mean += reference[i];
        }
        mean /= double(reference.size());
        return mean > 0 ? std::sqrt(sum / double(reference.size())) / mean : 0.0;
    }
};

} // namespace TessTest
