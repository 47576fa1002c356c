/*
 * Reads line-oriented text for the motion parsers, writes their output, and supplies the
 * printf-style formatting used for output and messages. Open or OpenMemory loads a first line
 * through NextLine, which fills mBuffer by way of ReadPhysicalLine and leaves mCursor at the first
 * significant character. The token readers then consume that one line by moving mCursor, and fail
 * at its end until NextLine is called again. In writing mode PrintIndented formats into a string
 * and WriteBytes sends it to a temporary file, which replaces the target only when Close succeeds.
 * mWriting keeps the two modes apart.
 */
#include "sdk/fbx/motion/FbxMotionTextFile.h"

#include "sdk/fbx/collada/ColladaText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::fbx {

namespace {

// The first read takes up to 10239 characters and a terminator. Each growth adds 10239 bytes and
// the next read starts on the old terminator, so it again has 10240 bytes to fill: 10240 grows to
// 20479, read from offset 10239.
constexpr size_t kInitialCapacity = 10240;
constexpr size_t kGrowth = 10239;
constexpr size_t kMaxMessage = 1023;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A null set has no members and the terminator is never one, so loops that step over set
// characters stop at the end of the line.
bool InSet(const char* set, char c)
{
    if (!set || c == '\0') return false;
    for (const char* p = set; *p; ++p) {
        if (LowerAscii(*p) == c) return true;
    }
    return false;
}

// The text begins with the word, compared without regard to case.
bool StartsNoCase(const char* text, const char* word)
{
    for (; *word; ++text, ++word) {
        if (LowerAscii(*text) != LowerAscii(*word)) return false;
    }
    return true;
}

// The whole text must match up to its terminator: "inf" equals the word "inf", "inf 3" does not. A
// text shorter than the word differs at its NUL, so nothing behind it is read.
bool EqualsWord(const char* text, const char* word, bool caseSensitive)
{
    if (caseSensitive) return std::strcmp(text, word) == 0;
    for (; *word; ++text, ++word) {
        if (LowerAscii(*text) != LowerAscii(*word)) return false;
    }
    return *text == '\0';
}

// ---- Locale-free formatting ----

struct FieldFormat {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = -1;
    // -1 means not given, which differs from 0: %.0s prints nothing, %s the whole text.
    int precision = -1;
};

// The width is a minimum, longer text goes out whole. Left alignment is tested first and so
// overrides the zero flag. For "-5" with width 6 and the zero flag, fill is 4 and the result is
// "-00005".
void Pad(std::string& out, const char* text, size_t length, const FieldFormat& field, bool numeric)
{
    const size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
    if (length >= width) {
        out.append(text, length);
        return;
    }
    const size_t fill = width - length;
    if (field.left) {
        out.append(text, length);
        out.append(fill, ' ');
    } else if (field.zero && numeric) {
        // Zeros go after the sign.
        size_t signLength = (length > 0 && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
        out.append(text, signLength);
        out.append(fill, '0');
        out.append(text + signLength, length - signLength);
    } else {
        out.append(fill, ' ');
        out.append(text, length);
    }
}

// Unsigned values arrive as the same bits in a long long and are cast back before printing, so
// their full range survives the shared parameter.
void FormatInteger(std::string& out, long long value, bool isUnsigned, const FieldFormat& field)
{
    char buffer[48];
    char* p = buffer;
    if (!isUnsigned && value < 0) {
        *p++ = '-';
    } else if (field.plus) {
        *p++ = '+';
    } else if (field.space) {
        *p++ = ' ';
    }
    std::to_chars_result result;
    if (isUnsigned) {
        result = std::to_chars(p, buffer + sizeof(buffer), static_cast<unsigned long long>(value));
    } else {
        // Subtracting in unsigned arithmetic avoids signed overflow for the smallest value:
        // LLONG_MIN gives 9223372036854775808, which no long long can hold.
        const unsigned long long magnitude =
                value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        result = std::to_chars(p, buffer + sizeof(buffer), magnitude);
    }
    Pad(out, buffer, static_cast<size_t>(result.ptr - buffer), field, true);
}

void FormatReal(std::string& out, double value, char conversion, const FieldFormat& field)
{
    char buffer[400];
    char* p = buffer;
    // signbit, unlike a comparison with zero, also sees negative zero, so -0.0 with %f prints as
    // "-0.000000".
    const bool negative = std::signbit(value);
    if (negative) {
        *p++ = '-';
        value = std::fabs(value);
    } else if (field.plus) {
        *p++ = '+';
    } else if (field.space) {
        *p++ = ' ';
    }
    const bool upper = conversion == 'G' || conversion == 'F' || conversion == 'E';
    if (std::isnan(value) || std::isinf(value)) {
        const char* word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        std::memcpy(p, word, 3);
        p += 3;
        FieldFormat plain = field;
        // Infinities and NaN are padded with blanks even under the zero flag: width 6 gives "
        // inf".
        plain.zero = false;
        Pad(out, buffer, static_cast<size_t>(p - buffer), plain, false);
        return;
    }
    // A negative precision, not given or passed through an asterisk, means six digits.
    const int precision = field.precision < 0 ? 6 : field.precision;
    std::chars_format format = std::chars_format::general;
    const char lower = LowerAscii(conversion);
    if (lower == 'f') format = std::chars_format::fixed;
    if (lower == 'e') format = std::chars_format::scientific;
    std::to_chars_result result = std::to_chars(p, buffer + sizeof(buffer) - 2, value, format, precision);
    // 1e308 with %.100f needs 309 digits, the point and 100 decimals, 410 characters in all, more
    // than the 398 offered. The general form is bounded by the precision plus a few characters, so
    // it fits.
    if (result.ec != std::errc()) {
        // A fixed form too long for the buffer: the general form instead.
        result = std::to_chars(p, buffer + sizeof(buffer) - 2, value, std::chars_format::general, precision);
    }
    char* end = result.ptr;
    if (upper) {
        for (char* q = p; q < end; ++q) {
            if (*q == 'e') *q = 'E';
        }
    }
    Pad(out, buffer, static_cast<size_t>(end - buffer), field, true);
}

} // namespace

// Appends to out without clearing it, which lets callers put an indent or a message prefix there
// first. Arguments are taken in format order, and each va_arg type must match what was passed.
// After the call the caller may do nothing with args but va_end.
void FbxMotionFormatV(std::string& out, const char* format, va_list args)
{
    if (!format) return;
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            // Plain text is appended as one run. f stops on the run's last character because the
            // loop header steps once more: in "ab%d" it rests on b, two characters are appended,
            // and the next round starts at the percent sign.
            const char* run = f;
            while (f[1] && f[1] != '%') ++f;
            out.append(run, static_cast<size_t>(f - run + 1));
            continue;
        }
        ++f;
        if (*f == '%') {
            out += '%';
            continue;
        }
        FieldFormat field;
        for (;; ++f) {
            if (*f == '-') field.left = true;
            else if (*f == '+') field.plus = true;
            else if (*f == ' ') field.space = true;
            else if (*f == '#') field.alternate = true;
            else if (*f == '0') field.zero = true;
            else break;
        }
        if (*f == '*') {
            field.width = va_arg(args, int);
            // A negative width argument asks for left alignment: -8 pads on the right to eight
            // columns.
            if (field.width < 0) {
                field.left = true;
                field.width = -field.width;
            }
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') field.width = (field.width < 0 ? 0 : field.width) * 10 + (*f++ - '0');
        }
        if (*f == '.') {
            ++f;
            field.precision = 0;
            if (*f == '*') {
                field.precision = va_arg(args, int);
                ++f;
            } else {
                while (*f >= '0' && *f <= '9') field.precision = field.precision * 10 + (*f++ - '0');
            }
        }
        // The limits bound what one field can add, and the precision limit keeps the general form
        // inside FormatReal's 400-byte buffer.
        if (field.width > 4096) field.width = 4096;
        if (field.precision > 300) field.precision = 300;
        int longs = 0;
        bool sizeT = false;
        // h changes nothing here, since short and char arguments arrive promoted to int.
        while (*f == 'l' || *f == 'h' || *f == 'z' || *f == 'L') {
            if (*f == 'l') ++longs;
            if (*f == 'z') sizeT = true;
            ++f;
        }
        // A conversion added here must take exactly its own argument, or those after it are read
        // from the wrong place. Letters without a case take none.
        switch (*f) {
        case 'd':
        case 'i': {
            long long value = sizeT        ? static_cast<long long>(va_arg(args, ptrdiff_t))
                              : longs >= 2 ? va_arg(args, long long)
                              : longs == 1 ? va_arg(args, long)
                                           : va_arg(args, int);
            FormatInteger(out, value, false, field);
            break;
        }
        case 'u': {
            unsigned long long value = sizeT        ? va_arg(args, size_t)
                                       : longs >= 2 ? va_arg(args, unsigned long long)
                                       : longs == 1 ? va_arg(args, unsigned long)
                                                    : va_arg(args, unsigned int);
            FormatInteger(out, static_cast<long long>(value), true, field);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            Pad(out, &c, 1, field, false);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text) text = "(null)";
            size_t length = std::strlen(text);
            if (field.precision >= 0 && static_cast<size_t>(field.precision) < length)
                length = static_cast<size_t>(field.precision);
            Pad(out, text, length, field, false);
            break;
        }
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E':
            FormatReal(out, va_arg(args, double), *f, field);
            break;
        case '\0':
            // A lone percent sign at the end is dropped. Returning at once keeps the loop header
            // from stepping over the terminator.
            return;
        default:
            // Unknown conversions are written as they stand.
            out += '%';
            out += *f;
            break;
        }
    }
}

FbxText FbxMotionFormat(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    FbxMotionFormatV(out, format, args);
    va_end(args);
    return FbxText(out.c_str());
}

// ---- FbxMotionTextFile ----

FbxMotionTextFile::FbxMotionTextFile(const char* formatName, const char* separators, const char* commentChars,
                                     bool caseSensitiveWords, bool messagesEnabled)
    : mMessagesEnabled(messagesEnabled)
    , mCaseSensitiveWords(caseSensitiveWords)
    , mSeparators(separators ? separators : "")
    , mDelimiters(separators ? separators : "")
    , mCommentChars(commentChars ? commentChars : "")
    , mFormatName(formatName ? formatName : "")
{
    // The separator, comment and name strings are held as pointers, not copies, so they must
    // outlive the object, as literals do. From here on mBuffer is not empty and mCursor points at
    // terminated text.
    mBuffer.assign(kInitialCapacity, '\0');
    mCursor = mBuffer.data();
}

// Destroying an object that is still writing finishes the file as Close does, target replaced
// included. Call Abandon first when the output is to be dropped.
FbxMotionTextFile::~FbxMotionTextFile() { Close(); }

// Leaves mCursor on an empty string, so the token readers fail cleanly instead of seeing the
// previous line.
void FbxMotionTextFile::EmptyBuffer()
{
    if (mBuffer.empty()) mBuffer.assign(kInitialCapacity, '\0');
    mBuffer[0] = '\0';
    mCursor = mBuffer.data();
}

bool FbxMotionTextFile::Open(const char* path, const char* mode)
{
    // A file still open is ended first, and if it was being written it is moved over its own
    // target now.
    Close();
    mLine = 0;
    mAtEnd = true;
    if (!path || !*path || !mode) return false;
    const bool writing = std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
    if (!writing) {
        mFile = std::fopen(path, "rb");
        if (!mFile) return false;
        mAtEnd = false;
        // The result is not checked: an empty file still opens, with AtEnd set. Loading the line
        // also moves the handle's position, which matters to code that reads through GetHandle.
        if (std::fseek(mFile, 0, SEEK_SET) == 0) NextLine();
        return true;
    }
    // Written next to the target, renamed over it by Close.
    FbxText temporary(path);
    temporary += ".XXXXXX";
    // mkstemp overwrites the six X in place, so it needs a writable copy including the terminator.
    // Staying in the target's folder keeps the later rename within one file system.
    std::vector<char> name(temporary.GetChars(), temporary.GetChars() + temporary.GetLength() + 1);
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) return false;
    // The finished file keeps the permissions of the file it replaces (owner read-write, others read for a new
    // one); the process's umask is not touched, other threads may be creating files.
    struct stat existing {};
    // mkstemp creates the file for the owner alone, so the permissions have to be set explicitly.
    fchmod(descriptor, ::stat(path, &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    mFile = fdopen(descriptor, "wb");
    if (!mFile) {
        ::close(descriptor);
        // No stream took over the descriptor, so both it and the empty temporary file are cleaned
        // up by hand.
        std::remove(name.data());
        return false;
    }
    mWriting = true;
    // Reset only here and not in Close, so HasWriteError can still be asked after the file is
    // closed.
    mWriteError = false;
    mTargetPath = path;
    mTemporaryPath = name.data();
    return true;
}

bool FbxMotionTextFile::OpenMemory(const void* bytes, size_t size)
{
    Close();
    mLine = 0;
    mAtEnd = true;
    if (!bytes && size > 0) return false;
    if (size == 0) {
        // Nothing to read: an open file that is at its end at once.
        mFile = std::fopen("/dev/null", "rb");
        return mFile != nullptr;
    }
    // The stream reads straight from mMemory, which must not be resized until the stream is
    // closed. Close keeps that order: fclose first, then clear.
    mMemory.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
    mFile = fmemopen(mMemory.data(), size, "r");
    if (!mFile) {
        mMemory.clear();
        return false;
    }
    mAtEnd = false;
    NextLine();
    return true;
}

void FbxMotionTextFile::Abandon()
{
    if (mFile && mWriting) {
        std::fclose(mFile);
        // With the handle gone, Close below finds nothing to rename and only resets the remaining
        // state.
        mFile = nullptr;
        std::remove(mTemporaryPath.GetChars());
    }
    Close();
}

bool FbxMotionTextFile::Close()
{
    bool result = false;
    if (mFile) {
        if (mWriting) {
            // An error from any earlier write counts as well as one from this flush. fclose runs
            // in either case, and the rename comes after it so that the target receives a complete
            // file.
            const bool flushed = std::fflush(mFile) == 0 && !std::ferror(mFile) && !mWriteError;
            const bool closed = std::fclose(mFile) == 0;
            result = flushed && closed && std::rename(mTemporaryPath.GetChars(), mTargetPath.GetChars()) == 0;
            if (!result) std::remove(mTemporaryPath.GetChars());
        } else {
            result = std::fclose(mFile) == 0;
        }
    }
    mFile = nullptr;
    mWriting = false;
    mTargetPath = "";
    mTemporaryPath = "";
    mMemory.clear();
    mMemory.shrink_to_fit();
    mLine = 0;
    mAtEnd = true;
    EmptyBuffer();
    return result;
}

bool FbxMotionTextFile::Rewind()
{
    if (!mFile || mWriting) return false;
    if (std::fseek(mFile, 0, SEEK_SET) != 0) return false;
    mAtEnd = false;
    return NextLine();
}

// Reads one line into mBuffer from offset, growing the buffer as needed. Growth can move the
// storage and leave mCursor dangling, so NextLine sets the cursor again after each call.
bool FbxMotionTextFile::ReadPhysicalLine(size_t offset)
{
    if (!mFile || mWriting) return false;
    size_t capacity = mBuffer.size();
    if (!std::fgets(mBuffer.data() + offset, static_cast<int>(capacity - offset), mFile)) return false;
    for (;;) {
        const size_t length = offset + std::strlen(mBuffer.data() + offset);
        // A full buffer without a newline at its end means the line goes on. Any shorter result is
        // a whole line or the end of the file.
        if (length != capacity - 1 || mBuffer[length - 1] == '\n') return true;
        // The line did not fit: grow and read on over the terminator (up to what one read can take; the rest of
        // a longer line is the next line).
        if (capacity > static_cast<size_t>(INT_MAX) - kGrowth) return true;
        const size_t oldCapacity = capacity;
        capacity += kGrowth;
        mBuffer.resize(capacity, '\0');
        offset = oldCapacity - 1;
        if (!std::fgets(mBuffer.data() + offset, static_cast<int>(capacity - offset), mFile)) {
            // The file ended exactly where the buffer did. What was read before is still a valid
            // line, so the terminator is put back and the call succeeds.
            mBuffer[offset] = '\0';
            return true;
        }
    }
}

bool FbxMotionTextFile::NextLine()
{
    mSkippedLines = false;
    bool readOne = false;
    for (;;) {
        if (!ReadPhysicalLine(0)) {
            EmptyBuffer();
            mAtEnd = true;
            return false;
        }
        // Reaching a second read means the first line was passed over: one blank line before the
        // data is enough to set the flag.
        if (readOne) mSkippedLines = true;
        readOne = true;
        mBuffer.back() = '\0';
        ++mLine;
        mCursor = mBuffer.data();
        // The line's own newline is tested like any other character, so an empty line counts as
        // blank only while the separator set contains it.
        bool significant = false;
        for (;;) {
            const char c = *mCursor;
            if (c == '\0' || IsComment(c)) break;
            if (IsSeparator(c)) {
                ++mCursor;
                continue;
            }
            significant = true;
            break;
        }
        if (!significant) continue;
        const size_t length = std::strlen(mBuffer.data());
        // Only the newline is taken off. A carriage return stays in the text and is passed over
        // only if it is a separator.
        if (length > 0 && mBuffer[length - 1] == '\n') mBuffer[length - 1] = '\0';
        return true;
    }
}

bool FbxMotionTextFile::IsSeparator(char c) const { return InSet(mSeparators, c); }
bool FbxMotionTextFile::IsDelimiter(char c) const { return InSet(mDelimiters, c); }
bool FbxMotionTextFile::IsComment(char c) const { return InSet(mCommentChars, c); }

void FbxMotionTextFile::SkipSeparators()
{
    if (!mCursor) return;
    while (*mCursor && IsSeparator(*mCursor)) ++mCursor;
}

void FbxMotionTextFile::ResetKeywordCounts(FbxMotionKeyword* table)
{
    if (!table) return;
    for (FbxMotionKeyword* entry = table; entry->keyword && *entry->keyword; ++entry) entry->count = 0;
}

// The first prefix match wins, so table order matters: with "pos" ahead of "position", the text
// "position" would match "pos". The longer keyword has to come first.
int FbxMotionTextFile::PeekKeyword(const FbxMotionKeyword* table) const
{
    if (!table || !mCursor || !*mCursor) return -1;
    for (int i = 0; table[i].keyword && *table[i].keyword; ++i) {
        if (StartsNoCase(mCursor, table[i].keyword)) return i;
    }
    return -1;
}

int FbxMotionTextFile::MatchKeyword(FbxMotionKeyword* table)
{
    const int index = PeekKeyword(table);
    if (index < 0) return -1;
    mCursor += std::strlen(table[index].keyword);
    SkipSeparators();
    ++table[index].count;
    return index;
}

bool FbxMotionTextFile::PeekChar(char& out) const
{
    if (!mCursor || !*mCursor) return false;
    out = *mCursor;
    return true;
}

bool FbxMotionTextFile::GetChar(char& out)
{
    if (!PeekChar(out)) return false;
    ++mCursor;
    return true;
}

// With max 4, "abcdef" gives "abcd" and then "ef". If the cursor is on a delimiter the token is
// empty and the call still succeeds. A delimiter that is not also a separator stays at the cursor,
// so the caller must take it with GetChar to get further.
bool FbxMotionTextFile::ReadToken(char* buffer, int max)
{
    if (!mCursor || !*mCursor || !buffer || max < 0) return false;
    int n = 0;
    while (n < max && mCursor[n] && !IsDelimiter(mCursor[n])) {
        buffer[n] = mCursor[n];
        ++n;
    }
    buffer[n] = '\0';
    mCursor += n;
    SkipSeparators();
    return true;
}

bool FbxMotionTextFile::ReadTokenText(FbxText& out)
{
    char buffer[1024];
    if (!ReadToken(buffer, 1023)) return false;
    out = buffer;
    return true;
}

bool FbxMotionTextFile::ReadInt(int& out)
{
    if (!mCursor || !*mCursor) return false;
    const char* end = nullptr;
    int value = 0;
    if (!ParseIntText(mCursor, value, &end)) return false;
    out = value;
    mCursor = const_cast<char*>(end);
    SkipSeparators();
    return true;
}

bool FbxMotionTextFile::ReadDouble(double& out, double factor)
{
    if (!mCursor || !*mCursor) return false;
    // The infinity words count only when nothing follows them on the line, and factor is not
    // applied to them. Their case matters if mCaseSensitiveWords is set.
    if (EqualsWord(mCursor, "-inf", mCaseSensitiveWords)) {
        out = -std::numeric_limits<double>::infinity();
        mCursor += 4;
        SkipSeparators();
        return true;
    }
    if (EqualsWord(mCursor, "inf", mCaseSensitiveWords)) {
        out = std::numeric_limits<double>::infinity();
        mCursor += 3;
        SkipSeparators();
        return true;
    }
    const char* end = nullptr;
    double value = 0.0;
    if (!ParseDoubleText(mCursor, value, &end)) return false;
    out = value * factor;
    mCursor = const_cast<char*>(end);
    SkipSeparators();
    return true;
}

// Here an infinity word is matched as a prefix, so other text may follow directly: with the blank
// as separator, "-inf inf)" gives both limits and leaves ")". If the second value fails, minimum
// is already set and the cursor has moved.
bool FbxMotionTextFile::ReadRange(double& minimum, double& maximum)
{
    double* targets[2] = {&minimum, &maximum};
    for (double* target : targets) {
        if (!mCursor || !*mCursor) return false;
        if (mCursor[0] == '-' && StartsNoCase(mCursor + 1, "inf")) {
            *target = -std::numeric_limits<double>::infinity();
            mCursor += 4;
        } else if (StartsNoCase(mCursor, "inf")) {
            *target = std::numeric_limits<double>::infinity();
            mCursor += 3;
        } else {
            const char* end = nullptr;
            double value = 0.0;
            if (!ParseDoubleText(mCursor, value, &end)) return false;
            *target = value;
            mCursor = const_cast<char*>(end);
        }
        SkipSeparators();
    }
    return true;
}

bool FbxMotionTextFile::ReadVector3(double (&out)[3], double factor)
{
    if (!mCursor || !*mCursor) return false;
    const char* end = nullptr;
    double values[3];
    // The values go to a local array first, so out and the cursor are unchanged when one of the
    // three is missing.
    if (!ParseDouble3Text(mCursor, values, &end)) return false;
    for (int i = 0; i < 3; ++i) out[i] = values[i] * factor;
    mCursor = const_cast<char*>(end);
    SkipSeparators();
    return true;
}

// Only the pointer is stored, so the text must stay valid while in use. The previous set is
// returned so that a caller can restore it; delimiters are not affected.
const char* FbxMotionTextFile::SetSeparators(const char* separators)
{
    const char* previous = mSeparators;
    mSeparators = separators ? separators : "";
    return previous;
}

const char* FbxMotionTextFile::SetDelimiters(const char* delimiters)
{
    const char* previous = mDelimiters;
    mDelimiters = delimiters ? delimiters : "";
    return previous;
}

bool FbxMotionTextFile::Message(MessageCallback callback, const char* level, const char* format, va_list args)
{
    if (!mMessagesEnabled || !callback) return false;
    std::string text = FbxMotionFormat("%s read %s (line %d): ", mFormatName, level, mLine).GetChars();
    FbxMotionFormatV(text, format, args);
    // The limit covers the prefix and the caller's text together.
    if (text.size() > kMaxMessage) text.resize(kMaxMessage);
    callback(text.c_str());
    return true;
}

bool FbxMotionTextFile::Debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Message(mDebugCallback, "debug", format, args);
    va_end(args);
    return false;
}

bool FbxMotionTextFile::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Message(mWarningCallback, "warning", format, args);
    va_end(args);
    return false;
}

bool FbxMotionTextFile::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Message(mErrorCallback, "error", format, args);
    va_end(args);
    return true;
}

bool FbxMotionTextFile::PrintIndentedV(int indent, const char* format, va_list args)
{
    if (!mFile || !mWriting) return false;
    std::string text;
    if (indent > 0) text.assign(static_cast<size_t>(indent) * 2, ' ');
    FbxMotionFormatV(text, format, args);
    return WriteBytes(text.data(), text.size());
}

bool FbxMotionTextFile::PrintIndented(int indent, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = PrintIndentedV(indent, format, args);
    va_end(args);
    return ok;
}

bool FbxMotionTextFile::WriteBytes(const void* bytes, size_t size)
{
    if (!mFile || !mWriting) return false;
    // The flag is never cleared by a later success, so a caller may print many pieces and check
    // only the last answer.
    if (size > 0 && std::fwrite(bytes, 1, size, mFile) != size) mWriteError = true;
    return !mWriteError;
}

} // namespace Tessarine::fbx
