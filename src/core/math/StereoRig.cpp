/*
 * Converts between screen geometry, camera pair and depth budget using similar triangles. No
 * setter refreshes dependent fields by itself: after changing an input, the caller picks the
 * Update method for the direction wanted. The methods share the member fields, and several
 * overwrite the infinity parallax and convergence, so the order of calls matters.
 */
#include "core/math/StereoRig.h"

#include <cmath>
#include <numbers>

namespace Tessarine::Core {

StereoRig::StereoRig()
{
    const double pi = std::numbers::pi;
    const double diagonal = 24.0 * 0.0254;
    m_eyeSeparation = 0.064f;
    m_screenWidth = float(diagonal * std::cos(pi / 4.0));
    m_screenHeight = float(diagonal * std::sin(pi / 4.0));
    // Needs the width computed above, as the convergence below needs this distance. The 24 inch
    // diagonal gives a width of about 0.431 m and a distance of about 0.520 m.
    m_viewingDistance = float((double(m_screenWidth) * 0.5) / std::tan(pi / 8.0));
    m_nearParallax = -0.2f;
    m_farParallax = 2.0f;
    m_screenDiagonalInches = 24.0f;
    m_interaxial = 1e-4f;
    m_infinityParallax = 1e-4f;
    m_convergence = m_infinityParallax == 0.0f
                        ? Infinity
                        : m_viewingDistance * m_interaxial / m_infinityParallax;
    m_nearDistance = 0.1f;
    m_farDistance = 10.0f;
}

void StereoRig::SetScreen(float, float angle, float, float, float diagonalInches)
{
    const float diagonal = diagonalInches / 39.37008f;
    m_screenWidth = std::cos(angle) * diagonal;
    m_screenHeight = std::sin(angle) * diagonal;
    m_screenDiagonalInches = diagonalInches;
    // Uses the new width, so it comes last. Convergence and parallaxes keep their old values until
    // updated.
    m_viewingDistance = (m_screenWidth * 0.5f) / std::tan(angle * 0.5f);
}

float StereoRig::ParallaxForDistance(float distance) const
{
    if (distance <= 0.0f) return Infinity;
    const float p = m_infinityParallax;
    // Parallax is 0 at the convergence distance, negative in front of it and approaches p far
    // behind it. At half the convergence distance it is p - 2p = -p.
    return (p - p * m_convergence / distance) / m_screenWidth * 100.0f;
}

float StereoRig::DistanceForParallax(float percent) const
{
    const float parallax = percent / 100.0f * m_screenWidth;
    const float p = m_infinityParallax;
    // Parallax at or beyond p has no finite distance; the margin also keeps the divisor below from
    // reaching 0.
    if (parallax > p - 1e-5f) return Infinity;
    return p * m_convergence / (p - parallax);
}

void StereoRig::UpdateParallaxFromDistances()
{
    m_nearParallax = ParallaxForDistance(m_nearDistance);
    m_farParallax = ParallaxForDistance(m_farDistance);
}

void StereoRig::UpdateDistancesFromParallax()
{
    m_nearDistance = DistanceForParallax(m_nearParallax);
    m_farDistance = DistanceForParallax(m_farParallax);
}

float StereoRig::BudgetRange() const
{
    return std::fabs(m_screenWidth * (m_farParallax - m_nearParallax) / 100.0f);
}

void StereoRig::UpdateRigFromParallax()
{
    const float range = BudgetRange();
    const float n = m_nearDistance, f = m_farDistance, v = m_viewingDistance;
    // Solves range = a * v * (1 / n - 1 / f) for the interaxial a, so near and far must differ.
    // With v = 1, n = 1, f = 2 and range = 0.01 it gives 0.02.
    m_interaxial = n * range / v * f / (f - n);
    const float a = m_interaxial;
    // The first two terms reduce to a * v / f, the parallax still to be gained between the far
    // distance and infinity.
    m_infinityParallax = a - a * (f - v) / f + m_screenWidth * m_farParallax / 100.0f;
    m_convergence = v * a / m_infinityParallax;
}

void StereoRig::UpdateDistancesFromRig()
{
    const float range = BudgetRange();
    const float depth = m_farDistance - m_nearDistance;
    const float v = m_viewingDistance, a = m_interaxial;
    const float f = range / v;
    const float g = range / (v * depth);
    // Solves g * n * n + f * n - a = 0 for the near distance; depth and range must be nonzero.
    // With v = 1, depth = 1, range = 0.01 and a = 0.02 the root is 0.03 and n is 1.
    const float root = std::sqrt(f * f + 4.0f * g * a);
    float n = (root - f) / (2.0f * g);
    if (n < 0.0f) n = (-f - root) / (2.0f * g);
    m_nearDistance = n;
    m_farDistance = n + depth;
    const float far = m_farDistance;
    m_infinityParallax = a - a * (far - v) / far + m_screenWidth * m_farParallax / 100.0f;
    m_convergence = a * v / m_infinityParallax;
}

void StereoRig::UpdateConvergence()
{
    m_convergence = m_infinityParallax == 0.0f
                        ? Infinity
                        : m_interaxial * m_viewingDistance / m_infinityParallax;
}

void StereoRig::UpdateInfinityParallax()
{
    m_infinityParallax = m_viewingDistance / m_convergence * m_interaxial;
}

bool StereoRig::FitParallaxRange(float low, float high, int mode, float convergence)
{
    // UpdateDistancesFromRig moves both distances as a side effect; they are restored at the end,
    // so a fit changes only parallaxes, infinity parallax and convergence.
    const float savedNear = m_nearDistance;
    const float savedFar = m_farDistance;
    UpdateParallaxFromDistances();
    const float budget = m_farParallax - m_nearParallax;
    if (budget > high - low) return false;

    // For a budget of 3 and a range of -2 to 1.5, mode 0 gives -1.5 to 1.5 and mode 1 gives -2 to
    // 1.
    if (mode == 0) {
        m_farParallax = high;
        m_nearParallax = high - budget;
        UpdateDistancesFromRig();
    } else if (mode == 1) {
        m_nearParallax = low;
        m_farParallax = low + budget;
        UpdateDistancesFromRig();
    } else if (mode == 2) {
        m_farParallax = high;
        m_convergence = std::fabs(convergence);
        m_nearParallax = 0.0f;
        m_infinityParallax = m_viewingDistance / m_convergence * m_interaxial;
        UpdateParallaxFromDistances();
        if (low > m_nearParallax) {
            // Both ends rise by the same amount, which keeps the budget's width.
            const float raise = low - m_nearParallax;
            m_nearParallax = low;
            m_farParallax += raise;
            UpdateDistancesFromRig();
        }
    }
    m_nearDistance = savedNear;
    m_farDistance = savedFar;
    return true;
}

} // namespace Tessarine::Core
