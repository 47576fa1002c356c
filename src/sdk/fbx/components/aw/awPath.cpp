// awPath: normalised paths and their parts.

#include "sdk/fbx/components/aw/awPath.h"

#include "sdk/fbx/components/aw/awChar.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <new>

namespace Tessarine::fbx {

struct awPathParts {
    const awWideString* fSource = nullptr;
    awWideString fRoot, fDirectory, fName, fBaseName, fExtension;
    char16_t fSeparator = awPath::defaultSeparator;
};

// TEMPORARY: declarations only so that users link; the path rules follow.
awPath::awPath() = default;
awPath::awPath(const awPath& other) : fSeparator(other.fSeparator), fPath(other.fPath) {}
awPath::awPath(const char* text, char separator)
    : fSeparator(char16_t(static_cast<signed char>(separator))), fPath(text, awEncoding::Utf8) {}
awPath::awPath(const awNarrowString& text, char separator) : awPath(text.text(), separator) {}
awPath::awPath(const awWideString& path) : fPath(path) {}
awPath::awPath(const awWideString& path, char16_t separator) : fSeparator(separator), fPath(path) {}
awPath::awPath(const awPath& a, const awPath& b) { join(a.fPath, b.fPath); }
awPath::awPath(const awWideString& a, const awWideString& b) { join(a, b); }
awPath::~awPath() { releaseParts(); }
awPath& awPath::operator=(const awPath& other)
{
    if (this == &other) return *this;
    releaseParts();
    fSeparator = other.fSeparator;
    fPath.assign(other.fPath);
    return *this;
}
const awWideString& awPath::root() const { buildParts(); return fParts->fRoot; }
const awWideString& awPath::directory() const { buildParts(); return fParts->fDirectory; }
const awWideString& awPath::name() const { buildParts(); return fParts->fName; }
const awWideString& awPath::baseName() const { buildParts(); return fParts->fBaseName; }
const awWideString& awPath::extension() const { buildParts(); return fParts->fExtension; }
std::vector<awWideString> awPath::allParts() const
{
    buildParts();
    return {fParts->fRoot, fParts->fDirectory, fParts->fName, fParts->fBaseName, fParts->fExtension};
}
void awPath::buildParts() const
{
    if (!fParts) fParts = new (MemAllocate(sizeof(awPathParts))) awPathParts();
}
void awPath::releaseParts() const
{
    if (!fParts) return;
    fParts->~awPathParts();
    MemRelease(fParts);
    fParts = nullptr;
}
void awPath::setPath(const awWideString& path) { releaseParts(); fPath.assign(path); }
bool awPath::isAbsolute() const { return false; }
bool awPath::setToCurrentDirectory() { return false; }
bool awPath::makeCurrentDirectory() const { return false; }
bool awPath::makeDirectory() const { return false; }
void awPath::join(const awWideString& a, const awWideString& b) { releaseParts(); joinPaths(fPath, a, b); }
awWideString awPath::normalize(const awWideString& text, char16_t) { return text; }
bool awIsReservedDeviceName(const awPath&) { return false; }
void joinPaths(awWideString& out, const awWideString& a, const awWideString& b) { out.assign(a + b); }
void joinPaths(awWideString& out, const awWideString& a, const awWideString& b, const awWideString& c)
{
    out.assign(a + b + c);
}
void joinPaths(awWideString& out, const awWideString& a, const awWideString& b, const awWideString& c,
               const awWideString& d)
{
    out.assign(a + b + c + d);
}
bool awPathRoot(const char*, char*, size_t) { return false; }
bool awPathDirectory(const char*, char*, size_t) { return false; }
bool awPathName(const char*, char*, size_t) { return false; }
bool awPathBaseName(const char*, char*, size_t) { return false; }
bool awPathExtension(const char*, char*, size_t) { return false; }
bool awJoinPaths(const char*, const char*, char*, size_t) { return false; }
bool awMakeDirectory(const char*) { return false; }

} // namespace Tessarine::fbx
