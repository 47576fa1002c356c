#pragma once
// The engine's random numbers.
//
// The index hash is stateless: a caller-owned counter (or any index) makes
// reproducible per-node values from a seed. The linear congruential
// generator has one process-wide state and Gaussian cache, used on the main
// thread only.

#include <cstdint>

namespace Tessarine::Core {

struct Vector3;
struct Vector4;

// Maps an index to a uniformly spread 32-bit value.
uint32_t HashIndex(uint32_t n);

// HashIndex(counter) scaled into [min, max]; advances the counter by one.
float RandomRange(uint32_t& counter, float min, float max);
// The value RandomRange gives for a counter equal to index.
float RandomRangeAt(uint32_t index, float min, float max);
// Four RandomRange draws in the order x, y, z, w.
Vector4& RandomVector4(Vector4& out, uint32_t& counter, float min, float max);
// A direction from the rejection of cube samples outside the unit ball;
// advances the counter by three per attempt.
Vector3& RandomUnitVector3(Vector3& out, uint32_t& counter);
Vector4& RandomUnitVector4(Vector4& out, uint32_t& counter);
// A direction with z in [0, 1]; advances the counter by two.
Vector3& RandomHemisphereDirection(Vector3& out, uint32_t& counter);

// The shared linear congruential generator (initial state 1).
void SeedRandom(uint32_t seed);
// One draw, 0 to 32767.
int RandomInt();
// a + draw / 32767 * (b - a): both ends reachable.
float RandomFloat(float a, float b);
// a + draw mod (b - a + 1); a when that range is empty (b = a - 1).
int RandomIntRange(int a, int b);
// A normal deviate (mean 0, deviation 1); generates a pair every other call.
float RandomGaussian();

} // namespace Tessarine::Core
