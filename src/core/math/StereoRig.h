#pragma once
// Relates a stereoscopic viewing set-up (screen, viewing distance, eye
// separation) to a parallel camera pair (interaxial, convergence, parallax at
// infinity) and to a depth budget (nearest and farthest distances and their
// screen parallax in percent of the screen width). Distances in metres; 1e7
// stands for infinity and for results without a finite value.

namespace Tessarine::Core {

class StereoRig {
public:
    static constexpr float Infinity = 1e7f;

    StereoRig();

    // Reads the angle (radians) and the diagonal in inches; the other
    // arguments are not used.
    void SetScreen(float unused0, float angle, float unused2, float unused3, float diagonalInches);

    // Screen parallax in percent of a point at the distance.
    float ParallaxForDistance(float distance) const;
    // The distance whose parallax is the given percent.
    float DistanceForParallax(float percent) const;

    void UpdateParallaxFromDistances();
    void UpdateDistancesFromParallax();
    // Interaxial, infinity parallax and convergence from the depth budget.
    void UpdateRigFromParallax();
    // Near and far distances from the interaxial and the budget, keeping far - near.
    void UpdateDistancesFromRig();
    void UpdateConvergence();
    void UpdateInfinityParallax();
    // Fits the budget into [low, high] percent: mode 0 anchors the far end,
    // 1 the near end, 2 keeps the given convergence. False, with the parallax
    // recomputed from the distances, when the budget is wider than the range.
    bool FitParallaxRange(float low, float high, int mode, float convergence);

    float m_eyeSeparation;
    float m_viewingDistance;
    float m_nearParallax;
    float m_farParallax;
    float m_screenWidth;
    float m_screenHeight;
    float m_screenDiagonalInches;
    float m_interaxial;
    float m_infinityParallax;
    float m_convergence;
    float m_nearDistance;
    float m_farDistance;

private:
    // Metres of parallax the budget spans.
    float BudgetRange() const;
};

} // namespace Tessarine::Core
