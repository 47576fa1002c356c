// Fuzz target: an Effect element read from a parsed XML tree (the tree
// readers of nodes, property managers, groups, properties, keyframes and
// modifiers), with a registered node type so that property paths are
// exercised.

#include "../tests/fxbase/TestEffect.h"

#include "core/system/LogMessage.h"
#include "core/system/XmlDocument.h"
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        Tessarine::Core::SetLogCallback(&Quiet);
        TessTest::RegisterTestClasses();
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Tessarine::FXBase::Document document;
    document.Initialise();
    auto* xml = new Tessarine::Core::XmlDocument();
    if (!xml->Parse(text.c_str(), 0)) {
        delete xml;
        return 0;
    }
    Tessarine::FXBase::LoadContext context(xml);
    context.SetCurrentNode(xml->GetChild(0));
    auto* effect = new TessTest::TestEffect(TessTest::kTestEffectClassId);
    if (effect->Load(&context)) effect->Activate();
    effect->Release();
    return 0;
}
