#pragma once
// Reversible renaming of object names between file formats that accept different names.
//
// On the way out (encode) a name is cleaned and, when it clashes with a name met earlier, given a marker suffix
// recording how it changed: "_ncl1_<n>" numbers an exact duplicate, "_ncl2_ul<U>lu<L>" marks a name that differs
// from an earlier one only by letter case (bit i of U turns position i back to lower case, bit i of L to upper
// case). On the way in (decode) the markers are read back and the original spelling returns. Name-space
// components that clash inside a node tree are renamed "<component>_NSclash<n>", and those marks can be removed.
//
// Letter-case masks cover positions 0 to 30 only: a case difference further into a name is not marked (the name
// stays as it is), and decoding never touches a character outside the name part before the marker.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxNode;
class FbxScene;

// One recorded name and how many numbered clashes it has given so far.
struct FbxNameClashEntry {
    explicit FbxNameClashEntry(const FbxText& n) : name(n) {}
    FbxText name;
    int32_t counter = 0;
};

// A renamer turns a name record's current name into one its format accepts.
class FbxNameRenamer {
public:
    FbxNameRenamer() = default;
    FbxNameRenamer(const FbxNameRenamer&) = delete;
    FbxNameRenamer& operator=(const FbxNameRenamer&) = delete;
    virtual ~FbxNameRenamer();
    static void* operator new(size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    // Forgets every recorded name.
    virtual void Reset() = 0;
    // Renames the record's current name when needed; true when it changed.
    virtual bool Rename(FbxNameRecord& record) = 0;
    // A new renamer of the same kind, or null.
    virtual FbxNameRenamer* Clone() const = 0;
};

// Appends a bare counter to exact duplicates: "Arm", "Arm1", "Arm2". The new names are not recorded.
class FbxNumberingRenamer : public FbxNameRenamer {
public:
    FbxNumberingRenamer() = default;
    ~FbxNumberingRenamer() override;
    void Reset() override;
    bool Rename(FbxNameRecord& record) override;
    FbxNameRenamer* Clone() const override;

private:
    FbxDynArray<FbxNameClashEntry*> mEntries;
};

// The full two-way scheme with name spaces.
class FbxNameClashRenamer : public FbxNameRenamer {
public:
    // Direction 0 encodes, any other value decodes. The option byte has no effect.
    explicit FbxNameClashRenamer(int32_t direction, uint8_t option = 0);
    ~FbxNameClashRenamer() override;

    // Clash types: both rules, no case-only rule, no numbering rule.
    enum : int32_t { eBothRules = 0, eNoCaseRule = 1, eNoNumberingRule = 2 };

    void Reset() override;
    bool Rename(FbxNameRecord& record) override;
    // Null: the renamer holds per-run state that a copy could not share.
    FbxNameRenamer* Clone() const override;

    const FbxText& GetDecodedNameSpace() const { return mDecodedNameSpace; }
    // Separators must not be empty, and an output separator that holds a different input separator is refused
    // (replacing one by the other would never finish): false, the previous separator stays.
    bool SetInputSeparator(const FbxText& separator);
    bool SetOutputSeparator(const FbxText& separator);
    const FbxText& GetInputSeparator() const { return mInputSeparator; }
    const FbxText& GetOutputSeparator() const { return mOutputSeparator; }
    void SetCaseSensitive(bool caseSensitive) { mCaseSensitive = caseSensitive; }
    void SetReplaceInvalidChars(bool replace) { mReplaceInvalid = replace; }
    void SetNoLeadingDigit(bool noLeadingDigit) { mNoLeadingDigit = noLeadingDigit; }

    // Name-space clashes of the tree below the node: a component already met further up or in an earlier branch
    // is renamed in the node and its subtree. Reset forgets the components met before (and after) the walk.
    bool ResolveNameSpaceClashes(FbxNode* node, bool reset);
    // Removes every "_NSclash<n>" mark up to the next output separator from the names of the tree. A node whose
    // mark has no separator after it stops there: its subtree is skipped and gives false.
    bool RemoveNameSpaceClashMarks(FbxNode* node);
    // Appends the name-space components of the node's ancestors (heap texts, MemAllocate, owned by the caller)
    // that the list does not hold yet.
    void CollectAncestorNameSpaces(FbxNode* node, FbxDynArray<FbxText*>& list);
    // Replaces the first occurrence of old by new in the name of the node and of every node below it.
    bool ReplaceInSubtree(FbxNode* node, const FbxText& oldText, const FbxText& newText);

    bool EncodeName(FbxNameRecord& record);
    bool DecodeName(FbxNameRecord& record);
    // Replaces every byte that is not an ASCII letter or digit (and not the output separator's first character)
    // by the replacement's first character. Without keepNameSpace the part before the last separator is split
    // off first, cleaned the same way and kept as the decoded name space.
    FbxText& CleanName(FbxText& name, const char* replacement, bool keepNameSpace);
    // Changing the type forgets every recorded name.
    void SetClashType(int32_t type);
    int32_t GetClashType() const { return mClashType; }

    // Replaces the input separator by the output separator until none is left; false (name unchanged) when the
    // pair is refused.
    bool ReplaceSeparators(FbxText& name) const;

private:
    void ClearNameTable();
    void ClearNameSpaceEntries();
    FbxNameClashEntry* RecordName(const FbxText& name);
    char SeparatorChar() const { return mOutputSeparator.IsEmpty() ? '\0' : mOutputSeparator.CharAt(0); }
    bool SeparatorsLoop(const FbxText& input, const FbxText& output) const;
    void SetNodeNameAndSpace(FbxNode* node, const FbxText& name) const;
    // Name-space components of the ancestors of the node being resolved, with their counts.
    struct AncestorSet;
    bool ResolveOneNode(FbxNode* node, const AncestorSet& ancestors);

    int32_t mDirection;
    int32_t mClashType = eBothRules;
    // Every recorded name, owned here, indexed twice: by exact bytes and without regard to letter case.
    FbxDynArray<FbxNameClashEntry*> mEntries;
    FbxSortedNameTable mExactTable{20};
    FbxSortedNameTable mNoCaseTable{20};
    FbxDynArray<FbxNameClashEntry*> mNameSpaceEntries;
    uint8_t mOption;
    bool mCaseSensitive = false;
    bool mReplaceInvalid = true;
    bool mNoLeadingDigit = false;
    FbxText mDecodedNameSpace;
    FbxText mInputSeparator{":"};
    FbxText mOutputSeparator{":"};
};

// Renames every object of a scene for one of the numbered conversion modes.
class FbxSceneNameConverter {
public:
    explicit FbxSceneNameConverter(FbxScene* scene) : mScene(scene) {}
    virtual ~FbxSceneNameConverter();
    FbxSceneNameConverter(const FbxSceneNameConverter&) = delete;
    FbxSceneNameConverter& operator=(const FbxSceneNameConverter&) = delete;

    // Modes 1-4, 6, 7, 10-13, 16 and 17; other modes do nothing.
    void Convert(int32_t mode);
    void Run(int32_t direction, uint8_t option, bool caseSensitive, bool replaceInvalid, bool noLeadingDigit,
             const FbxText& inputSeparator, const FbxText& outputSeparator, bool resolveNameSpaceClashes,
             bool removeNameSpaceMarks);

private:
    void RenameObjects(FbxObject* object, bool nameFirst);
    FbxNameClashRenamer* mRenamer = nullptr;
    FbxScene* mScene;
};

// Base of the separator-character renamers of the material converter and of the interchange formats.
class FbxObjectNameRenamer {
public:
    FbxObjectNameRenamer() = default;
    FbxObjectNameRenamer(const FbxObjectNameRenamer&) = delete;
    FbxObjectNameRenamer& operator=(const FbxObjectNameRenamer&) = delete;
    virtual ~FbxObjectNameRenamer();

    virtual void DecodeObjects() = 0;
    virtual void EncodeObjects() = 0;
    virtual bool DecodeName(FbxNameRecord& record) = 0;
    virtual bool EncodeName(FbxNameRecord& record) = 0;
    // Forgets every recorded name.
    virtual void Clear();

    char GetSeparator() const { return mSeparator; }
    void SetSeparator(char separator) { mSeparator = separator; }

protected:
    // The common forms of the derived renamers' slots: decoding removes a clash number, then a case clash;
    // encoding numbers an exact duplicate, sets the name space before the last separator and records the name.
    bool DecodeRecord(FbxNameRecord& record);
    bool EncodeRecord(FbxNameRecord& record);

    char mSeparator = ':';
    FbxSortedNameTable mTable{20};
};

// text += "_ncl1_" + n; true.
bool AppendNameClashNumber(FbxText& text, int32_t n);
// Removes a "_ncl1_<n>" suffix, or a "(<digits>)" group; a case-clash suffix after it is kept. True when cut.
bool RemoveNameClashNumber(FbxText& text);
// Marks a name that differs from the reference only by letter case; false (unchanged) for another length, a
// difference that is not one of case, or one past position 30.
bool EncodeNameCaseClash(FbxText& name, FbxText reference);
// Reads a "_ncl2_" suffix back; false when there is none.
bool DecodeNameCaseClash(FbxText& text);
// The text after the first "::", the whole name when there is none (null gives the empty text).
FbxText StripNameSpacePrefix(const char* name);

} // namespace Tessarine::fbx
