#pragma once
// FbxUniqueNameTable: makes names unique without regard to case. Each name is added under an integer key; when an
// equal name is present, the new one gets a number appended (" 1", " 2" ...) or its trailing number raised
// ("Bone3" -> "Bone4") until it is unique. Names are kept once in a shared pool, hashed into buckets by the sum of
// their bytes in lower case.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessarine::fbx {

class FbxUniqueNameTable {
public:
    // The longest name (after trimming) the table takes; a longer one is refused.
    static constexpr int kMaxNameLength = 1023;

    // 2^bits buckets (2 for bits of 0 or less, at most 2^16); the entry, bucket and pool arrays grow by step.
    FbxUniqueNameTable(int bits, int step);
    ~FbxUniqueNameTable();
    FbxUniqueNameTable(const FbxUniqueNameTable&) = delete;
    FbxUniqueNameTable& operator=(const FbxUniqueNameTable&) = delete;

    // Stores the name (trimmed of blanks; "Default" when nothing is left), renamed when an equal one is present.
    // False, and nothing stored, for a null or empty name, for key 0 (it marks free slots) and for a name, or a
    // renamed name, longer than kMaxNameLength.
    bool Add(const char* name, int32_t key);
    // The name of the highest slot holding the key; null when none.
    const char* NameOfKey(int32_t key) const;
    // Null at or beyond the used slots; "Empty Space" for a free slot below them.
    const char* NameAt(int32_t slot) const;
    // The key of the entry equal to the name without regard to case; 0 when none.
    int32_t KeyOf(const char* name) const;
    void Remove(const char* name);
    void Clear();
    void Destroy();
    int32_t UsedSlots() const { return mUsed; }

private:
    struct Normalised {
        char text[kMaxNameLength + 1];
        int length = 0;
        int split = 0;
    };
    static bool Normalise(const char* name, Normalised& out);
    uint32_t Hash(const char* text, int length) const;
    // The slot of the matching entry in bucket h, or -1.
    int32_t Lookup(uint32_t h, const char* text, int length) const;
    void Store(const char* text, int length, uint32_t h, int32_t key);

    uint32_t mMask;
    int32_t mUsed = 0;
    int32_t mStep;
    std::vector<int32_t> mKeys;
    std::vector<int32_t> mOffsets;
    std::vector<int32_t> mLengths;
    std::vector<char> mPool;
    size_t mPoolUsed = 0;
    std::vector<std::vector<int32_t>> mBuckets;
    // Where the renaming of a base (in lower case) from a first number goes on.
    std::unordered_map<std::string, long long> mResume;
};

} // namespace Tessarine::fbx
