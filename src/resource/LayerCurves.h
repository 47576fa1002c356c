#pragma once
// Curves of a layer: Catmull-Rom curves through control points, each with a
// table that maps arc-length fractions to curve parameters and a frame of up
// vectors, sampled at a fixed resolution so that a lookup is one index.

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::TessarineResource {

struct CurveRecord {
    static constexpr uint32_t kSamples = 4096;

    std::unique_ptr<float[]> m_controlPoints; // triples
    std::unique_ptr<float[]> m_parameters;    // kSamples: parameter at arc-length fraction j / kSamples
    std::unique_ptr<float[]> m_upVectors;     // kSamples triples
    uint32_t m_numControlPoints = 0;
};

struct CurveList {
    std::vector<CurveRecord> m_curves;
    uint32_t m_numControlPoints = 0;
    std::vector<float> m_controlPoints; // of all curves, curve after curve

    uint32_t GetNumCurves() const { return uint32_t(m_curves.size()); }
};

namespace ObjectLoadHelpers {
// t in 0..1 runs from control point 1 to the point before the last; the
// control points are transformed as points (row vectors).
void EvaluateCurvePosition(const CurveRecord& curve, float t, const Core::Matrix44& transform, float out[3]);
// The unit direction at t (a zero vector stays zero).
void EvaluateCurveTangent(const CurveRecord& curve, float t, const Core::Matrix44& transform, float out[3]);
} // namespace ObjectLoadHelpers

} // namespace Tessarine::TessarineResource
