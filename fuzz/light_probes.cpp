// Fuzz target: light-probe files (".probe"), loaded over a list that holds
// a probe already and saved again when they load.

#include "MemoryInput.h"

#include "fwd/lights/GameplayLightProbes.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    Tessarine::Fwd::GameplayLightProbeList list;
    list.m_probes.resize(1);
    if (!list.LoadProbes(data, size)) {
        if (list.m_probes.size() != 1) std::abort();
        return 0;
    }
    const std::vector<uint8_t> saved = list.SaveProbes();
    // What loads saves back to the same leading bytes, reserved words zeroed.
    if (saved.size() > size || std::memcmp(saved.data() + 16, data + 16, saved.size() - 16) != 0) std::abort();
    return 0;
}
