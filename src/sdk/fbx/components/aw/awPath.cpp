// awPath: normalised paths and their parts.

#include "sdk/fbx/components/aw/awPath.h"

#include "sdk/fbx/components/aw/awChar.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::fbx {

// The split form of one normalised path, built on first demand and dropped when the path changes.
// With '\' as separator, "C:\a\b.txt" has the root "C:", the directory "C:\a" (root included), the
// name "b.txt", the base name "b" and the extension "txt".
struct awPathParts {
    const awWideString* fSource = nullptr;
    awWideString fRoot, fDirectory, fName, fBaseName, fExtension;
    char16_t fSeparator = awPath::defaultSeparator;
};

namespace {

constexpr char16_t kBackslash = u'\\';
constexpr char16_t kSlash = u'/';
constexpr char16_t kLocalSeparator = kSlash;

// A run of separators becomes one, except two at the very start (a network
// path).
void CollapseSeparators(awWideString& text, char16_t s)
{
    const char16_t pair[3] = {s, s, 0};
    // Starting at 1 spares a leading pair, yet cuts three leading separators to two.
    uint32_t at = text.find(pair, text.length() < 2 ? 0 : 1);
    while (at != awWideString::npos) {
        text.remove(at, 1);
        // Searches again from the same index, as the removal may leave another pair there: "a///b"
        // becomes "a//b" and then "a/b".
        at = text.find(pair, at);
    }
}

void StripTrailingSeparators(awWideString& text, char16_t s)
{
    const uint32_t n = text.length();
    // Without its separator "C:\" would become "C:", which means the current directory of that
    // drive.
    if (n == 3 && text.charAt(1) == u':' && text.charAt(2) == s) return; // a drive root
    // True when the first separator after the leading pair is also the last one, as in
    // "\\server\". The loop below stops at one character, so a lone root separator survives as
    // well.
    if (n >= 3 && text.charAt(0) == s && text.charAt(1) == s && text.rfind(s) == text.find(s, 2)) {
        return; // a bare network server with its final separator
    }
    while (text.length() > 1 && text.charAt(text.lastIndex()) == s) text.remove(text.lastIndex(), 1);
}

// Removes each "component s .. s" pair, left to right. A leading ".." stops
// the resolution (there is nothing to go up from); a leading "." becomes "..".
void ResolveParentReferences(awWideString& text, char16_t s)
{
    // The separator at the end keeps names that merely begin with two dots, such as "..a", from
    // matching.
    const char16_t pattern[5] = {s, u'.', u'.', s, 0};
    for (;;) {
        const uint32_t at = text.find(pattern, 0);
        if (at == awWideString::npos) return;
        awWideString head = text.substring(0, at);
        const awWideString rest = text.substring(at + 4);
        const uint32_t cut = head.rfind(s);
        if (cut != awWideString::npos) {
            // Drops the component before the "..": in "/a/b/../c" the head "/a/b" is cut to "/a/",
            // and the result is "/a/c". The search then starts over, since joining may form a new
            // match.
            head.remove(cut + 1);
            text.assign(head + rest);
        } else if (head == u"..") {
            return;
        } else if (head == u".") {
            awWideString parent(u"..");
            parent.append(s);
            text.assign(parent + rest);
        } else {
            // The head was a single component, which the ".." cancels: "a/../b" becomes "b".
            text.assign(rest);
        }
    }
}

void Tidy(awWideString& text, char16_t s)
{
    // Collapsing comes first because the later steps count on single separators. Unreduced,
    // "a//../b" would lose only the empty component and give "a/b"; collapsed to "a/../b" it gives
    // "b".
    CollapseSeparators(text, s);
    StripTrailingSeparators(text, s);
    ResolveParentReferences(text, s);
}

awWideString Joined(const awWideString& a, const awWideString& b)
{
    if (a.isEmpty() && b.isEmpty()) return awWideString();
    awWideString result(a);
    if (!b.isEmpty()) {
        // "C:" gets no separator, as that would turn a path relative to the drive into one from
        // its root: "C:" and "x" give "C:x".
        const bool drive = a.length() == 2 && a.charAt(1) == u':';
        if (!a.isEmpty() && !drive) result.append(kBackslash);
        result.append(b);
    }
    // Doubled separators at the seam vanish here, and a ".." at the start of b goes up into a:
    // "a\b" and "..\c" give "a\c".
    Tidy(result, kBackslash);
    return result;
}

// Expects a path already normalised with s and parts still empty; fields that do not apply are
// left so.
void SplitParts(const awWideString& p, char16_t s, awPathParts& parts)
{
    const uint32_t n = p.length();
    if (n == 0) return;
    awWideString remainder;
    bool network = false;
    if (n == 1) {
        remainder = p;
    } else if (p.charAt(1) == u':') {
        parts.fRoot = p.substring(0, 2);
        remainder = p.substring(2);
    } else if (p.charAt(0) == kBackslash && p.charAt(1) == kBackslash) {
        // The root of a network path is server plus share. In "\\srv\share\dir\f.txt" i is 5 and j
        // is 11, so the root is "\\srv\share" and the remainder "dir\f.txt". Without a separator
        // after the share the whole path is the root.
        const uint32_t i = p.find(kBackslash, 2);
        const uint32_t j =
                (i != awWideString::npos && i != p.lastIndex()) ? p.find(kBackslash, i + 1) : awWideString::npos;
        if (j != awWideString::npos) {
            parts.fRoot = p.substring(0, j);
            if (j != p.lastIndex()) {
                remainder = p.substring(j + 1);
                network = true;
            }
        } else {
            parts.fRoot = p;
        }
    } else {
        remainder = p;
    }

    awWideString directory;
    // A lone separator is a directory without a name, so "C:\" has the directory "C:\" and an
    // empty name.
    if (remainder.length() == 1 && remainder.charAt(0) == s) {
        directory = remainder;
    } else {
        const uint32_t k = remainder.rfind(s);
        if (k == 0) {
            // The separator is kept here, since in "\f" it is the whole directory; deeper
            // directories lose their final one.
            directory = awWideString(s);
            if (remainder.length() > 1) parts.fName = remainder.substring(1);
        } else if (k == awWideString::npos) {
            parts.fName = remainder;
        } else {
            directory = remainder.substring(0, k);
            if (k != remainder.lastIndex()) parts.fName = remainder.substring(k + 1);
        }
    }
    parts.fDirectory = parts.fRoot;
    // Puts back the separator between share and directory, which belongs to neither the root nor
    // the remainder.
    if (network && !directory.isEmpty()) parts.fDirectory.append(kBackslash);
    parts.fDirectory.append(directory);

    const awWideString& name = parts.fName;
    if (name.isEmpty() || name == u".") return;
    // The last dot decides: "a.tar.gz" splits into "a.tar" and "gz". ".profile" is all extension
    // with an empty base name, and "a." has the base name "a" and no extension.
    const uint32_t d = name.rfind(u'.');
    if (d == awWideString::npos) {
        parts.fBaseName = name;
    } else if (d == 0) {
        parts.fExtension = name.substring(1);
    } else if (d == name.lastIndex()) {
        parts.fBaseName = name.substring(0, d);
    } else {
        parts.fBaseName = name.substring(0, d);
        parts.fExtension = name.substring(d + 1);
    }
}

// Copies text with its NUL when it fits; else an empty text and false.
bool CopyOut(const char* text, char* destination, size_t capacity)
{
    if (!destination || capacity == 0) return false;
    const size_t n = std::strlen(text);
    // The NUL needs a place too: "abc" fits from a capacity of 4 on.
    if (n >= capacity) {
        destination[0] = 0;
        return false;
    }
    std::memcpy(destination, text, n + 1);
    return true;
}

// The template argument picks the accessor to call. Parsing with '\' accepts both kinds of
// separator, but the answer uses backslashes: the directory of "/a/b.txt" is "\a". A null path
// counts as empty and gives an empty part.
template <const awWideString& (awPath::*Part)() const>
bool NarrowPart(const char* path, char* destination, size_t capacity)
{
    const awPath parsed(path ? path : "", '\\');
    return CopyOut((parsed.*Part)().utf8Text(), destination, capacity);
}

} // namespace

awPath::awPath() = default;

// The cached parts are not taken over: each object frees its own, and a shared pointer would be
// freed twice.
awPath::awPath(const awPath& other) : fSeparator(other.fSeparator), fPath(other.fPath) {}

awPath::awPath(const char* text, char separator) : fSeparator(char16_t(static_cast<signed char>(separator)))
{
    fPath = normalize(awWideString(text, awEncoding::Utf8), fSeparator);
}

awPath::awPath(const awNarrowString& text, char separator) : awPath(text.text(), separator) {}

awPath::awPath(const awWideString& path) : fPath(normalize(path, defaultSeparator)) {}

awPath::awPath(const awWideString& path, char16_t separator) : fSeparator(separator), fPath(normalize(path, separator))
{
}

awPath::awPath(const awPath& a, const awPath& b) : fPath(Joined(a.fPath, b.fPath)) {}

awPath::awPath(const awWideString& a, const awWideString& b) : fPath(Joined(a, b)) {}

awPath::~awPath() { releaseParts(); }

awPath& awPath::operator=(const awPath& other)
{
    if (this == &other) return *this;
    // The cache describes the old text and would otherwise keep answering for it.
    releaseParts();
    fSeparator = other.fSeparator;
    fPath.assign(other.fPath);
    return *this;
}

// Like the other part accessors, returns a reference into the cache, which ends when the path is
// changed or destroyed. Copy the text to keep it longer.
const awWideString& awPath::root() const
{
    buildParts();
    return fParts->fRoot;
}

const awWideString& awPath::directory() const
{
    buildParts();
    return fParts->fDirectory;
}

const awWideString& awPath::name() const
{
    buildParts();
    return fParts->fName;
}

const awWideString& awPath::baseName() const
{
    buildParts();
    return fParts->fBaseName;
}

const awWideString& awPath::extension() const
{
    buildParts();
    return fParts->fExtension;
}

std::vector<awWideString> awPath::allParts() const
{
    buildParts();
    return {fParts->fRoot, fParts->fDirectory, fParts->fName, fParts->fBaseName, fParts->fExtension};
}

// Runs inside const accessors and changes fParts without a lock, so threads sharing one path need
// their own locking even for reading.
void awPath::buildParts() const
{
    if (fParts) return;
    fParts = new (MemAllocate(sizeof(awPathParts))) awPathParts();
    fParts->fSource = &fPath;
    fParts->fSeparator = fSeparator;
    SplitParts(fPath, fSeparator, *fParts);
}

void awPath::releaseParts() const
{
    if (!fParts) return;
    // The memory comes from MemAllocate with placement new, so the destructor is called by hand
    // and delete must not be used.
    fParts->~awPathParts();
    MemRelease(fParts);
    fParts = nullptr;
}

void awPath::setPath(const awWideString& path)
{
    releaseParts();
    fPath = normalize(path, fSeparator);
}

bool awPath::isAbsolute() const
{
    const uint32_t n = fPath.length();
    if (n > 1 && fPath.charAt(0) == kBackslash && fPath.charAt(1) == kBackslash) return true;
    // The separator after the colon is required: "C:\a" is absolute, but "C:a" depends on the
    // drive's current directory.
    if (n > 2 && fPath.charAt(1) == u':' && fPath.charAt(2) == kBackslash) return true;
    // A local path of this platform starts at the root "/".
    return fSeparator == kSlash && n > 0 && fPath.charAt(0) == kSlash;
}

bool awPath::setToCurrentDirectory()
{
    // getcwd with a null buffer sizes its own, so no length limit applies.
    char* current = getcwd(nullptr, 0);
    if (!current) return false;
    const awWideString text(current, awEncoding::Utf8);
    std::free(current);
    if (text.isEmpty()) return false;
    // Changes begin only after each check has passed, so on failure the object keeps its old path
    // and separator.
    releaseParts();
    fSeparator = kLocalSeparator;
    fPath = normalize(text, kLocalSeparator);
    return true;
}

// Changes the directory of the whole process, and with it the meaning of relative paths everywhere
// in it.
bool awPath::makeCurrentDirectory() const { return !fPath.isEmpty() && chdir(fPath.utf8Text()) == 0; }

// Makes the last level alone; a missing parent or an existing directory gives false.
bool awPath::makeDirectory() const { return !fPath.isEmpty() && mkdir(fPath.utf8Text(), 0777) == 0; }

void awPath::join(const awWideString& a, const awWideString& b)
{
    releaseParts();
    fPath = Joined(a, b);
}

awWideString awPath::normalize(const awWideString& text, char16_t separator)
{
    awWideString result(text); // a fresh copy: its narrow form is stale already
    // Either kind of slash in the input counts as a separator. With '/' the text "a\b//c/" becomes
    // "a/b//c/" and, after Tidy, "a/b/c".
    const char16_t other = separator == kSlash ? kBackslash : kSlash;
    for (uint32_t i = 0; i < result.length(); ++i) {
        if (result.charAt(i) == other) *result.charPtr(i) = separator;
    }
    Tidy(result, separator);
    return result;
}

bool awIsReservedDeviceName(const awPath& path)
{
    // Tests the name without its extension and in upper case, so "con.txt" is reserved as well.
    // "COM1" to "COM9" match, "COM0" does not.
    awWideString base(path.baseName());
    base.toUpper();
    if (base.length() == 3) return base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL";
    if (base.length() == 4) {
        const awWideString prefix = base.substring(0, 3);
        const char16_t digit = base.charAt(3);
        return (prefix == u"COM" || prefix == u"LPT") && awIsDigit(digit) && digit != u'0';
    }
    return false;
}

// The joined text is complete before out is assigned, so out may be one of the inputs.
void joinPaths(awWideString& out, const awWideString& a, const awWideString& b) { out = Joined(a, b); }

void joinPaths(awWideString& out, const awWideString& a, const awWideString& b, const awWideString& c)
{
    out = Joined(Joined(a, b), c);
}

void joinPaths(awWideString& out, const awWideString& a, const awWideString& b, const awWideString& c,
               const awWideString& d)
{
    // A ".." at the start of the second half still works on the first: "a", "b", ".." and "d" give
    // "a\b" and "..\d", then "a\d".
    out = Joined(Joined(a, b), Joined(c, d));
}

bool awPathRoot(const char* path, char* destination, size_t capacity)
{
    return NarrowPart<&awPath::root>(path, destination, capacity);
}

bool awPathDirectory(const char* path, char* destination, size_t capacity)
{
    return NarrowPart<&awPath::directory>(path, destination, capacity);
}

bool awPathName(const char* path, char* destination, size_t capacity)
{
    return NarrowPart<&awPath::name>(path, destination, capacity);
}

bool awPathBaseName(const char* path, char* destination, size_t capacity)
{
    return NarrowPart<&awPath::baseName>(path, destination, capacity);
}

bool awPathExtension(const char* path, char* destination, size_t capacity)
{
    return NarrowPart<&awPath::extension>(path, destination, capacity);
}

bool awJoinPaths(const char* a, const char* b, char* destination, size_t capacity)
{
    awWideString joined;
    joinPaths(joined, awWideString(a, awEncoding::Utf8), awWideString(b, awEncoding::Utf8));
    return CopyOut(joined.utf8Text(), destination, capacity);
}

bool awMakeDirectory(const char* path)
{
    if (!path) return false;
    // Parsed with '/', because makeDirectory hands the text to the system as stored, and there a
    // backslash is an ordinary character in a name.
    return awPath(path, char(kLocalSeparator)).makeDirectory();
}

} // namespace Tessarine::fbx
