// The lenient JSON reader on arbitrary bytes, and every writer on what it
// read: indented text read back gives the same text.
#include "fxbase/application/jsonxx/jsonxx.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    jsonxx::Value value;
    value.parse(text);
    std::ostringstream compact;
    jsonxx::writeCompact(compact, value);

    const std::string indented = jsonxx::reformatJson(text);
    if (!indented.empty() && jsonxx::reformatJson(indented) != indented)
        std::abort();
    for (unsigned format : {jsonxx::JSONx, jsonxx::JXML, jsonxx::JXMLex, jsonxx::TaggedXML})
        jsonxx::jsonToXml(text, format);
    return 0;
}
