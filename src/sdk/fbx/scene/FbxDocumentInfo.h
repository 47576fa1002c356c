#pragma once
// FbxDocumentInfo: a document's file-level description (where it came from, which application created it and last
// saved it, free texts such as title and author, a scene thumbnail), and the table of FBX file-version names.

#include <cstdint>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxDocumentInfo : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxDocumentInfo);

    FbxObjectProperty DocumentUrl;
    FbxObjectProperty SrcDocumentUrl;
    FbxObjectProperty Original;
    FbxObjectProperty OriginalApplicationVendor;
    FbxObjectProperty OriginalApplicationName;
    FbxObjectProperty OriginalApplicationVersion;
    FbxObjectProperty OriginalDateTimeGMT;
    FbxObjectProperty OriginalFileName;
    FbxObjectProperty LastSaved;
    FbxObjectProperty LastSavedApplicationVendor;
    FbxObjectProperty LastSavedApplicationName;
    FbxObjectProperty LastSavedApplicationVersion;
    FbxObjectProperty LastSavedDateTimeGMT;
    FbxObjectProperty EmbeddedUrl;
    FbxObjectProperty SceneThumbnail;

    // Written by the FBX writers under "Title", "Subject", "Author", "Keywords", "Revision" and "Comment".
    FbxText mTitle;
    FbxText mSubject;
    FbxText mAuthor;
    FbxText mKeywords;
    FbxText mRevision;
    FbxText mComment;

    // Same class only: the property values and the six texts.
    FbxObject& Copy(const FbxObject& other) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;

    // Empties the texts, the application and date fields and the embedded URL and drops the thumbnail;
    // "DocumentUrl" and "SrcDocumentUrl" stay.
    void Clear();
    // The first source of "SceneThumbnail" when it is a thumbnail, else null.
    FbxObject* SceneThumbnailObject() const;
    // Replaces every source of "SceneThumbnail" by the thumbnail (null: none).
    void SetSceneThumbnail(FbxObject* thumbnail);
    // Connects the thumbnail as the first source of "SceneThumbnail".
    bool ConnectThumbnail(FbxObject* thumbnail);

    FbxDocumentInfo(FbxManager* manager, const char* name);
    ~FbxDocumentInfo() override;
};

// "FBX201800" -> 201800 ... "FBX200508_MB70" -> 2005; -1 for an empty, null or unknown name (exact compare).
int32_t FileVersionNameToNumber(const char* name);

} // namespace Tessarine::fbx
