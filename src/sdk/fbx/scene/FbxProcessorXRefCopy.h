#pragma once

#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/scene/FbxProcessor.h"

#include <map>

namespace Tessarine::fbx {

// Told about every path of a file-reference property that the resolver could not find.
class FbxMissingUrlHandler {
public:
    virtual ~FbxMissingUrlHandler() = default;
    virtual void MissingUrl(const FbxText& url, const FbxObjectProperty& property) = 0;
};

// Properties ordered by name (byte-wise), then by handle, so that two properties of one name stay apart.
struct FbxPropertyNameLess {
    bool operator()(const FbxObjectProperty& a, const FbxObjectProperty& b) const;
};

// Object -> (property -> the property's text before its first rewrite).
using FbxUpdatedPropertyMap = std::map<FbxObject*, std::map<FbxObjectProperty, FbxText, FbxPropertyNameLess>>;

// Gathers the files a scene refers to: every file-reference property ("XRefUrl", a '|'-separated path list) of
// every visited object has its files copied into "OutputDirectory" and is rewritten to name the copies,
// relative to that folder. Entries that are absolute, or that would climb out of the folder, are copied
// under their file name.
class FbxProcessorXRefCopy : public FbxProcessor {
public:
    FBX_DECLARE_CLASS(FbxProcessorXRefCopy);

    ~FbxProcessorXRefCopy() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;

    // Creates "OutputDirectory" with its missing parents; whether it exists afterwards.
    bool ProcessCollectionBegin(FbxObject* collection) override;
    bool ProcessCollectionEnd(FbxObject* collection) override;
    // ProcessPathProperty on every property IsCopyableReferenceProperty accepts; true.
    bool ProcessSingleObject(FbxObject* object) override;
    // An "XRefUrl" property with a text that is not empty.
    virtual bool IsCopyableReferenceProperty(FbxObject* object, const FbxObjectProperty& property);

    // Copies the files of the property's path list and rewrites the list (see the class comment); true.
    bool ProcessPathProperty(const FbxObjectProperty& property);
    // With "ForceCopy", or a missing destination, or differing modification times or sizes.
    bool ShouldCopyFile(const char* destination, const char* source) const;

    const FbxUpdatedPropertyMap& GetUpdatedProperties() const { return mUpdated; }
    // Writes every recorded earlier text back; the records stay.
    void RevertPropertyChanges();

    // Not owned; null by default.
    void SetMissingUrlHandler(FbxMissingUrlHandler* handler) { mMissingUrlHandler = handler; }
    FbxMissingUrlHandler* GetMissingUrlHandler() const { return mMissingUrlHandler; }

    FbxTextProperty OutputDirectory;
    FbxBoolProperty UpdateProperties;
    FbxBoolProperty TrackUpdatedProperties;
    FbxBoolProperty ForceCopy;
    FbxBoolProperty CopyFileTimes;

protected:
    friend class FbxObject;
    FbxProcessorXRefCopy(FbxManager* manager, const char* name);

private:
    FbxMissingUrlHandler* mMissingUrlHandler = nullptr;
    FbxUpdatedPropertyMap mUpdated;
};

// The variant used when assets go into a user library: decides per property whether its files are copied.
class FbxProcessorXRefCopyUserLibrary : public FbxProcessorXRefCopy {
public:
    FBX_DECLARE_CLASS(FbxProcessorXRefCopyUserLibrary);

    ~FbxProcessorXRefCopyUserLibrary() override;
    void InitPropertyValues(bool force) override;
    // Everything with "CopyAllAssets"; absolute paths with "CopyAbsoluteUrlAssets"; relative paths unless the
    // asset (or an instance source holding the property) lives in a system library where the path resolves,
    // or, without "CopyExternalAssets", only when the path resolves in the object's document.
    bool IsCopyableReferenceProperty(FbxObject* object, const FbxObjectProperty& property) override;

    static bool ResolvesInDocument(const FbxObject* object, const char* path);
    // Whether the object's document is a library marked as a system library.
    static bool IsSystemLibraryDocument(const FbxObject* object);

    FbxBoolProperty CopyAllAssets;
    FbxBoolProperty CopyExternalAssets;
    FbxBoolProperty CopyAbsoluteUrlAssets;

protected:
    friend class FbxObject;
    FbxProcessorXRefCopyUserLibrary(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
