// The one-pass XML reader on arbitrary bytes: the input is copied into an
// exact-size buffer with one terminating NUL, so that any read past it is
// caught.
#include "core/system/FastXml.h"

#include <cstdint>
#include <cstring>
#include <memory>

using namespace Tessarine::Core;

namespace {

class Ignore : public FastXmlInterface {
public:
    bool OnElementOpen(const char* element, int32_t argc, const char** argv, const char* data, int32_t) override
    {
        // Touch every string so that a bad pointer shows.
        size_t sum = std::strlen(element) + (data ? std::strlen(data) : 0);
        for (int32_t i = 0; i < argc; ++i) sum += std::strlen(argv[i]);
        return sum != size_t(-1);
    }
    bool OnElementClose() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = 0;
    Ignore callbacks;
    FastXml* parser = CreateFastXml();
    parser->Parse(text.get(), int32_t(size), &callbacks);
    int32_t line = 0;
    parser->GetError(&line);
    ReleaseFastXml(parser);
    return 0;
}
