/*
 * Copies the files named by "XRefUrl" properties into one output folder and points the properties
 * at the copies. ProcessCollectionBegin makes the folder; ProcessSingleObject then passes each
 * property through the virtual IsCopyableReferenceProperty and hands the accepted ones to
 * ProcessPathProperty, which resolves, copies and rebuilds the list entry by entry. The
 * user-library variant changes that filter and adds the flags it reads, while the copying stays
 * the same. With tracking on, earlier texts collect in mUpdated, from which RevertPropertyChanges
 * restores them.
 */
#include "sdk/fbx/scene/FbxProcessorXRefCopy.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxPathLists.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxLibrary.h"

#include <cstring>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxProcessorXRefCopy, ProcessorXRefCopy);
FBX_IMPLEMENT_CLASS(FbxProcessorXRefCopyUserLibrary, ProcessorXRefCopyUserLibrary);

namespace {

bool XRefIsUrlProperty(const FbxObjectProperty& property)
{
    FbxValueType dataType;
    property.GetDataType(dataType);
    const char* name = dataType.GetName();
    return name != nullptr && std::strcmp(name, "XRefUrl") == 0;
}

// Whether a cleaned relative path climbs above the folder it is joined to (a ".." piece that cleaning could not
// fold away).
bool XRefClimbsOut(const char* path)
{
    const char* piece = path;
    for (const char* at = path;; ++at) {
        if (*at == '\\' || *at == '/' || *at == '\0') {
            // A piece counts only when it is exactly "..": "../a.png" climbs, "..a/b.png" does
            // not. The test comes before the end-of-text check so that a closing ".." is seen too.
            if (at - piece == 2 && piece[0] == '.' && piece[1] == '.') return true;
            if (*at == '\0') return false;
            piece = at + 1;
        }
    }
}

// The name a copy takes inside the output folder: a relative entry as it stands, unless it would leave the folder;
// otherwise (absolute or climbing) only its file name. Empty when no usable name remains.
FbxText XRefKeptName(const FbxText& entry)
{
    if (FbxPathTools::IsRelative(entry.GetChars()) && !entry.IsEmpty() && !XRefClimbsOut(entry.GetChars())) {
        return entry;
    }
    FbxText name = FbxPathTools::GetFileName(entry.GetChars(), true);
    return FbxIsPlainFileName(name.GetChars()) ? name : FbxText();
}

// Without a manager there is nowhere to report, so nothing is built. The message is destroyed here
// only when no emitter takes it.
void XRefEmitCopyFailure(const FbxObject* owner, const FbxObjectProperty& property, const char* source,
                         const char* destination)
{
    FbxManager* manager = owner != nullptr ? owner->GetManager() : nullptr;
    if (manager == nullptr) return;
    FbxLogMsg* message = FbxLogMsg::CreateError("{object}.{property}: Unable to copy copy \"{source}\" to \"{dest}\".");
    if (message == nullptr) return;
    message->AddTextField("object", owner->GetName());
    message->AddTextField("property", property.GetHierarchicalName().GetChars());
    message->AddTextField("source", source);
    message->AddTextField("dest", destination);
    FbxMessageEmitter* emitter = manager->GetMessageEmitter();
    if (emitter != nullptr) {
        emitter->Emit(message);
    } else {
        message->Destroy();
    }
}

} // namespace

// A null name sorts as an empty one, which keeps strcmp off null pointers and the order consistent
// for the map.
bool FbxPropertyNameLess::operator()(const FbxObjectProperty& a, const FbxObjectProperty& b) const
{
    const int order = std::strcmp(a.GetNameChars() ? a.GetNameChars() : "", b.GetNameChars() ? b.GetNameChars() : "");
    if (order != 0) return order < 0;
    return a < b;
}

// ---- external-reference copy ----

FbxProcessorXRefCopy::FbxProcessorXRefCopy(FbxManager* manager, const char* name) : FbxProcessor(manager, name) {}

FbxProcessorXRefCopy::~FbxProcessorXRefCopy() = default;

void FbxProcessorXRefCopy::ConstructProperties(const FbxObject* cloneSource)
{
    FbxProcessor::ConstructProperties(cloneSource);
    // The handler is not taken over from a clone source; each new processor starts without one.
    mMissingUrlHandler = nullptr;
}

void FbxProcessorXRefCopy::InitPropertyValues(bool force)
{
    FbxProcessor::InitPropertyValues(force);
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    const FbxValueType& flag = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const FbxText empty;
    const bool yes = true;
    const bool no = false;
    OutputDirectory.StaticInit(this, "OutputDirectory", text, &empty, force);
    UpdateProperties.StaticInit(this, "UpdateProperties", flag, &yes, force);
    TrackUpdatedProperties.StaticInit(this, "TrackUpdatedProperties", flag, &no, force);
    ForceCopy.StaticInit(this, "ForceCopy", flag, &yes, force);
    CopyFileTimes.StaticInit(this, "CopyFileTimes", flag, &yes, force);
}

bool FbxProcessorXRefCopy::ProcessCollectionBegin(FbxObject*)
{
    FbxText folder;
    OutputDirectory.Get(folder);
    FbxPathTools::CreateFolder(folder.GetChars());
    // Existence decides, not the result of the creation, so a folder that was already there is a
    // success.
    return FbxPathTools::FolderExists(folder.GetChars());
}

bool FbxProcessorXRefCopy::ProcessCollectionEnd(FbxObject*) { return true; }

bool FbxProcessorXRefCopy::ProcessSingleObject(FbxObject* object)
{
    if (object == nullptr) return true;
    for (FbxObjectPropertyIterator it(object); it.IsValid(); it.Next()) {
        const FbxObjectProperty property = it.Current();
        if (IsCopyableReferenceProperty(object, property)) ProcessPathProperty(property);
    }
    return true;
}

bool FbxProcessorXRefCopy::IsCopyableReferenceProperty(FbxObject*, const FbxObjectProperty& property)
{
    return property.IsValid() && XRefIsUrlProperty(property) && !property.GetText().IsEmpty();
}

bool FbxProcessorXRefCopy::ProcessPathProperty(const FbxObjectProperty& property)
{
    if (!property.IsValid()) return true;
    // Taken before SetValue below replaces the text, since tracking needs the old one.
    const FbxText earlier = property.GetText();
    const int count = GetPathListCount(property);
    FbxText folder;
    OutputDirectory.Get(folder);
    bool copyTimes = true;
    CopyFileTimes.Get(copyTimes);
    // With no manager there is no resolver: every entry then counts as unresolved, stays as
    // written and goes to the missing-path handler.
    const FbxXRefResolver* resolver = GetManager() != nullptr ? GetManager()->GetXRefResolver() : nullptr;
    FbxText list;
    for (int i = 0; i < count; ++i) {
        FbxText entry;
        GetPathListEntry(entry, property, i);
        // For the list "tex/a.png|/x/b.png" the kept names are "tex/a.png" and "b.png"; when both
        // resolve, the property ends as "tex/a.png|b.png".
        FbxText kept = XRefKeptName(entry);
        FbxText source;
        const bool resolved = resolver != nullptr && resolver->ResolvePathEntry(property, i, source);
        if (resolved && !kept.IsEmpty()) {
            const FbxText destination = FbxPathTools::Join(folder.GetChars(), kept.GetChars(), true);
            // A source that already lies at its destination must not be copied onto itself. The
            // comparison is by text.
            if (std::strcmp(destination.GetChars(), source.GetChars()) != 0
                && ShouldCopyFile(destination.GetChars(), source.GetChars())) {
                // A kept relative name can carry subfolders, such as "tex" in "tex/a.png", which
                // the copy needs in place.
                FbxPathTools::CreateFolder(FbxPathTools::GetFolderName(destination.GetChars()).GetChars());
                if (FbxProcessorIsRegularFile(source.GetChars())
                    && FbxFileTools::Copy(destination.GetChars(), source.GetChars())) {
                    if (copyTimes) {
                        // ShouldCopyFile compares these times when "ForceCopy" is off; without the
                        // source's time on the copy, an unchanged file would look different on the
                        // next run.
                        FbxFileTools::SetModificationTime(destination.GetChars(),
                                                          FbxFileTools::GetModificationTime(source.GetChars()));
                    }
                } else {
                    XRefEmitCopyFailure(property.GetOwnerObject(), property, source.GetChars(), destination.GetChars());
                }
            }
        } else {
            // Unresolved (or with no name that fits in the folder): kept as written, nothing copied.
            kept = entry;
            // An entry that resolved but has no usable name is not missing, so the handler does
            // not hear of it.
            if (!resolved && mMissingUrlHandler != nullptr) mMissingUrlHandler->MissingUrl(entry, property);
        }
        // Every entry adds its piece, copied or not, so the rewritten list keeps the count and
        // order of the old one.
        if (i > 0) list += "|";
        list += kept;
    }
    bool update = true;
    UpdateProperties.Get(update);
    if (update) {
        bool track = false;
        TrackUpdatedProperties.Get(track);
        // emplace leaves an existing record alone, so a property processed twice still reverts to
        // its oldest text, not to the result of the first run.
        if (track) mUpdated[property.GetOwnerObject()].emplace(property, earlier);
        FbxObjectProperty target = property;
        target.SetValue(&list, kFbxTextType, true);
    }
    return true;
}

// The checks run from cheap to decisive: existence first, because times and sizes mean nothing for
// a missing copy, then times, then sizes when the times agree. Times are compared in 32 bits, so
// 1000 and 4294968296 count as equal and the sizes decide.
bool FbxProcessorXRefCopy::ShouldCopyFile(const char* destination, const char* source) const
{
    bool force = true;
    ForceCopy.Get(force);
    if (force) return true;
    if (!FbxFileTools::Exists(destination)) return true;
    if (static_cast<int32_t>(FbxFileTools::GetModificationTime(destination))
        != static_cast<int32_t>(FbxFileTools::GetModificationTime(source))) {
        return true;
    }
    return FbxFileTools::GetSize(destination) != FbxFileTools::GetSize(source);
}

// Only properties rewritten while both "UpdateProperties" and "TrackUpdatedProperties" were on
// have a record. The map is keyed by plain object pointers, so call this while those objects still
// exist. The copied files stay in the folder.
void FbxProcessorXRefCopy::RevertPropertyChanges()
{
    for (auto& object : mUpdated) {
        for (auto& record : object.second) {
            FbxObjectProperty property = record.first;
            property.SetValue(&record.second, kFbxTextType, true);
        }
    }
}

// ---- user-library variant ----

FbxProcessorXRefCopyUserLibrary::FbxProcessorXRefCopyUserLibrary(FbxManager* manager, const char* name)
    : FbxProcessorXRefCopy(manager, name)
{
}

FbxProcessorXRefCopyUserLibrary::~FbxProcessorXRefCopyUserLibrary() = default;

void FbxProcessorXRefCopyUserLibrary::InitPropertyValues(bool force)
{
    FbxProcessorXRefCopy::InitPropertyValues(force);
    const FbxValueType& flag = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const bool yes = true;
    const bool no = false;
    CopyAllAssets.StaticInit(this, "CopyAllAssets", flag, &no, force);
    CopyExternalAssets.StaticInit(this, "CopyExternalAssets", flag, &yes, force);
    CopyAbsoluteUrlAssets.StaticInit(this, "CopyAbsoluteUrlAssets", flag, &no, force);
}

bool FbxProcessorXRefCopyUserLibrary::ResolvesInDocument(const FbxObject* object, const char* path)
{
    if (object == nullptr) return false;
    // A fresh resolver is used rather than the manager's; the path it finds is dropped, as only
    // success matters here.
    const FbxXRefResolver resolver;
    FbxText found;
    return resolver.ResolveInDocument(path, object->GetDocument(), found);
}

bool FbxProcessorXRefCopyUserLibrary::IsSystemLibraryDocument(const FbxObject* object)
{
    if (object == nullptr) return false;
    const FbxLibrary* library = FbxLibrary::Cast(object->GetDocument());
    return library != nullptr && library->IsSystemLibrary();
}

// The first rule that applies decides: the base filter, "CopyAllAssets", absolute paths, the
// "CopyExternalAssets" switch, then system libraries. Moving a rule changes which files are
// copied.
bool FbxProcessorXRefCopyUserLibrary::IsCopyableReferenceProperty(FbxObject* object, const FbxObjectProperty& property)
{
    if (!FbxProcessorXRefCopy::IsCopyableReferenceProperty(object, property)) return false;
    bool value = false;
    if (CopyAllAssets.Get(value) && value) return true;
    const FbxText text = property.GetText();
    if (text.IsEmpty()) return false;
    if (!FbxPathTools::IsRelative(text.GetChars())) {
        value = false;
        CopyAbsoluteUrlAssets.Get(value);
        return value;
    }
    bool external = true;
    CopyExternalAssets.Get(external);
    // With the switch off, "tex/a.png" is copied only if the object's own document can supply it;
    // the system-library checks below are not reached.
    if (!external) return ResolvesInDocument(object, text.GetChars());
    if (IsSystemLibraryDocument(object)) return false;
    FbxValueType dataType;
    property.GetDataType(dataType);
    // Instance chains come from files: the walk is bounded so that a loop cannot hold it.
    int steps = 0;
    // Looks for a system library that already supplies the file. If the object is an instance of a
    // source in such a library, the source has the same property and "tex/a.png" resolves in its
    // document, nothing is copied. Reaching the end of the chain or the step limit means copy.
    for (const FbxObject* source = object != nullptr ? object->GetInstanceSource() : nullptr;
         source != nullptr && steps < 4096; source = source->GetInstanceSource(), ++steps) {
        const FbxObjectProperty twin = source->FindProperty(property.GetNameChars(), dataType, true);
        // A source without a property of this name and type ends the search: the sources behind it
        // are not consulted and the file is copied.
        if (!twin.IsValid()) return true;
        if (IsSystemLibraryDocument(source) && ResolvesInDocument(source, text.GetChars())) return false;
    }
    return true;
}

} // namespace Tessarine::fbx
