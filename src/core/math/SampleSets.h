#pragma once
// Sample sets over the index hash: stratified samples of the unit square,
// their cosine-weighted hemisphere and sphere forms, and a relaxation that
// spreads points over a sphere or hemisphere.

#include <cstdint>

namespace Tessarine::Core {

struct Vector3;

// Writes x and y of each of the count records: the strata i / count, the two
// coordinates shuffled independently with draws from the counter.
void StratifiedSamples2D(uint32_t count, Vector3* out, uint32_t& counter);
// Cosine-weighted directions about +z.
void CosineHemisphereSamples(Vector3* out, uint32_t count, uint32_t& counter);
// Directions spread evenly over the sphere.
void SphereSamples(Vector3* out, uint32_t count, uint32_t& counter);
// Starts from hashed points and pushes the closest pair apart, iterations times.
void RelaxedSpherePoints(Vector3* points, uint32_t count, uint32_t iterations);
// The same on the hemisphere z >= 0.
void RelaxedHemispherePoints(Vector3* points, uint32_t count, uint32_t iterations);

} // namespace Tessarine::Core
