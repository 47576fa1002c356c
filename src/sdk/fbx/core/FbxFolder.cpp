/*
 * Walks a folder listing that is read whole into memory on opening, and splits UTF-16 text into
 * tokens. A successful open already stands on the first entry, so a caller reads that entry before
 * advancing and stops when advancing returns false. The open flag is set only for a non-empty
 * list, which keeps the cursor on a real entry for the queries that test it. The token functions
 * hold no state and share one delimiter test.
 */
#include "sdk/fbx/core/FbxFolder.h"

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Tessarine::fbx {

struct FbxFolder::State {
    std::vector<Platform::FolderEntry> entries;
    size_t current = 0;
    FbxText extension;
    bool open = false;
};

// Placement new in a MemAllocate block, so the destructor must run ~State by hand before
// MemRelease.
FbxFolder::FbxFolder() : mState(::new (MemAllocate(sizeof(State))) State()) {}

FbxFolder::~FbxFolder()
{
    if (mState->open) Close();
    mState->~State();
    MemRelease(mState);
}

bool FbxFolder::Open(const char* path)
{
    // Runs before the null check, so a failed open never leaves the previous listing in place.
    Close();
    if (!path) return false;
    std::string folder = path;
    std::string pattern = "*.*";
    const size_t separator = folder.find_last_of("/\\");
    const size_t lastStart = separator == std::string::npos ? 0 : separator + 1;
    if (folder.find('*', lastStart) != std::string::npos) {
        pattern = folder.substr(lastStart);
        folder.erase(lastStart);
    }
    if (!Platform::ListFolder(folder, pattern, mState->entries)) mState->entries.clear();
    mState->open = !mState->entries.empty();
    return mState->open;
}

bool FbxFolder::Next()
{
    // At the last entry the cursor stays put, so that entry remains readable after false.
    if (!mState->open || mState->current + 1 >= mState->entries.size()) return false;
    ++mState->current;
    return true;
}

bool FbxFolder::IsFolder() const { return mState->open && mState->entries[mState->current].isFolder; }

void FbxFolder::GetName(FbxText& out) const { out = mState->open ? mState->entries[mState->current].name.c_str() : ""; }

const char* FbxFolder::GetExtension()
{
    mState->extension.Clear();
    if (mState->open) {
        const std::string& name = mState->entries[mState->current].name;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) mState->extension = name.c_str() + dot + 1;
    }
    return mState->extension.GetChars();
}

void FbxFolder::Close()
{
    mState->entries.clear();
    mState->current = 0;
    mState->open = false;
}

bool FbxFolder::IsOpen() const { return mState->open; }

// ---------------------------------------------------------------------------
// Wide tokens

bool FbxWideCharInSet(char16_t c, const char16_t* set)
{
    // A null set holds nothing, so null delimiters make the whole text one token.
    if (!set || c == 0) return false;
    for (; *set; ++set) {
        if (*set == c) return true;
    }
    return false;
}

namespace {

// The start and length of the index-th token; false when there is none.
bool FindWideToken(const char16_t* text, const char16_t* delimiters, int index, const char16_t*& start, size_t& length)
{
    if (!text || index < 0) return false;
    int found = 0;
    const char16_t* p = text;
    while (*p) {
        while (*p && FbxWideCharInSet(*p, delimiters)) ++p;
        // Trailing delimiters yield no empty token.
        if (!*p) break;
        const char16_t* begin = p;
        while (*p && !FbxWideCharInSet(*p, delimiters)) ++p;
        if (found++ == index) {
            start = begin;
            length = size_t(p - begin);
            return true;
        }
    }
    return false;
}

} // namespace

int FbxWideCountTokens(const char16_t* text, const char16_t* delimiters)
{
    if (!text) return 0;
    int count = 0;
    bool inToken = false;
    for (const char16_t* p = text; *p; ++p) {
        const bool delimiter = FbxWideCharInSet(*p, delimiters);
        // Counts entries into a run: ",a,,b" gives 2, matching the indices 0 and 1 that
        // FindWideToken accepts.
        if (!delimiter && !inToken) ++count;
        inToken = !delimiter;
    }
    return count;
}

void FbxWideGetToken(char16_t* out, int index, const char16_t* text, const char16_t* delimiters)
{
    if (!out) return;
    out[0] = 0;
    const char16_t* start = nullptr;
    size_t length = 0;
    if (!FindWideToken(text, delimiters, index, start, length)) return;
    if (length > kFbxWideTokenCapacity - 1) length = kFbxWideTokenCapacity - 1;
    std::memcpy(out, start, length * sizeof(char16_t));
    out[length] = 0;
}

} // namespace Tessarine::fbx
