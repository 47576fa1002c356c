// The XML tree model on arbitrary bytes (NUL-terminated copy).
#include "core/system/LogMessage.h"
#include "core/system/XmlDocument.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace Tessarine::Core;

namespace {

bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetLogCallback(&Quiet), true);
    (void)quiet;
    // The extra byte holds the terminator, so an empty input still gives a valid empty string.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = 0;
    XmlDocument document;
    // The first byte picks 0, 1 or 2 as the second argument and stays part of the text: '<' is 60,
    // giving 0.
    document.Parse(text.get(), size > 0 ? data[0] % 3 : 0);
    return 0;
}
