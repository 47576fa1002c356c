/*
 * Keeps a result code together with an optional message that the object owns on the library's
 * heap. The constructors format their text through setMessage, and copies duplicate the message,
 * so no two results share one. A null message pointer means that there is no text, and the copy,
 * compare and read paths each allow for it.
 */
#include "sdk/fbx/components/aw/awFileResult.h"

#include "sdk/fbx/components/aw/awString.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <new>
#include <utility>

namespace Tessarine::fbx {

namespace {

awWideString* newMessage() { return new (MemAllocate(sizeof(awWideString))) awWideString(); }

// The counterpart of newMessage and copyMessage: since they build the string in MemAllocate
// storage, it needs an explicit destructor call and then MemRelease, not delete.
void deleteMessage(awWideString* message)
{
    if (message == nullptr) return;
    message->~awWideString();
    MemRelease(message);
}

awWideString* copyMessage(const awWideString* message)
{
    if (message == nullptr) return nullptr;
    return new (MemAllocate(sizeof(awWideString))) awWideString(*message);
}

} // namespace

awFileResult::awFileResult(const awFileResult& other) : fCode(other.fCode), fMessage(copyMessage(other.fMessage)) {}

awFileResult::awFileResult(int32_t code, const char* format, ...) : fCode(code)
{
    va_list args;
    va_start(args, format);
    // setMessage first releases whatever fMessage points to, so the pointer must already be null
    // when a constructor body runs.
    setMessage(format, args);
    va_end(args);
}

awFileResult::awFileResult(int32_t code, const char* format, va_list args) : fCode(code) { setMessage(format, args); }

awFileResult::awFileResult(int32_t code, const char16_t* format, ...) : fCode(code)
{
    va_list args;
    va_start(args, format);
    setMessage(format, args);
    va_end(args);
}

awFileResult::awFileResult(int32_t code, const char16_t* format, va_list args) : fCode(code)
{
    setMessage(format, args);
}

awFileResult::~awFileResult() { releaseMessage(); }

awFileResult& awFileResult::operator=(const awFileResult& other)
{
    if (this == &other) return *this;
    // Copied before the old message is released, so an exception while copying leaves this result
    // as it was.
    awWideString* copy = copyMessage(other.fMessage);
    releaseMessage();
    fCode = other.fCode;
    fMessage = copy;
    return *this;
}

// Exchanges ownership of the messages without allocating or copying text.
void awFileResult::swap(awFileResult& other)
{
    std::swap(fCode, other.fCode);
    std::swap(fMessage, other.fMessage);
}

// Codes without a case, among them ErrNone and ErrOther, give null, so callers must allow for
// that.
const char* awFileResult::tableMessage(int32_t code)
{
    switch (code) {
    case ErrNotImplemented:
        return "Not Implemented";
    case ErrFileExists:
        return "File Exists";
    case ErrEndOfFile:
        return "End Of File";
    case ErrIO:
        return "An I/O problem has occurred";
    case ErrNoWritePermission:
        return "No write permission";
    case ErrNoReadPermission:
        return "No read permission";
    case ErrNoOverwritePermission:
        return "No Overwrite permission";
    case ErrFileNotOpen:
        return "File is not open";
    case ErrFileOpen:
        return "File is open";
    case ErrNotDirectory:
        return "Resource is not a directory";
    case ErrNotFile:
        return "Resource is not a file";
    case ErrPathTooLong:
        return "The path is too long";
    case ErrDirectoryNotEmpty:
        return "The directory is not empty";
    case ErrSyscall:
        return "ErrSyscall";
    case ErrInvalidUrl:
        return "The URL is invalid";
    case ErrPermissionDenied:
        return "Permission Denied";
    case ErrAuthenticationFailed:
        return "Authentication Failed";
    case ErrFileDoesNotExist:
        return "File does not exist";
    case ErrNoParentOfRoot:
        return "Cannot become the parent of a root directory";
    default:
        return nullptr;
    }
}

// A code outside the table gives a result with that code and no message, because setMessage
// accepts a null format.
awFileResult awFileResult::makeResult(int32_t code)
{
    // The table texts hold no conversion, so they serve as formats as they are.
    return awFileResult(code, tableMessage(code));
}

awNarrowString awFileResult::message() const
{
    return fMessage != nullptr ? awNarrowString(fMessage->systemText()) : awNarrowString();
}

bool awFileResult::operator==(const awFileResult& other) const
{
    if (fCode != other.fCode) return false;
    // If either message is missing, the pointers are compared: two nulls are equal, one null is
    // not. Results with the same code therefore differ when only one has a text.
    if (fMessage == nullptr || other.fMessage == nullptr) return fMessage == other.fMessage;
    return *fMessage == *other.fMessage;
}

void awFileResult::setMessage(const char* format, va_list args)
{
    // The old message is freed before the new one is formatted, so args must not point into it. A
    // null or empty format then leaves no message at all.
    releaseMessage();
    if (format == nullptr || format[0] == '\0') return;
    fMessage = newMessage();
    fMessage->vformat(format, args);
}

void awFileResult::setMessage(const char16_t* format, va_list args)
{
    releaseMessage();
    if (format == nullptr || format[0] == u'\0') return;
    fMessage = newMessage();
    fMessage->vformat(format, args);
}

void awFileResult::releaseMessage()
{
    deleteMessage(fMessage);
    // Cleared so that a later release, such as the one in the destructor, does not free the same
    // block twice.
    fMessage = nullptr;
}

} // namespace Tessarine::fbx
