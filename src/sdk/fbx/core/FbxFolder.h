#pragma once
// FbxFolder: lists the entries of a folder with UTF-8 names, over the
// platform's folder listing (engine paths: '\' or '/' separators, letter
// case found on the disk). "." and ".." are not listed, so an empty folder,
// like a missing one, fails to open.
//
// Beside it, the wide-character token helpers of the path normaliser.

#include "sdk/fbx/core/FbxText.h"

#include <cstddef>

namespace Tessarine::fbx {

class FbxFolder {
public:
    FbxFolder();
    ~FbxFolder(); // closes an open listing

    FbxFolder(const FbxFolder&) = delete;
    FbxFolder& operator=(const FbxFolder&) = delete;

    // Lists the folder. A path whose last component holds a '*' lists the
    // entries of the folder before it that match that wildcard pattern;
    // any other path lists every entry of the folder it names ("*.*"). True
    // when there is a first entry, which becomes the current one.
    bool Open(const char* path);
    // Moves to the next entry; false at the end.
    bool Next();
    bool IsFolder() const;
    // The current entry's name.
    void GetName(FbxText& out) const;
    // The text after the current name's last '.', or the empty text. Valid
    // until the next call.
    const char* GetExtension();
    void Close();
    bool IsOpen() const;

private:
    struct State;
    State* mState;
};

// The capacity, in units with the terminator, of FbxWideGetToken's output.
constexpr size_t kFbxWideTokenCapacity = 260;

// True when c occurs in the NUL-terminated set (never for c = 0).
bool FbxWideCharInSet(char16_t c, const char16_t* set);
// The number of maximal runs of characters not in the delimiter set.
int FbxWideCountTokens(const char16_t* text, const char16_t* delimiters);
// Copies the index-th such run into out (kFbxWideTokenCapacity units), NUL-
// terminated and cut to fit; the empty string for an index outside the
// tokens.
void FbxWideGetToken(char16_t* out, int index, const char16_t* text, const char16_t* delimiters);

} // namespace Tessarine::fbx
