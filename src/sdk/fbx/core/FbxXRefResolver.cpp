#include "sdk/fbx/core/FbxXRefResolver.h"

#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxPathLists.h"

namespace Tessarine::fbx {

namespace {

bool IsEmptyText(const char* s) { return !s || !*s; }

bool HasFolderPart(const char* name) { return FbxText(name).FindOneOf("/\\") >= 0; }

// A path of this system ("/home/x") in the form the path rules take as absolute ("C:\home\x"): as it is,
// it would count as relative, be searched for inside the folders and lose its root when cleaned.
FbxText RootedForm(const char* path)
{
    return FbxPathTools::IsDiskPath(path) ? FbxPathTools::FromSystemPath(path) : FbxText(path);
}

} // namespace

FbxXRefResolver::~FbxXRefResolver() { RemoveAllFolders(); }

bool FbxXRefResolver::AddFolder(const char* key, const char* folder)
{
    if (IsEmptyText(key) || IsEmptyText(folder)) return false;
    for (const Entry& entry : mEntries) {
        if (entry.key.Compare(key) == 0) return false;
    }
    mEntries.push_back(Entry{FbxText(key), FbxText(folder)});
    return true;
}

bool FbxXRefResolver::RemoveFolder(const char* key)
{
    if (!key) return false;
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it->key.Compare(key) == 0) {
            mEntries.erase(it);
            return true;
        }
    }
    return false;
}

bool FbxXRefResolver::RemoveAllFolders()
{
    mEntries.clear();
    return true;
}

bool FbxXRefResolver::SearchFolders(const char* name, FbxText& out) const
{
    for (const Entry& entry : mEntries) {
        const FbxText candidate = FbxPathTools::Join(RootedForm(entry.folder.GetChars()).GetChars(), name, true);
        if (FbxFileTools::Exists(candidate.GetChars())) {
            out = candidate;
            return true;
        }
    }
    return false;
}

bool FbxXRefResolver::FindInFolders(const char* givenName, FbxText& out) const
{
    if (IsEmptyText(givenName)) {
        out = FbxText();
        return false;
    }
    const FbxText rooted = RootedForm(givenName);
    const char* name = rooted.GetChars();
    if (!FbxPathTools::IsRelative(name)) {
        out = FbxPathTools::Clean(name);
        return FbxFileTools::Exists(out.GetChars());
    }
    if (SearchFolders(name, out)) return true;
    if (HasFolderPart(name)) {
        const FbxText bare = FbxLastPathComponent(name);
        if (!bare.IsEmpty() && SearchFolders(bare.GetChars(), out)) return true;
    }
    out = FbxPathTools::Clean(name);
    return false;
}

bool FbxXRefResolver::ResolveInDocument(const char* path, const FbxObject* document, FbxText& out) const
{
    // Documents keep no search folders yet; when they do, they come before the list.
    (void)document;
    if (IsEmptyText(path)) return false;
    if (FbxFileTools::Exists(path)) {
        out = FbxText(path);
        return true;
    }
    FbxText found;
    if (!FbxPathTools::IsDiskPath(path) && FbxPathTools::IsRelative(path)) {
        if (FindInFolders(path, found)) {
            out = found;
            return true;
        }
        return false;
    }
    // An absolute path that is not there may still name a file kept beside the others.
    const FbxText bare = FbxLastPathComponent(path);
    if (!bare.IsEmpty() && SearchFolders(bare.GetChars(), found)) {
        out = found;
        return true;
    }
    return false;
}

bool FbxXRefResolver::ResolvePathEntry(const FbxObjectProperty& property, int index, FbxText& out) const
{
    if (!property.IsValid() || index < 0 || index >= GetPathListCount(property)) return false;
    FbxText entry;
    GetPathListEntry(entry, property, index);
    const FbxObject* owner = property.GetOwnerObject();
    return ResolveInDocument(entry.GetChars(), owner ? owner->GetDocument() : nullptr, out);
}

bool FbxXRefResolver::FindLocalizationFile(const char* baseName, const char* extension, const FbxObject* document,
                                           FbxText& out) const
{
    if (IsEmptyText(baseName)) return false;
    FbxText name(baseName);
    if (!IsEmptyText(extension)) {
        if (extension[0] != '.') name += '.';
        name += extension;
    }
    return ResolveInDocument(name.GetChars(), document, out);
}

} // namespace Tessarine::fbx
