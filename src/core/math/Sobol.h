#pragma once
// Sobol quasi-random sequence over 1,024 dimensions (dimension 0 is the van
// der Corput sequence), from a generated table of generator matrices.

#include <cstdint>

namespace Tessarine::Core::Sobol {

struct Matrices {
    static constexpr uint32_t num_dimensions = 1024;
    static constexpr uint32_t size = 52; // columns per dimension
    // Dimension d's columns at [d * size, (d + 1) * size).
    static const uint32_t matrices[num_dimensions * size];
};

// The sample of the index in the dimension, XORed with the scramble, in
// [0, 1]. Index bits past the table's columns are not used. A dimension
// past the table is logged and gives 0.
float Sample(uint64_t index, uint32_t dimension, uint32_t scramble = 0);

} // namespace Tessarine::Core::Sobol
