/*
 * Projects directional lights onto nine spherical harmonic coefficients and rebuilds irradiance
 * from them. Lights accumulate, so the caller must clear the coefficients before the first one;
 * the basis passed to SHEvaluateIrradiance must use the same order and signs as SHEvalDirection9.
 */
#include "core/math/SphericalHarmonics.h"

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

namespace Tessarine::Core {

namespace {

// Makes a surface facing the light receive exactly its colour: there the band factors times the
// squared basis sum to 17 / (16pi), about 0.3382.
constexpr float LightWeight = 2.956793f; // 16pi / 17

// The band factor of each of the nine entries.
const float* BandFactors()
{
    // The clamped-cosine factors pi, 2pi/3 and pi/4 of bands 0, 1 and 2, each divided by pi.
    static const float factors[9] = {1.0f,  0.6666667f, 0.6666667f, 0.6666667f, 0.25f,
                                     0.25f, 0.25f,      0.25f,      0.25f};
    return factors;
}

} // namespace

void SHEvalDirection4(float x, float y, float z, float* out)
{
    out[0] = 0.2820948f;
    out[1] = -0.48860252f * y;
    out[2] = 0.48860252f * z;
    out[3] = -0.48860252f * x;
}

void SHEvalDirection9(float x, float y, float z, float* out)
{
    SHEvalDirection4(x, y, z, out);
    out[4] = 0.54627424f * (2.0f * x * y);
    out[5] = -1.0925485f * y * z;
    out[6] = 0.9461747f * z * z - 0.31539157f;
    out[7] = -1.0925485f * x * z;
    out[8] = 0.54627424f * (x * x - y * y);
}

void SHAddLightWeighted(Vector4* coefficients, const Vector3& direction, const Vector4& colour,
                        float weight)
{
    float basis[9];
    SHEvalDirection9(direction.x, direction.y, direction.z, basis);
    for (int k = 0; k < 9; ++k) {
        Vector4& c = coefficients[k];
        c.x += colour.x * basis[k] * weight;
        c.y += colour.y * basis[k] * weight;
        c.z += colour.z * basis[k] * weight;
        c.w += colour.w * basis[k] * weight;
    }
}

void SHAddLight(Vector4* coefficients, const Vector3& direction, const Vector4& colour)
{
    SHAddLightWeighted(coefficients, direction, colour, LightWeight);
}

Vector3& SHEvaluateIrradiance(Vector3& out, const Vector3* coefficients, const float* basis)
{
    const float* factors = BandFactors();
    // Cleared before the sum, so out must not be one of the coefficients.
    out = Vector3();
    for (int k = 0; k < 9; ++k)
        out += coefficients[k] * (factors[k] * basis[k]);
    return out;
}

float SHBandNormalisation(int l)
{
    // n is the number of entries in band l; l = 0 gives 2 * sqrt(pi), about 3.545.
    const float n = float(2 * l + 1);
    return 2.0f * n * Sqrt(n * 3.1415927f);
}

float SHWindowStep(int n)
{
    if (n <= 2) return 0.75f;
    if (n <= 4) return 1.0625f;
    return 0.96875f;
}

} // namespace Tessarine::Core
