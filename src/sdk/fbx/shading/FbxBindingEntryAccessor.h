#pragma once

#include "sdk/fbx/core/FbxBindingEntry.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

// A typed view on one end of a binding entry: the source end (true) or the destination end. The view does not
// own the entry.
class FbxBindingEntryAccessor {
public:
    // With the stamp flag and an entry, the end's kind text becomes "FbxUnknownEntry" (the base's own name, for
    // every accessor class: the derived accessors stamp their own name after construction).
    FbxBindingEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp = false);
    FbxBindingEntryAccessor(const FbxBindingEntryAccessor&) = default;
    FbxBindingEntryAccessor& operator=(const FbxBindingEntryAccessor&) = default;
    virtual ~FbxBindingEntryAccessor() = default;

    // Whether the end's kind text is this accessor's kind name; false without an entry.
    virtual bool IsOfType() const;
    // Writes this accessor's kind name into the end's kind text; false without an entry.
    virtual bool Stamp();
    // "FbxUnknownEntry" for the base view.
    virtual const char* GetKindName() const { return FbxBindingEntry::kUnknownEntryType; }

    FbxBindingEntry* GetEntry() const { return mEntry; }
    bool IsSourceSide() const { return mSourceSide; }

protected:
    FbxBindingEntry* mEntry;
    bool mSourceSide;
};

// The named kinds: the end's text is a name (a property path, a constant, an operator's target name).
class FbxNamedEntryAccessor : public FbxBindingEntryAccessor {
public:
    // The end's text when the end is of this kind, else the empty text.
    FbxText GetName() const;
    // Sets the end's text when the end is of this kind; does nothing otherwise.
    void SetName(const char* name);

protected:
    using FbxBindingEntryAccessor::FbxBindingEntryAccessor;
    // With the stamp flag, an end of another kind is stamped with this kind.
    void StampWhenAsked(bool stamp);
};

// A property path on the shaded object.
class FbxPropertyEntryAccessor : public FbxNamedEntryAccessor {
public:
    static constexpr const char* kKindName = "FbxPropertyEntry";
    FbxPropertyEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp = false);
    const char* GetKindName() const override { return kKindName; }
};

// A child of the implementation's "Constants" property.
class FbxConstantEntryAccessor : public FbxNamedEntryAccessor {
public:
    static constexpr const char* kKindName = "FbxConstantEntry";
    FbxConstantEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp = false);
    const char* GetKindName() const override { return kKindName; }
};

// The target name of a binding operator of the same implementation.
class FbxOperatorEntryAccessor : public FbxNamedEntryAccessor {
public:
    static constexpr const char* kKindName = "FbxOperatorEntry";
    FbxOperatorEntryAccessor(FbxBindingEntry* entry, bool sourceSide, bool stamp = false);
    const char* GetKindName() const override { return kKindName; }
};

} // namespace Tessarine::fbx
