/*
 * Stores a library's structure as connections and its settings as properties of the document
 * information. Sub-libraries and assets are both sources of the same root property, so look-ups
 * tell them apart by class each time. Import first gathers the matching members with their
 * dependents into one ordered set, then moves that set from one root property to the other;
 * cloning follows the same kinds of dependents through the clone manager. The localisation object
 * is made on first use, listed with the manager, and has to be taken off that list in Teardown
 * before it is freed.
 */
#include "sdk/fbx/scene/FbxLibrary.h"

#include <memory>
#include <new>
#include <unordered_set>

#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxXliff.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxProcessorXRefCopy.h"

namespace Tessarine::fbx {

namespace {

constexpr const char* kSystemLibrary = "SystemLibrary";
constexpr const char* kLocalizationPrefix = "LocalizationPrefix";
constexpr const char* kDefaultPrefix = "FBXASSET";
// Shared by CollectWithDependents and CloneAsset, so import and clone reach equally deep.
constexpr int32_t kDependencyDepth = 255;

// Tests the registered id first, so a class that is not registered answers false and no invalid id
// reaches Is. The object itself must not be null; callers check that.
bool IsOfRow(const FbxObject* object, FbxClassRow row)
{
    const FbxClassHandle classId = FbxRegisteredClassId(row);
    return classId.IsValid() && object->Is(classId);
}

FbxObjectQuery LibraryQuery() { return FbxObjectQuery::ObjectType(FbxLibrary::StaticClassId()); }

// The query form of IsDependency, needed because the clone manager takes criteria and not a
// function. Change the two together, or import and clone will follow different objects.
FbxObjectQuery DependencyQuery()
{
    const FbxObjectQuery excluded =
            FbxObjectQuery::Or(FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::BindingTable)),
                               FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::Implementation)));
    return FbxObjectQuery::And(FbxObjectQuery::ObjectType(FbxObject::StaticClassId()), FbxObjectQuery::Not(excluded));
}

// The objects in order, each followed (breadth first) by the sources of its properties that are dependencies, at
// most 255 levels below it; every object once.
void CollectWithDependents(FbxDynArray<FbxObject*>& set, std::unordered_set<const FbxObject*>& members,
                           FbxObject* object)
{
    // An object already reached as a dependent of an earlier member stops here, as do the two
    // libraries that ImportAssetsMatching puts in the member set beforehand.
    if (!members.insert(object).second) return;
    // The set may already hold objects from earlier calls while depths starts empty, hence the
    // offset. With 3 objects present, first is 3 and the object at index 5 has its depth in
    // depths[2].
    const int32_t first = set.GetCount();
    FbxDynArray<int32_t> depths;
    set.Add(object);
    depths.Add(0);
    // The set serves as its own queue: visit appends to it, so the count has to be read again on
    // each pass.
    for (int32_t at = first; at < set.GetCount(); ++at) {
        const int32_t depth = depths[at - first];
        // An object at level 254 still adds its sources at level 255; those stay in the set, but
        // their own sources are not followed.
        if (depth >= kDependencyDepth) continue;
        const FbxObject* current = set[at];
        auto visit = [&](const FbxObjectProperty& property) {
            for (int32_t i = 0; i < property.GetSrcObjectCount(); ++i) {
                FbxObject* source = property.GetSrcObject(i);
                if (source == nullptr || !FbxLibrary::IsDependency(source)) continue;
                // Marked when queued and not when visited, so a source shared by several
                // properties is added once and a cycle of connections comes to an end.
                if (!members.insert(source).second) continue;
                set.Add(source);
                depths.Add(depth + 1);
            }
        };
        visit(current->RootProperty());
        for (FbxObjectProperty p = current->GetFirstProperty(); p.IsValid(); p = current->GetNextProperty(p)) visit(p);
    }
}

} // namespace

FBX_IMPLEMENT_CLASS(FbxLibrary, Library);

FbxLibrary::FbxLibrary(FbxManager* manager, const char* name) : FbxDocument(manager, name) {}

FbxLibrary::~FbxLibrary() = default;

FbxLibrary* FbxLibrary::Cast(FbxObject* object)
{
    return object != nullptr && object->Is(StaticClassId()) ? static_cast<FbxLibrary*>(object) : nullptr;
}

void FbxLibrary::ConstructProperties(const FbxObject* cloneSource)
{
    FbxDocument::ConstructProperties(cloneSource);
    mLocalization = nullptr;
    FbxDocumentInfo* info = GetDocumentInfo();
    // Without document information there is no place for the two settings; IsSystemLibrary then
    // answers false and GetLocalizationPrefix the empty text.
    if (info == nullptr) return;
    const bool no = false;
    const FbxText empty;
    FbxObjectProperty::Create(info, FbxDataTypeHandle(FbxDataTypeIndex::Bool), kSystemLibrary, "")
            .SetValue(&no, kFbxBoolType, false);
    FbxObjectProperty::Create(info, FbxDataTypeHandle(FbxDataTypeIndex::KString), kLocalizationPrefix, "")
            .SetValue(&empty, kFbxTextType, false);
}

void FbxLibrary::Teardown(bool recursive)
{
    // The order matters: the manager must drop its pointer before the object is destroyed.
    // Destroying and releasing are separate steps because GetLocalizationManager builds the object
    // in a block from MemAllocate. Clearing the pointer makes a second teardown skip this part.
    if (mLocalization != nullptr) {
        if (FbxManager* manager = GetManager()) manager->RemoveLocalization(mLocalization);
        std::destroy_at(mLocalization);
        MemRelease(mLocalization);
        mLocalization = nullptr;
    }
    FbxDocument::Teardown(recursive);
}

// ---- sub-libraries ----

FbxLibrary* FbxLibrary::GetParentLibrary() const
{
    return Cast(RootProperty().GetDstObjectMatching(LibraryQuery(), 0));
}

bool FbxLibrary::AddSubLibrary(FbxLibrary* library)
{
    return library != nullptr && RootProperty().ConnectSrcObject(library, 0);
}

bool FbxLibrary::RemoveSubLibrary(FbxLibrary* library)
{
    return library != nullptr && RootProperty().DisconnectSrcObject(library);
}

int32_t FbxLibrary::GetSubLibraryCount() const { return RootProperty().GetSrcObjectCountMatching(LibraryQuery()); }

FbxLibrary* FbxLibrary::GetSubLibrary(int32_t index) const
{
    return index < 0 ? nullptr : Cast(RootProperty().GetSrcObjectMatching(LibraryQuery(), index));
}

// ---- settings ----

FbxObjectProperty FbxLibrary::InfoProperty(const char* name) const
{
    FbxDocumentInfo* info = GetDocumentInfo();
    // Without document information the result is an invalid property, which is why the getters
    // test IsValid before reading.
    return info != nullptr ? info->FindProperty(name, true) : FbxObjectProperty();
}

bool FbxLibrary::SetSystemLibrary(bool systemLibrary)
{
    FbxDocumentInfo* info = GetDocumentInfo();
    if (info == nullptr) return false;
    FbxObjectProperty property =
            FbxObjectProperty::Create(info, FbxDataTypeHandle(FbxDataTypeIndex::Bool), kSystemLibrary, "");
    return property.SetValue(&systemLibrary, kFbxBoolType, true);
}

bool FbxLibrary::IsSystemLibrary() const
{
    const FbxObjectProperty property = InfoProperty(kSystemLibrary);
    return property.IsValid() && property.GetBool();
}

bool FbxLibrary::SetLocalizationPrefix(const char* prefix)
{
    FbxDocumentInfo* info = GetDocumentInfo();
    if (info == nullptr) return false;
    FbxObjectProperty property =
            FbxObjectProperty::Create(info, FbxDataTypeHandle(FbxDataTypeIndex::KString), kLocalizationPrefix, "");
    const FbxText text(prefix);
    return property.SetValue(&text, kFbxTextType, true);
}

FbxText FbxLibrary::GetLocalizationPrefix() const
{
    // This empty text differs from an unset prefix, which reads as "FBXASSET".
    // GetLocalizationManager relies on it to leave the base name open until document information
    // exists.
    if (GetDocumentInfo() == nullptr) return FbxText();
    const FbxObjectProperty property = InfoProperty(kLocalizationPrefix);
    FbxText prefix = property.IsValid() ? property.GetText() : FbxText();
    return prefix.IsEmpty() ? FbxText(kDefaultPrefix) : prefix;
}

// ---- assets ----

void FbxLibrary::ShadingElementCriteria(FbxObjectQuery& criteria)
{
    const FbxObjectQuery lights = FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::Light));
    const FbxObjectQuery materials = FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::SurfaceMaterial));
    const FbxObjectQuery textures = FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::Texture));
    const FbxObjectQuery environments = FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::Environment));
    criteria = FbxObjectQuery::Or(FbxObjectQuery::Or(FbxObjectQuery::Or(lights, materials), textures), environments);
}

// Environments are not part of this test although ShadingElementCriteria matches them, so they are
// neither accepted by AddAsset nor counted as assets.
bool FbxLibrary::IsShadingElement(const FbxObject* object)
{
    return object != nullptr
           && (IsOfRow(object, FbxClassRow::Light) || IsOfRow(object, FbxClassRow::SurfaceMaterial)
               || IsOfRow(object, FbxClassRow::Texture));
}

// IsAsset is false for null, so no separate null test is needed.
bool FbxLibrary::AddAsset(FbxObject* asset) { return IsAsset(asset) && RootProperty().ConnectSrcObject(asset, 0); }

bool FbxLibrary::RemoveAsset(FbxObject* asset) { return asset != nullptr && RootProperty().DisconnectSrcObject(asset); }

int32_t FbxLibrary::GetAssetCount() const { return CountAssets(FbxImplementationFilter()); }

FbxObject* FbxLibrary::GetAsset(int32_t index) const { return GetAssetAt(index, FbxImplementationFilter()); }

// Sub-libraries share the root property with the assets, so the plain source count would be too
// high and each source is tested.
int32_t FbxLibrary::CountAssets(const FbxImplementationFilter&) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < RootProperty().GetSrcObjectCount(); ++i) {
        if (IsAsset(RootProperty().GetSrcObject(i))) ++count;
    }
    return count;
}

FbxObject* FbxLibrary::GetAssetAt(int32_t index, const FbxImplementationFilter&) const
{
    if (index < 0) return nullptr;
    for (int32_t i = 0; i < RootProperty().GetSrcObjectCount(); ++i) {
        FbxObject* member = RootProperty().GetSrcObject(i);
        // The index goes down only for assets, because the test on the left is evaluated first.
        // With a light, a sub-library and a texture connected, index 1 drops to 0 at the light,
        // passes over the sub-library and returns the texture.
        if (IsAsset(member) && index-- == 0) return member;
    }
    return nullptr;
}

// ---- import and clone ----

FbxObjectQuery FbxLibrary::DefaultImportCriteria()
{
    // The strict tests leave out only objects of exactly these two classes; a plain ObjectType
    // would also keep derived classes from being imported.
    const FbxObjectQuery excluded =
            FbxObjectQuery::Or(FbxObjectQuery::ObjectTypeStrict(FbxRegisteredClassId(FbxClassRow::Collection)),
                               FbxObjectQuery::ObjectTypeStrict(FbxRegisteredClassId(FbxClassRow::GlobalSettings)));
    return FbxObjectQuery::Not(excluded);
}

bool FbxLibrary::IsDependency(const FbxObject* object)
{
    return object != nullptr && !IsOfRow(object, FbxClassRow::BindingTable)
           && !IsOfRow(object, FbxClassRow::Implementation);
}

bool FbxLibrary::ImportAssets(FbxLibrary* source) { return ImportAssetsMatching(source, DefaultImportCriteria()); }

bool FbxLibrary::ImportAssetsMatching(FbxLibrary* source, const FbxObjectQuery& criteria)
{
    // Importing from itself is refused because the move below connects and then disconnects on
    // what would be the same root property.
    if (source == nullptr || source == this) return false;
    FbxObjectProperty& from = source->RootProperty();
    const int32_t matching = from.GetSrcObjectCountMatching(criteria);
    // Nothing to move counts as success, and returning here avoids creating a media folder for an
    // empty import.
    if (matching == 0) return true;

    FbxDynArray<FbxObject*> set;
    std::unordered_set<const FbxObject*> members;
    // Neither library moves into the other.
    members.insert(this);
    members.insert(source);
    // Everything is collected before anything moves, since each disconnect below would shift the
    // positions this loop indexes by.
    for (int32_t i = 0; i < matching; ++i) {
        FbxObject* member = from.GetSrcObjectMatching(criteria, i);
        if (member != nullptr) CollectWithDependents(set, members, member);
    }

    // Files referred to are copied beside this library's own source file, in "<name>.fbm".
    FbxProcessorXRefCopyUserLibrary* processor = nullptr;
    const FbxDocumentInfo* info = GetDocumentInfo();
    // With an empty url no processor is made and no folder created; the objects still move, but
    // their files are not copied.
    const FbxText url = info != nullptr ? info->SrcDocumentUrl.GetText() : FbxText();
    if (!url.IsEmpty()) {
        // For example, "/lib/props.fbx" gives the folder "/lib/props.fbm".
        const FbxText mediaFolder = FbxPathTools::ChangeExtension(url.GetChars(), ".fbm");
        processor = FbxProcessorXRefCopyUserLibrary::Create(GetManager(), "");
        if (processor != nullptr) {
            processor->OutputDirectory.Set(mediaFolder);
            processor->CopyExternalAssets.Set(false);
        }
        FbxPathTools::CreateFolder(mediaFolder.GetChars());
    }
    for (FbxObject* object : set) {
        // The processor sees the object while it is still connected to the source library.
        // Connecting comes before disconnecting, so the object belongs to a library throughout. A
        // dependent need not have been a direct member of the source, so the result of the
        // disconnect is not used.
        if (processor != nullptr) processor->ProcessObject(object);
        RootProperty().ConnectSrcObject(object, 0);
        from.DisconnectSrcObject(object);
    }
    // Success is judged by what remains and not by the single steps. If the source holds this
    // library as a matching member, that member is never moved and the answer is false.
    const int32_t left = from.GetSrcObjectCountMatching(criteria);
    if (processor != nullptr) processor->Destroy();
    return left == 0;
}

FbxObject* FbxLibrary::CloneAsset(FbxObject* asset, FbxObject* container)
{
    if (asset == nullptr) return nullptr;
    FbxCloneManager::CloneSet set;
    const FbxCloneSetEntry entry(FbxCloneManager::kConnectToClone, 0, 1);
    // The asset goes into the set itself, since the clone is looked up under the original's
    // pointer once Clone has run.
    FbxCloneManager::Insert(set, asset, entry);
    const FbxObjectQuery criteria = DependencyQuery();
    FbxCloneManager::AddDependents(set, asset, entry, &criteria, kDependencyDepth);
    FbxCloneManager::Clone(set, container);
    const auto found = set.find(asset);
    return found != set.end() ? found->second.clone : nullptr;
}

// ---- localisation ----

FbxXliffLocalization* FbxLibrary::GetLocalizationManager()
{
    if (mLocalization == nullptr) {
        void* block = MemAllocate(sizeof(FbxXliffLocalization));
        // A failed allocation leaves the member null, so a later call tries again; Localize then
        // falls back to the base class.
        if (block == nullptr) return nullptr;
        mLocalization = ::new (block) FbxXliffLocalization();
        // Listed with the manager, its texts translate for every object and follow the manager's language.
        if (FbxManager* manager = GetManager()) manager->AddLocalization(mLocalization);
    }
    const FbxText prefix = GetLocalizationPrefix();
    // The base name is taken once: after it is set, a later change of prefix has no effect here.
    // While the prefix is empty the step is put off to a later call.
    if (!prefix.IsEmpty() && mLocalization->GetBaseName().IsEmpty()) {
        mLocalization->SetBaseName(FbxPathTools::GetFileName(prefix.GetChars(), true).GetChars());
        const FbxText folder = GetLocalizationFolder(this, prefix.GetChars());
        if (!folder.IsEmpty()) mLocalization->SetFolder(folder.GetChars());
        mLocalization->Forget();
    }
    return mLocalization;
}

FbxText FbxLibrary::GetLocalizationFolder(const FbxLibrary* library, const char* prefix)
{
    FbxText name(prefix);
    // "FBXASSET" becomes "FBXASSET-", while "props-" stays as it is. The empty test comes first so
    // that CharAt is not asked for position -1.
    if (!name.IsEmpty() && name.CharAt(name.GetLength() - 1) != '-') name += "-";
    const FbxManager* manager = library != nullptr ? library->GetManager() : nullptr;
    // A null library gives no manager and so no resolver, which ends in the empty text below.
    const FbxXRefResolver* resolver = manager != nullptr ? manager->GetXRefResolver() : nullptr;
    FbxText found;
    if (resolver == nullptr || !resolver->FindLocalizationFile(name.GetChars(), "xlf", library, found))
        return FbxText();
    return FbxPathTools::GetFolderName(found.GetChars());
}

const char* FbxLibrary::Localize(const char* id, const char* defaultText) const
{
    // The cast is needed because the first call may create the localisation object, which changes
    // the library inside a const method.
    FbxXliffLocalization* localization = const_cast<FbxLibrary*>(this)->GetLocalizationManager();
    FbxXliffLanguage* language = localization != nullptr ? localization->GetCurrentLanguage() : nullptr;
    // HasText is asked first so that an unknown id goes on to the object's own translation instead
    // of ending here with the default text. A null id takes that path too.
    if (language != nullptr && id != nullptr && language->HasText(id)) return language->GetText(id, defaultText);
    return FbxObject::Localize(id, defaultText);
}

// ---- holder ----

void FbxObjectHolder::DestroyHeld()
{
    // Clearing the pointer lets the holder's destructor run after an explicit call without
    // destroying the object twice.
    if (mObject != nullptr) mObject->Destroy();
    mObject = nullptr;
}

} // namespace Tessarine::fbx
