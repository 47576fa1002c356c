// Fuzz target: node-bin files (".tfxbin") through the streaming reader into
// a bin document, with a registered node type and importer.

#include "../tests/fxbase/TestEffect.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/NodeBinDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        Tessarine::Core::SetLogCallback(&Quiet);
        TessTest::RegisterTestClasses();
        return true;
    }();
    (void)once;
    Tessarine::FXBase::NodeBinDocument bins;
    bins.Load(reinterpret_cast<const char*>(data), size);
    return 0;
}
