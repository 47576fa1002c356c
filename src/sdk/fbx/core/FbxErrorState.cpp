/*
 * Keeps the last error as a code and a ready message, and formats the place where a file was
 * refused. Every setter starts from Clear, so no part of an earlier error survives into the next.
 * SetRefusal also stores the pieces of its message, which lets GetMessageBeside build the text
 * again without the file name.
 */
#include "sdk/fbx/core/FbxErrorState.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace Tessarine::fbx {

const char* FbxErrorState::StandardMessage(int32_t code)
{
    // Indexed by code, so the entries must stay in the order of the Code enum, and the check below
    // must name the last one.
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
    // Works from the right, so an insertion never shifts the positions still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string FbxPlace::Where() const
{
    std::string where = record;
    if (line > 0) where += (where.empty() ? "line " : " at line ") + FbxErrorState::Grouped(line);
    if (byte >= 0) {
        const std::string at = FbxErrorState::Grouped(uint64_t(byte));
        where += line > 0 ? " (byte " + at + ")" : (where.empty() ? "byte " : " at byte ") + at;
    }
    return where;
}

std::string FbxPlace::Text() const
{
    const std::string where = Where();
    if (file.empty()) return where;
    return where.empty() ? file : file + ": " + where;
}

namespace {

std::string_view FileNamePart(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Compares the last path component without regard to case, so "a/Box.fbx" matches "C:\BOX.FBX".
// Empty names never match.
bool SameFileName(std::string_view a, std::string_view b)
{
    a = FileNamePart(a);
    b = FileNamePart(b);
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// words, " " + file, ": " + where, ": " + why: the parts that are there.
std::string RefusalText(std::string_view words, std::string_view file, const std::string& where, std::string_view why)
{
    std::string text(words);
    if (!file.empty()) text += (text.empty() ? "" : " ") + std::string(file);
    for (std::string_view part : {std::string_view(where), why}) {
        if (part.empty()) continue;
        if (!text.empty()) text += ": ";
        text += part;
    }
    return text;
}

} // namespace

void FbxErrorState::Clear()
{
    mCode = Success;
    mMessage.clear();
    mWords.clear();
    mWhy.clear();
    mPlace = FbxPlace();
}

void FbxErrorState::SetRefusal(int32_t code, std::string_view words, const FbxPlace& place, std::string_view why)
{
    Clear();
    mCode = code;
    mWords = words;
    mWhy = why;
    mPlace = place;
    mMessage = RefusalText(mWords, mPlace.file, mPlace.Where(), mWhy);
    // Only the joined message is cut; the stored pieces stay whole for GetMessageBeside.
    if (mMessage.size() > size_t(kMaxMessageLength)) mMessage.resize(size_t(kMaxMessageLength));
}

std::string FbxErrorState::GetMessageBeside(std::string_view file) const
{
    // SetCode and SetError leave the place empty, so their messages come back whole.
    if (mPlace.IsEmpty() || !SameFileName(mPlace.file, file)) return mMessage;
    std::string text = RefusalText(mWords, "", mPlace.Where(), mWhy);
    if (text.size() > size_t(kMaxMessageLength)) text.resize(size_t(kMaxMessageLength));
    return text;
}

void FbxErrorState::SetCode(int32_t code)
{
    Clear();
    // Such a code leaves the state at Success. SetError with a non-empty format differs: it stores
    // whatever code it is given.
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
    // Formatting comes before Clear, so an argument may point into this object's own message.
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A formatting failure still records the code, with an empty message.
    if (written < 0) buffer[0] = 0;
    Clear();
    mCode = code;
    mMessage = buffer;
}

} // namespace Tessarine::fbx
