#pragma once
// FbxErrorState: where an FBX operation that can fail reports why, as a code
// and a message. Most operations take an optional pointer to one.

#include "sdk/fbx/core/FbxText.h"

#include <cstdint>
#include <string>

namespace Tessarine::fbx {

class FbxErrorState {
public:
    enum Code : int32_t {
        Success = 0,
        UnknownError = 1,
        InsufficientMemory = 2,
        InvalidParameter = 3,
        IndexOutOfRange = 4,
        InvalidPassword = 5,
        UnsupportedFileVersion = 6,
        InvalidFile = 7,
        MalformedScene = 8,
    };

    // Longest message kept; longer formatted output is cut.
    static constexpr int kMaxMessageLength = 4096;

    FbxErrorState() = default;
    // The code only; the message stays empty.
    explicit FbxErrorState(int32_t code) : mCode(code) {}

    void Clear();
    // Codes 1 to 8 with their standard message; any other code clears.
    void SetCode(int32_t code);
    // The code with a printf-style message; a null or empty format behaves
    // as SetCode.
    void SetError(int32_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    int32_t GetCode() const { return mCode; }
    const char* GetMessage() const { return mMessage.c_str(); }

    // The standard message of a code, "" for 0 and unknown codes.
    static const char* StandardMessage(int32_t code);

    // A count or byte offset as the located messages print it: digits in
    // groups of three, "48,213".
    static std::string Grouped(uint64_t value);

private:
    int32_t mCode = Success;
    // On the C++ heap, not the library's: the message of a load the library's
    // heap failed stays whole (a failed allocation throws rather than leave
    // it empty).
    std::string mMessage;
};

} // namespace Tessarine::fbx
