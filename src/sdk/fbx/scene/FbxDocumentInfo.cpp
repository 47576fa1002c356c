/*
 * Binds a document's descriptive fields to properties and keeps six free texts beside them as
 * plain members. InitPropertyValues fills the property handles that the other methods work
 * through, so those methods test a handle before using it. Copying and clearing must deal with
 * both stores, the properties and the texts. The thumbnail is held as a connection to another
 * object, not as a value. A separate lookup turns file-version names into numbers.
 */
#include "sdk/fbx/scene/FbxDocumentInfo.h"

#include <cstring>

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxScenePropertyInit.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxDocumentInfo, DocumentInfo);

FbxDocumentInfo::FbxDocumentInfo(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
FbxDocumentInfo::~FbxDocumentInfo() = default;

namespace {

// The default is an empty text passed in the text value type, also for properties declared as Url.
FbxObjectProperty DocInfoText(const FbxObjectProperty& parent, FbxDataTypeIndex type, const char* name, bool force,
                              uint32_t flags = 0)
{
    return FbxSceneInitProperty(parent, type, name, force, flags, [](FbxObjectProperty& property) {
        const FbxText empty;
        property.SetValue(&empty, kFbxTextType, false);
    });
}

FbxObjectProperty DocInfoDate(const FbxObjectProperty& parent, const char* name, bool force)
{
    return FbxSceneInitProperty(parent, FbxDataTypeIndex::DateTime, name, force, 0, [](FbxObjectProperty& property) {
        const FbxDateTimeValue zero;
        property.SetValue(&zero, kFbxDateTimeType, false);
    });
}

FbxObjectProperty DocInfoCompound(const FbxObjectProperty& parent, const char* name, bool force)
{
    return FbxSceneInitProperty(parent, FbxDataTypeIndex::Compound, name, force, 0, FbxSceneNoDefault, false);
}

} // namespace

// The two compounds must be bound before their fields, which take them as parent. The parent also
// keeps the fields apart: "ApplicationName" exists once under "Original" and once under
// "LastSaved".
void FbxDocumentInfo::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const FbxObjectProperty& root = RootProperty();
    DocumentUrl = DocInfoText(root, FbxDataTypeIndex::Url, "DocumentUrl", force);
    SrcDocumentUrl = DocInfoText(root, FbxDataTypeIndex::Url, "SrcDocumentUrl", force);
    Original = DocInfoCompound(root, "Original", force);
    OriginalApplicationVendor = DocInfoText(Original, FbxDataTypeIndex::KString, "ApplicationVendor", force);
    OriginalApplicationName = DocInfoText(Original, FbxDataTypeIndex::KString, "ApplicationName", force);
    OriginalApplicationVersion = DocInfoText(Original, FbxDataTypeIndex::KString, "ApplicationVersion", force);
    OriginalDateTimeGMT = DocInfoDate(Original, "DateTime_GMT", force);
    OriginalFileName = DocInfoText(Original, FbxDataTypeIndex::KString, "FileName", force);
    LastSaved = DocInfoCompound(root, "LastSaved", force);
    LastSavedApplicationVendor = DocInfoText(LastSaved, FbxDataTypeIndex::KString, "ApplicationVendor", force);
    LastSavedApplicationName = DocInfoText(LastSaved, FbxDataTypeIndex::KString, "ApplicationName", force);
    LastSavedApplicationVersion = DocInfoText(LastSaved, FbxDataTypeIndex::KString, "ApplicationVersion", force);
    LastSavedDateTimeGMT = DocInfoDate(LastSaved, "DateTime_GMT", force);
    EmbeddedUrl = DocInfoText(root, FbxDataTypeIndex::Url, "DocumentEmbeddedUrl", force, 64);
    SceneThumbnail =
            FbxSceneInitProperty(root, FbxDataTypeIndex::Object, "SceneThumbnail", force, 64, FbxSceneNoDefault);
}

FbxObject& FbxDocumentInfo::Copy(const FbxObject& other)
{
    const auto* info = dynamic_cast<const FbxDocumentInfo*>(&other);
    if (info == nullptr || info == this || !IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    // The six texts are outside the property tree, so they are assigned by hand. A text member
    // added later needs a line here and one in Clear.
    mTitle = info->mTitle;
    mSubject = info->mSubject;
    mAuthor = info->mAuthor;
    mKeywords = info->mKeywords;
    mRevision = info->mRevision;
    mComment = info->mComment;
    return *this;
}

void FbxDocumentInfo::Clear()
{
    mTitle = "";
    mSubject = "";
    mAuthor = "";
    mKeywords = "";
    mRevision = "";
    mComment = "";
    SetSceneThumbnail(nullptr);
    for (FbxObjectProperty* text :
         {&OriginalApplicationName, &OriginalApplicationVendor, &OriginalApplicationVersion, &OriginalFileName,
          &LastSavedApplicationName, &LastSavedApplicationVendor, &LastSavedApplicationVersion, &EmbeddedUrl}) {
        // A handle that is not bound is skipped, so Clear can run before the properties exist.
        if (text->IsValid()) text->SetText("");
    }
    const FbxDateTimeValue zero;
    if (OriginalDateTimeGMT.IsValid()) OriginalDateTimeGMT.SetDateTime(zero);
    if (LastSavedDateTimeGMT.IsValid()) LastSavedDateTimeGMT.SetDateTime(zero);
}

void FbxDocumentInfo::Teardown(bool recursive)
{
    // Clear goes first because it still writes through the property handles and disconnects the
    // thumbnail.
    Clear();
    FbxObject::Teardown(recursive);
}

FbxObject* FbxDocumentInfo::SceneThumbnailObject() const
{
    if (!SceneThumbnail.IsValid()) return nullptr;
    SceneThumbnail.NotifyGet();
    FbxObject* source = SceneThumbnail.GetSrcObject(0);
    // Only the first source is looked at, and an object of another class there gives null.
    if (source == nullptr || !source->Is(FbxRegisteredClassId(FbxClassRow::Thumbnail))) return nullptr;
    return source;
}

void FbxDocumentInfo::SetSceneThumbnail(FbxObject* thumbnail)
{
    if (!SceneThumbnail.IsValid() || !SceneThumbnail.NotifySetRequest()) return;
    // Disconnecting comes before the null test, which is how a null argument removes the
    // thumbnail. A refused set request returns earlier and leaves the old one connected.
    SceneThumbnail.DisconnectAllSrcObject();
    if (thumbnail == nullptr) return;
    if (SceneThumbnail.ConnectSrcObject(thumbnail, 0)) {
        SceneThumbnail.SetValueInheritance(0); // drops the local value
        SceneThumbnail.NotifySet();
    }
}

// Unlike SetSceneThumbnail, this neither disconnects existing sources nor sends set notifications.
bool FbxDocumentInfo::ConnectThumbnail(FbxObject* thumbnail)
{
    if (thumbnail == nullptr || !SceneThumbnail.IsValid()) return false;
    return SceneThumbnail.ConnectSrcObject(thumbnail, 0);
}

int32_t FileVersionNameToNumber(const char* name)
{
    struct VersionName {
        const char* name;
        int32_t number;
    };
    // The numbers can't be computed from the digits in the names: "FBX60_MB60" gives 6000 and
    // "FBX200508_MB70" gives 2005. Suffixes count too, so "FBX200602" without "_MB75" gives -1.
    static constexpr VersionName kNames[] = {
            {"FBX201800", 201800},    {"FBX201600", 201600}, {"FBX201400", 201400},      {"FBX201300", 201300},
            {"FBX201200", 201200},    {"FBX201100", 201100}, {"FBX201000", 201000},      {"FBX200900", 200900},
            {"FBX200611", 200611},    {"FBX200608", 200608}, {"FBX200602_MB75", 200602}, {"FBX60_MB60", 6000},
            {"FBX200508_MB70", 2005},
    };
    if (name == nullptr || name[0] == '\0') return -1;
    for (const VersionName& row : kNames) {
        if (std::strcmp(row.name, name) == 0) return row.number;
    }
    return -1;
}

} // namespace Tessarine::fbx
