// Fuzz target: the streaming document loader over arbitrary text, in every
// mode, with a registered node type so property paths are exercised.

#include "../tests/fxbase/TestEffect.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/LoadContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}
bool NoReferences(const std::string&, std::string&)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        Tessarine::Core::SetLogCallback(&Quiet);
        TessTest::RegisterTestClasses();
        Tessarine::FXBase::Document::SetReferenceReader(&NoReferences);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    const int mode = data[0] % 4;
    Tessarine::FXBase::Document document;
    document.Initialise();
    Tessarine::FXBase::LoadContext context(nullptr);
    Tessarine::FXBase::ParseDocumentXml(&context, &document, reinterpret_cast<const char*>(data + 1), size - 1, mode);
    return 0;
}
