#include "sdk/fbx/core/FbxErrorState.h"

#include <cstdarg>
#include <cstdio>

namespace Tessarine::fbx {

const char* FbxErrorState::StandardMessage(int32_t code)
{
    static const char* const kMessages[] = {
            "",
            "Unknown error",
            "Insufficient memory",
            "Invalid parameter",
            "Index out of range",
            "Invalid password",
            "Unsupported file version",
            "Invalid file",
            "Malformed scene",
    };
    return (code >= 0 && code <= MalformedScene) ? kMessages[code] : "";
}

std::string FbxErrorState::Grouped(uint64_t value)
{
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

void FbxErrorState::Clear()
{
    mCode = Success;
    mMessage.clear();
}

void FbxErrorState::SetCode(int32_t code)
{
    Clear();
    if (code < UnknownError || code > MalformedScene) return;
    mCode = code;
    mMessage = StandardMessage(code);
}

void FbxErrorState::SetError(int32_t code, const char* format, ...)
{
    if (!format || !*format) {
        SetCode(code);
        return;
    }
    char buffer[kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0) buffer[0] = 0;
    mCode = code;
    mMessage = buffer;
}

} // namespace Tessarine::fbx
