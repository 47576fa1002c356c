#pragma once
// awFileResult: what every aw file operation answers, a code and an optional
// message. Code 0 is success, -1 a failure that carries its own message; the
// other codes have fixed table messages (makeResult). File operations never
// throw: they fill and return a result.

#include <cstdarg>
#include <cstdint>

namespace Tessarine::fbx {

class awWideString;
class awNarrowString;

class awFileResult {
public:
    enum Code : int32_t {
        ErrOther = -1,
        ErrNone = 0,
        ErrNotImplemented = 1,
        ErrFileExists = 2,
        ErrEndOfFile = 3,
        ErrIO = 4,
        ErrNoWritePermission = 5,
        ErrNoReadPermission = 6,
        ErrNoOverwritePermission = 7,
        ErrFileNotOpen = 8,
        ErrFileOpen = 9,
        ErrNotDirectory = 10,
        ErrNotFile = 11,
        ErrPathTooLong = 12,
        ErrDirectoryNotEmpty = 13,
        ErrSyscall = 14,
        ErrInvalidUrl = 15,
        ErrPermissionDenied = 16,
        ErrAuthenticationFailed = 17,
        ErrFileDoesNotExist = 18,
        ErrNoParentOfRoot = 19,
    };

    awFileResult() = default;
    awFileResult(const awFileResult& other);
    // The message is the format filled with the values (none for a null or
    // empty format); a narrow format is read in the system multibyte encoding.
    awFileResult(int32_t code, const char* format, ...);
    awFileResult(int32_t code, const char* format, va_list args);
    awFileResult(int32_t code, const char16_t* format, ...);
    awFileResult(int32_t code, const char16_t* format, va_list args);
    virtual ~awFileResult();

    awFileResult& operator=(const awFileResult& other);
    void swap(awFileResult& other);

    // The result with the code's table message (none for 0, -1 and unknown codes).
    static awFileResult makeResult(int32_t code);
    // The table message of a code, or null.
    static const char* tableMessage(int32_t code);

    int32_t code() const { return fCode; }
    bool succeeded() const { return fCode == ErrNone; }
    bool failed() const { return fCode != ErrNone; }
    bool hasMessage() const { return fMessage != nullptr; }
    // The message, or null.
    const awWideString* wideMessage() const { return fMessage; }
    // The message in the system multibyte encoding; empty when there is none.
    awNarrowString message() const;

    // Equal codes and either no message on both sides or equal messages.
    bool operator==(const awFileResult& other) const;
    bool operator!=(const awFileResult& other) const { return !(*this == other); }

    int32_t fCode = ErrNone;
    awWideString* fMessage = nullptr;

private:
    void setMessage(const char* format, va_list args);
    void setMessage(const char16_t* format, va_list args);
    void releaseMessage();
};

} // namespace Tessarine::fbx
