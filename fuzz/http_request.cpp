// HTTP requests as the embedded server's connections receive them: the
// first byte cuts the input into two chunks (the parser keeps its state
// between them), and the text utilities run over the parsed path.
#include "core/system/HttpRequest.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const size_t cut = length ? size_t(data[0]) % (length + 1) : 0;
    Tessarine::Core::HttpRequest request(1024);
    request.Parse(text, cut);
    request.Parse(text + cut, length - cut);
    (void)request.Describe("127.0.0.1", "80", 0, length);
    (void)Tessarine::Core::GetParameter(request.m_rawPath, "uid", "none");
    (void)Tessarine::Core::HtmlEscape(request.m_decodedPath);
    (void)Tessarine::Core::UrlEncodePath(request.m_decodedPath);
    return 0;
}
