/*
 * Splits path lists, vets names under which embedded files are to be written, and normalises
 * UTF-16 paths. The list functions for properties reduce to the ones for plain text, which clean
 * an entry after cutting it out. The embedded-file check runs its tests in sequence and joins only
 * the last component to the media folder. The wide normaliser works on its own: it finds the root,
 * collects the components, folds the dots and copies the result out only if it fits.
 */
#include "sdk/fbx/core/FbxPathLists.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFolder.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"

namespace Tessarine::fbx {

namespace {

constexpr const char* kPathListSeparator = "|";

bool IsWideSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsDot(const std::u16string& s) { return s == u"."; }
bool IsDotDot(const std::u16string& s) { return s == u".."; }

} // namespace

int GetPathListCount(const char* list) { return FbxText(list).CountTokens(kPathListSeparator); }

FbxText GetPathListEntry(const char* list, int index)
{
    const FbxText entry = FbxText(list).TokenAt(index, kPathListSeparator);
    return entry.IsEmpty() ? entry : FbxPathTools::Clean(entry.GetChars());
}

int GetPathListCount(const FbxObjectProperty& property)
{
    if (!property.IsValid()) return 0;
    return GetPathListCount(property.GetText().GetChars());
}

void GetPathListEntry(FbxText& out, const FbxObjectProperty& property, int index)
{
    out = property.IsValid() ? GetPathListEntry(property.GetText().GetChars(), index) : FbxText();
}

FbxText FbxLastPathComponent(const char* path)
{
    const FbxText text(path);
    // The larger index is the later separator: "dir/a\b.png" has them at 3 and 5 and yields
    // "b.png". A path that ends in a separator yields an empty text.
    const int at = std::max(text.ReverseFindChar('/'), text.ReverseFindChar('\\'));
    return at < 0 ? text : text.MidToEnd(at + 1);
}

bool FbxIsPlainFileName(const char* name)
{
    if (!name || !*name) return false;
    const FbxText text(name);
    if (text.Compare(".") == 0 || text.Compare("..") == 0) return false;
    return text.FindOneOf("/\\:") < 0;
}

bool FbxBuildEmbeddedFilePath(FbxText& out, const char* mediaFolder, const char* name, FbxErrorState* status)
{
    const FbxText text(name);
    // Each later test runs only while this holds, so the first characters of an empty name are not
    // examined.
    bool accepted = !text.IsEmpty() && mediaFolder && *mediaFolder;
    // Absolute in the engine's rules (a drive, a network share) or on the disk (a leading separator).
    if (accepted) accepted = FbxPathTools::IsRelative(name) && name[0] != '/' && name[0] != '\\';
    // A climb is refused even though only the last component is used. Whole components are
    // compared, so "a..b" passes while "x/../y" does not.
    for (int i = 0, count = text.CountTokens("/\\"); accepted && i < count; ++i) {
        if (text.TokenAt(i, "/\\").Compare("..") == 0) accepted = false;
    }
    const FbxText leaf = FbxLastPathComponent(name);
    // Catches what the earlier tests let through, such as "textures/", whose last component is
    // empty, or a lone ".".
    if (accepted) accepted = FbxIsPlainFileName(leaf.GetChars());
    if (!accepted) {
        if (status)
            status->SetError(FbxErrorState::InvalidParameter, "Invalid embedded file name %s", name ? name : "");
        return false;
    }
    out = FbxPathTools::Join(mediaFolder, leaf.GetChars());
    return true;
}

bool FbxNormalizeWidePath(char16_t* out, size_t capacity, const char16_t* path)
{
    if (!out || capacity == 0) return false;
    // Cleared first so that every later failure leaves an empty result. As path is read
    // afterwards, it must not share this buffer.
    out[0] = u'\0';
    if (!path) return false;

    static constexpr char16_t kSeparators[] = u"\\/";
    std::u16string root;
    const int count = FbxWideCountTokens(path, kSeparators);
    // Reading path[1] stays in bounds: path[0] is a separator here, so path[1] is at worst the
    // terminator.
    if (IsWideSeparator(path[0])) {
        // A leading double separator names a network share; a single one is the root of the disk.
        root = IsWideSeparator(path[1]) ? u"//" : u"/";
    }

    std::vector<std::u16string> pieces;
    char16_t token[kFbxWideTokenCapacity];
    for (int i = 0; i < count; ++i) {
        FbxWideGetToken(token, i, path, kSeparators);
        // A token that exactly fills the buffer is refused too, since it cannot be told from one
        // that was cut.
        const std::u16string piece(token);
        // The helper cuts a longer component to fit: a cut name would be another file.
        if (piece.size() >= kFbxWideTokenCapacity - 1) return false;
        // Only a first component ending in ':' is a drive: "c:/x" gets the root "c:/", whereas
        // "c:x" stays an ordinary component.
        if (i == 0 && root.empty() && piece.size() >= 2 && piece.back() == u':') {
            root = piece + u'/';
            continue;
        }
        pieces.push_back(piece);
    }

    std::vector<std::u16string> stack;
    for (const std::u16string& piece : pieces) {
        if (IsDot(piece)) continue;
        if (IsDotDot(piece)) {
            // A kept ".." must not be popped by the next one, or "../.." would fold to nothing.
            // Example: "a/../../b" gives "../b", while "/../b" gives "/b".
            if (!stack.empty() && !IsDotDot(stack.back())) stack.pop_back();
            else if (root.empty()) stack.push_back(piece); // a relative path keeps what it cannot fold
            continue;
        }
        stack.push_back(piece);
    }

    std::u16string result = root;
    // The root already ends in '/', so a separator is added only between components. A path of "."
    // alone succeeds with an empty result.
    for (size_t i = 0; i < stack.size(); ++i) {
        if (i > 0) result += u'/';
        result += stack[i];
    }
    if (result.size() + 1 > capacity) return false;
    result.copy(out, result.size());
    out[result.size()] = u'\0';
    return true;
}

} // namespace Tessarine::fbx
