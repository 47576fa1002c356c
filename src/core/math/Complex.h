#pragma once
// A complex number of two floats, the element of the strided transforms.

namespace Tessarine::Core {

struct Complex {
    float re = 0.0f;
    float im = 0.0f;

    // out = this × b; returns out.
    Complex& Multiply(Complex& out, const Complex& b) const;
    // out = this − b; returns out.
    Complex& Subtract(Complex& out, const Complex& b) const;
    // The twiddle factor e^(2πi·p/n); p above n is reported and used anyway.
    void SetTwiddle(unsigned p, unsigned n);
};

} // namespace Tessarine::Core
