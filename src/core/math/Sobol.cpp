/*
 * Computes a Sobol sample by XORing one generator column for each set bit of the index into the
 * scramble, then scaling by 2^-32.
 */
#include "core/math/Sobol.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Core::Sobol {

float Sample(uint64_t index, uint32_t dimension, uint32_t scramble)
{
    if (dimension >= Matrices::num_dimensions) {
        TESS_LOG(2, "Math\\Sobol", "dimension < Sobol::Matrices::num_dimensions");
        return 0.0f;
    }
    // Index 5 (binary 101) combines columns 0 and 2; index 0 leaves the scramble alone.
    const uint32_t* columns = Matrices::matrices + dimension * Matrices::size;
    uint32_t result = scramble;
    for (uint32_t b = 0; index != 0 && b < Matrices::size; ++b, index >>= 1)
        if (index & 1u) result ^= columns[b];
    return float(result) * 2.3283064365386963e-10f;
}

} // namespace Tessarine::Core::Sobol
