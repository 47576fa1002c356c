#pragma once
// Real spherical harmonics of two and three bands, the projection of
// directional lights into nine coloured coefficients and the irradiance they
// give. Coefficients are in the order (l, m) = (0,0), (1,-1), (1,0), (1,1),
// (2,-2), (2,-1), (2,0), (2,1), (2,2).

namespace Tessarine::Core {

struct Vector3;
struct Vector4;

// The basis of the first two bands at a unit direction.
void SHEvalDirection4(float x, float y, float z, float* out);
// The basis of the first three bands at a unit direction.
void SHEvalDirection9(float x, float y, float z, float* out);
// Adds a light of the colour from the direction, weighted 16pi/17.
void SHAddLight(Vector4* coefficients, const Vector3& direction, const Vector4& colour);
// Adds a light with the given weight.
void SHAddLightWeighted(Vector4* coefficients, const Vector3& direction, const Vector4& colour,
                        float weight);
// Sum of band factor x basis x coefficient over the nine entries.
Vector3& SHEvaluateIrradiance(Vector3& out, const Vector3* coefficients, const float* basis);
// 2(2l + 1) * sqrt((2l + 1) * pi)
float SHBandNormalisation(int l);
// 0.75 up to 2, 1.0625 for 3 and 4, 0.96875 from 5.
float SHWindowStep(int n);

} // namespace Tessarine::Core
