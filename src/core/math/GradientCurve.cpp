#include "core/math/GradientCurve.h"

#include <algorithm>

namespace Tessarine::Core {

GradientCurve::GradientCurve()
    : m_label("")
    , m_keys{}
    , m_numKeys(0)
{
}

void GradientCurve::Reset(float value)
{
    for (Key& k : m_keys) k = {1.0f, value};
    m_numKeys = 1;
}

float GradientCurve::Evaluate(float x) const
{
    // A count set past the table (the keys are loaded from documents) uses
    // the eight keys there are.
    const uint32_t n = std::min(m_numKeys, kMaxKeys);
    if (n <= 1 || x <= m_keys[0].position) return m_keys[0].value;

    uint32_t i = 0;
    double pa = m_keys[0].position;
    double va = m_keys[0].value;
    while (i < n && x >= m_keys[i].position) {
        pa = m_keys[i].position;
        va = m_keys[i].value;
        ++i;
    }
    if (i == n) return m_keys[n - 1].value;

    const double t = std::clamp((double(x) - pa) / (double(m_keys[i].position) - pa), 0.0, 1.0);
    const double s = t * t * t * (t * (6.0 * t - 15.0) + 10.0);
    return float(va + (double(m_keys[i].value) - va) * s);
}

} // namespace Tessarine::Core
