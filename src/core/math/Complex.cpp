/*
 * Multiplication, subtraction and unit-circle factors for complex numbers.
 */
#include "core/math/Complex.h"

#include "core/system/LogMessage.h"

#include <cmath>

namespace Tessarine::Core {

Complex& Complex::Multiply(Complex& out, const Complex& b) const
{
    // Both parts are computed before either is stored, so out may be this or b.
    const float r = re * b.re - im * b.im;
    const float i = im * b.re + b.im * re;
    out.re = r;
    out.im = i;
    return out;
}

Complex& Complex::Subtract(Complex& out, const Complex& b) const
{
    out.re = re - b.re;
    out.im = im - b.im;
    return out;
}

void Complex::SetTwiddle(unsigned p, unsigned n)
{
    if (p > n) TESS_LOG(2, "Math\\Complex", "0<=p && p<=n");
    // p = 1 with n = 4 is a quarter turn, about (0, 1).
    const double angle = 6.283185307179586 * double(float(p)) / double(float(n));
    re = float(std::cos(angle));
    im = float(std::sin(angle));
}

} // namespace Tessarine::Core
