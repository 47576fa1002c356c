#pragma once
// One row of a shader binding table: a source and a destination text, each
// end with the type name of its entry kind ("FbxPropertyEntry",
// "FbxSemanticEntry", "FbxConstantEntry", "FbxOperatorEntry",
// "FbxUnknownEntry"), and a 32-bit user value. Copies are independent.

#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxBindingEntry {
public:
    // The kind of an end that no typed view has stamped yet.
    static constexpr const char* kUnknownEntryType = "FbxUnknownEntry";

    // Empty source and destination, user value 0, both ends of the unknown
    // kind.
    FbxBindingEntry();
    FbxBindingEntry(const FbxBindingEntry& other) = default;
    FbxBindingEntry& operator=(const FbxBindingEntry& other) = default;
    ~FbxBindingEntry() = default;

    const char* GetSource() const { return mSource.GetChars(); }
    const char* GetDestination() const { return mDestination.GetChars(); }
    // A null pointer empties the text.
    void SetSourceText(const char* text) { mSource = text; }
    void SetDestinationText(const char* text) { mDestination = text; }

    // The type text of the source end (true) or of the destination end.
    void SetSideType(bool sourceSide, const char* typeName);
    const char* GetSideType(bool sourceSide) const;

    int32_t GetUserValue() const { return mUserValue; }
    void SetUserValue(int32_t value) { mUserValue = value; }

    // --- bind: shading binding tables ---
    int32_t GetUserData() const { return mUserValue; }
    void SetUserData(int32_t value) { mUserValue = value; }
    // The four texts and the user value of the other entry.
    void Assign(const FbxBindingEntry& other) { *this = other; }
    // --- end bind ---

private:
    FbxText mSource;
    FbxText mDestination;
    FbxText mSourceType;
    FbxText mDestinationType;
    int32_t mUserValue = 0;
};

} // namespace Tessarine::fbx
