#pragma once
// awPath: one file-system path held as a normalised wide string and split on
// demand into root, directory, name, base name and extension.
//
// Paths follow the Windows rules of the names that come from cache files:
// the separator is the backslash unless another is chosen, a drive prefix is
// a letter and a colon, and a network path starts with two backslashes.
// Normalising replaces the other slash, collapses repeated separators, drops
// trailing separators and resolves "..". The local file system of this
// platform uses "/" as its separator (give it to the constructor).
//
// Names handed to the file system (and the narrow helpers below) are UTF-8,
// the encoding of file names on this platform.

#include "sdk/fbx/components/aw/awString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

struct awPathParts;

class awPath {
public:
    static constexpr char16_t defaultSeparator = u'\\';
    static constexpr uint32_t maxPathLength = 260;

    awPath();
    awPath(const awPath& other);
    // The text converted from UTF-8, then normalised with the separator.
    awPath(const char* text, char separator);
    awPath(const awNarrowString& text, char separator);
    explicit awPath(const awWideString& path);
    awPath(const awWideString& path, char16_t separator);
    // a and b joined (see join); the separator is the backslash.
    awPath(const awPath& a, const awPath& b);
    awPath(const awWideString& a, const awWideString& b);
    virtual ~awPath();

    awPath& operator=(const awPath& other);

    const awWideString& path() const { return fPath; }
    char16_t separator() const { return fSeparator; }

    // The parts, built on first use; references stay valid until the path changes.
    const awWideString& root() const;
    const awWideString& directory() const;
    const awWideString& name() const;
    const awWideString& baseName() const;
    const awWideString& extension() const;
    // Copies of root, directory, name, base name and extension, in that order.
    std::vector<awWideString> allParts() const;
    void buildParts() const;
    void releaseParts() const;

    void setPath(const awWideString& path);
    bool isAbsolute() const;
    // The process's current directory (any length), normalised with the
    // backslash. False, with the path unchanged, when it cannot be read.
    bool setToCurrentDirectory();
    bool makeCurrentDirectory() const;
    // Creates the directory (one level).
    bool makeDirectory() const;
    // Joins a and b (see joinPaths) into this path.
    void join(const awWideString& a, const awWideString& b);

    static awWideString normalize(const awWideString& text, char16_t separator);

private:
    char16_t fSeparator = defaultSeparator;
    awWideString fPath;
    mutable awPathParts* fParts = nullptr;
};

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9, whatever the case and extension.
bool awIsReservedDeviceName(const awPath& path);

// a and b joined with a backslash (nothing between them when a is empty or
// a drive such as "C:"), then collapsed, stripped and resolved.
void joinPaths(awWideString& out, const awWideString& a, const awWideString& b);
void joinPaths(awWideString& out, const awWideString& a, const awWideString& b, const awWideString& c);
void joinPaths(awWideString& out, const awWideString& a, const awWideString& b, const awWideString& c,
               const awWideString& d);

// Narrow helpers over UTF-8 paths (backslash separator). Each copies its
// result with the NUL into destination when it fits in capacity bytes and
// returns true; otherwise it stores an empty text (when capacity > 0) and
// returns false.
bool awPathRoot(const char* path, char* destination, size_t capacity);
bool awPathDirectory(const char* path, char* destination, size_t capacity);
bool awPathName(const char* path, char* destination, size_t capacity);
bool awPathBaseName(const char* path, char* destination, size_t capacity);
bool awPathExtension(const char* path, char* destination, size_t capacity);
bool awJoinPaths(const char* a, const char* b, char* destination, size_t capacity);
// Creates the directory the normalised path names (one level).
bool awMakeDirectory(const char* path);

} // namespace Tessarine::fbx
