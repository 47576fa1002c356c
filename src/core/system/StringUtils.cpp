#include "core/system/StringUtils.h"

#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace Tessarine::Core {

namespace {

const char* const kSource = "System\\StringUtils";

// Case folding of the C locale: ASCII letters only, whatever the process locale.
inline unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline unsigned char FoldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline bool IsSlash(char c) { return c == '\\' || c == '/'; }

// Folded byte at index i, 0 past the end (as a C text reads its terminator).
inline int FoldedAt(std::string_view s, size_t i) { return i < s.size() ? FoldLower(s[i]) : 0; }

int CompareFolded(std::string_view a, std::string_view b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const int ca = FoldedAt(a, i), cb = FoldedAt(b, i);
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

std::string FormatArgs(const char* format, va_list args)
{
    if (!format) {
        TESS_LOG(2, kSource, "format != 0") << "FormatString: no format";
        return {};
    }
    char local[512];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(local, sizeof(local), format, copy);
    va_end(copy);
    if (length < 0) {
        TESS_LOG(2, kSource, "false") << "FormatString: unable to format \"" << format << "\"";
        return {};
    }
    if (size_t(length) < sizeof(local)) return std::string(local, size_t(length));
    std::string result(size_t(length), '\0');
    std::vsnprintf(result.data(), result.size() + 1, format, args);
    return result;
}

// The four parts of a path, as views into it. Without takeDrive a leading
// "X:" stays part of the directory.
struct PathParts {
    std::string_view drive, directory, fileName, extension;
};

PathParts SplitParts(const char* path, bool takeDrive)
{
    PathParts parts;
    const char* rest = path;
    const char* afterDrive = path;
    if (path[0] != '\0' && path[1] == ':') {
        afterDrive = path + 2;
        if (takeDrive) {
            parts.drive = std::string_view(path, 2);
            rest = afterDrive;
        }
    }
    // The rest ends at a further ':'.
    const char* end = afterDrive;
    while (*end != '\0' && *end != ':') ++end;

    const char* extension = end;
    for (const char* p = end; p > afterDrive;) {
        --p;
        if (IsSlash(*p)) break;
        if (*p == '.') {
            extension = p;
            break;
        }
    }
    // The extension runs to the end of the path, past a stray ':'.
    parts.extension = std::string_view(extension);

    const char* name = extension;
    while (name > afterDrive && !IsSlash(name[-1])) --name;
    parts.fileName = std::string_view(name, size_t(extension - name));
    parts.directory = std::string_view(rest, size_t(name - rest));
    return parts;
}

void CopyPart(char* buffer, std::string_view part)
{
    if (!buffer) return;
    if (!part.empty()) std::memcpy(buffer, part.data(), part.size());
    buffer[part.size()] = '\0';
}

inline bool Given(const char* part) { return part && *part; }

std::string JoinPath(const char* drive, const char* directory, const char* fileName, const char* extension)
{
    std::string out;
    if (Given(drive)) {
        out += drive[0];
        out += ':';
    }
    if (Given(directory)) {
        out += directory;
        if (!IsSlash(out.back())) out += '\\';
    }
    if (Given(fileName)) out += fileName;
    if (Given(extension)) {
        if (extension[0] != '.') out += '.';
        out += extension;
    }
    return out;
}

} // namespace

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatArgs(format, args);
    va_end(args);
    return result;
}

std::string FloatToString(float value, int decimals)
{
    // A negative count leaves the precision at printf's default.
    return FormatString("%.*f", decimals, double(value));
}

float SixDecimalsValue(float value)
{
    // Fixed text of a float and the parse back are both correctly rounded,
    // as printf's and strtod's are. What printf writes of the others,
    // "inf", "-inf", "nan" and "-nan", reads back as the infinity or as the
    // plain quiet NaN of that sign.
    if (std::isnan(value))
        return std::copysign(std::numeric_limits<float>::quiet_NaN(), value);
    if (std::isinf(value))
        return value;
    // A float times a million is exact in a double (24 and 14 significant
    // bits), so rounding that product to an integer in the current mode is
    // the text's rounding at the sixth decimal, ties to even as printf's; the
    // integer over a million, correctly rounded, is the double the text
    // reads back as. A sign of zero stays, as "-0.000000" keeps it.
    return float(std::nearbyint(double(value) * 1e6) / 1e6);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    return CompareFolded(a, b, std::max(a.size(), b.size()) + 1);
}

int CompareNoCaseN(const std::string& a, const std::string& b, size_t n)
{
    return CompareFolded(a, b, n);
}

int CompareNoCaseRaw(const char* a, const char* b, size_t n)
{
    return CompareFolded(a ? a : "", b ? b : "", n);
}

int Compare(const std::string& a, const std::string& b)
{
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
}

int CompareN(const std::string& a, const std::string& b, size_t n)
{
    return std::strncmp(a.c_str(), b.c_str(), n);
}

std::string ToLower(const std::string& text)
{
    std::string out(text);
    for (char& c : out) c = char(FoldLower(static_cast<unsigned char>(c)));
    return out;
}

std::string ToUpper(const std::string& text)
{
    std::string out(text);
    for (char& c : out) c = char(FoldUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string Left(const std::string& text, size_t count)
{
    return text.substr(0, count);
}

std::string Right(const std::string& text, size_t count)
{
    return count >= text.size() ? text : text.substr(text.size() - count);
}

void SplitPathRaw(const char* path, char* drive, char* directory, char* fileName, char* extension)
{
    if (!path) {
        TESS_LOG(2, kSource, "path != 0") << "SplitPath: no path";
        path = "";
    }
    const PathParts parts = SplitParts(path, drive != nullptr);
    CopyPart(drive, parts.drive);
    CopyPart(directory, parts.directory);
    CopyPart(fileName, parts.fileName);
    CopyPart(extension, parts.extension);
}

void SplitPath(const std::string& path, std::string& drive, std::string& directory,
               std::string& fileName, std::string& extension)
{
    const PathParts parts = SplitParts(path.c_str(), true);
    drive = parts.drive;
    directory = parts.directory;
    fileName = parts.fileName;
    extension = parts.extension;
}

std::string GetDrive(const std::string& path)
{
    return std::string(SplitParts(path.c_str(), true).drive);
}

std::string GetDirectory(const std::string& path)
{
    return std::string(SplitParts(path.c_str(), true).directory);
}

std::string GetFileName(const std::string& path)
{
    const PathParts parts = SplitParts(path.c_str(), true);
    return std::string(parts.fileName) + std::string(parts.extension);
}

std::string GetExtension(const std::string& path)
{
    return std::string(SplitParts(path.c_str(), true).extension);
}

std::string GetPathWithoutDrive(const std::string& path)
{
    const PathParts parts = SplitParts(path.c_str(), true);
    std::string out = std::string(parts.directory) + std::string(parts.fileName) + std::string(parts.extension);
    size_t skip = 0;
    while (skip < out.size() && IsSlash(out[skip])) ++skip;
    return out.erase(0, skip);
}

void MakePathRaw(char* output, const char* drive, const char* directory, const char* fileName,
                 const char* extension)
{
    if (!output) {
        TESS_LOG(2, kSource, "output != 0") << "MakePath: no output buffer";
        return;
    }
    const std::string joined = JoinPath(drive, directory, fileName, extension);
    CopyPart(output, joined);
}

void MakePath(std::string& out, const std::string& drive, const std::string& directory,
              const std::string& fileName, const std::string& extension)
{
    out = JoinPath(drive.c_str(), directory.c_str(), fileName.c_str(), extension.c_str());
}

} // namespace Tessarine::Core
