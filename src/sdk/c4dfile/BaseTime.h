#pragma once

#include <cstdint>

namespace Tessarine::c4dfile {

// A time as an exact fraction of seconds, always reduced; the denominator
// is at least 1 after every construction.
class BaseTime {
public:
    BaseTime() = default;
    BaseTime(double numerator, double denominator);

    // Whole milliseconds of the seconds (clamped to +-1e15), reduced.
    static BaseTime FromSeconds(double seconds);
    void SetSeconds(double seconds);

    double ToSeconds() const;
    std::int32_t ToFrame(double frameRate) const;
    double Numerator() const { return numerator; }
    double Denominator() const { return denominator; }
    void Reduce();

    // Equal fields, or equal floors of the cross products.
    bool IsEqual(const BaseTime& other) const;

    // Sets the fields as given without reducing (the bytes of a value).
    void SetRaw(double n, double d)
    {
        numerator = n;
        denominator = d;
    }

private:
    double numerator = 0.0;
    double denominator = 1.0;
};

using GeTime = BaseTime;

} // namespace Tessarine::c4dfile
