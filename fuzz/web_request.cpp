// Fuzz target: bytes as the second web server receives them: the request
// length, the request line and headers parsed in place, the URI normalised,
// the headers looked up, and a digest Authorization header read as the
// server reads it.

#include "core/web/MongooseInternal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::Core;
    constexpr size_t kRequestBufferSize = 81920;
    std::vector<char> buffer(data, data + std::min(size, kRequestBufferSize));
    const int length = mg_get_request_length(buffer.data(), int(buffer.size()));
    if (length <= 0) return 0;
    RequestInfo info;
    if (mg_parse_request(buffer.data(), length, info) != 0) return 0;
    mg_normalize_uri(info);
    volatile size_t sum = std::strlen(info.uri) + (info.queryString ? std::strlen(info.queryString) : 0);
    for (const char* name : {"Host", "Content-Length", "Range", "If-Modified-Since", "Authorization", "Expect"})
        if (const char* value = mg_find_header(&info, name)) sum = sum + std::strlen(value);
    DigestFields digest;
    if (mg_parse_digest(mg_find_header(&info, "Authorization"), digest)) sum = sum + digest.user.size() + digest.uri.size();
    return 0;
}
