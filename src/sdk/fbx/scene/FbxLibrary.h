#pragma once
// FbxLibrary: a document of reusable assets (lights, surface materials, textures) in a tree of sub-libraries. A
// library can be marked as a system library, localises texts through its own XLIFF tables, and can take over the
// assets of another library, copying the files they refer to into a media folder beside its source file.

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/scene/FbxDocument.h"

namespace Tessarine::fbx {

class FbxXliffLocalization;

// Criteria on implementations (shading language and version, render API and version; "*" matches any). The
// library's filtered asset count and look-up take one; it does not narrow what they answer.
class FbxImplementationFilter {
public:
    FbxImplementationFilter(const char* language = "*", const char* languageVersion = "*", const char* api = "*",
                            const char* apiVersion = "*")
        : mCriteria{FbxText(language), FbxText(languageVersion), FbxText(api), FbxText(apiVersion)}
    {
    }
    const FbxText& GetCriterion(int32_t index) const { return mCriteria[index < 0 || index > 3 ? 0 : index]; }

private:
    FbxText mCriteria[4];
};

class FbxLibrary : public FbxDocument {
public:
    FBX_DECLARE_CLASS(FbxLibrary);

    ~FbxLibrary() override;
    // The library's translation of the id when its string table knows it, else the object's.
    const char* Localize(const char* id, const char* defaultText = nullptr) const override;
    // The document's properties, then "SystemLibrary" false and "LocalizationPrefix" empty on the document
    // information.
    void ConstructProperties(const FbxObject* cloneSource) override;
    // Destroys the localisation object, then the document's teardown.
    void Teardown(bool recursive) override;

    // The object when it is a library (or derived), else null.
    static FbxLibrary* Cast(FbxObject* object);

    // --- sub-libraries: library sources of the root property ---
    // The first library destination, or null.
    FbxLibrary* GetParentLibrary() const;
    bool AddSubLibrary(FbxLibrary* library);
    bool RemoveSubLibrary(FbxLibrary* library);
    int32_t GetSubLibraryCount() const;
    FbxLibrary* GetSubLibrary(int32_t index) const;

    // --- settings on the document information (none: false, empty text) ---
    bool SetSystemLibrary(bool systemLibrary);
    bool IsSystemLibrary() const;
    bool SetLocalizationPrefix(const char* prefix);
    // The prefix, "FBXASSET" when unset or empty; the empty text without document information.
    FbxText GetLocalizationPrefix() const;

    // --- assets: members that are shading elements ---
    // Whether the object is a light, a surface material or a texture (or of a class derived from one).
    static bool IsShadingElement(const FbxObject* object);
    // The query matching lights, surface materials, textures and environments, derived classes included.
    static void ShadingElementCriteria(FbxObjectQuery& criteria);
    static bool IsAsset(const FbxObject* object) { return IsShadingElement(object); }
    // Connects an asset as a member; false for other objects.
    bool AddAsset(FbxObject* asset);
    bool RemoveAsset(FbxObject* asset);
    // The plain forms pass a filter of four "*".
    int32_t GetAssetCount() const;
    // The index-th asset member in connection order; null when there are fewer.
    FbxObject* GetAsset(int32_t index) const;
    // The same with an implementation filter, which leaves the answer as it is.
    int32_t CountAssets(const FbxImplementationFilter& filter) const;
    FbxObject* GetAssetAt(int32_t index, const FbxImplementationFilter& filter) const;

    // --- import and clone ---
    // Objects whose class is neither exactly FbxCollection nor exactly FbxGlobalSettings.
    static FbxObjectQuery DefaultImportCriteria();
    // Whether an object is followed as a dependent: anything but binding tables and implementations.
    static bool IsDependency(const FbxObject* object);
    bool ImportAssets(FbxLibrary* source);
    // Moves the source's members that match the criteria, with what they depend on (sources of their properties,
    // 255 levels deep), into this library; their files are copied into "<source document url>.fbm" when this
    // library has a source document. True when no matching member is left in the source.
    bool ImportAssetsMatching(FbxLibrary* source, const FbxObjectQuery& criteria);
    // The asset cloned with its dependents into the container; null when it could not be cloned.
    static FbxObject* CloneAsset(FbxObject* asset, FbxObject* container);

    // --- localisation ---
    // Made on first use; its base name and folder are set from the first non-empty prefix.
    FbxXliffLocalization* GetLocalizationManager();
    // The folder of the localisation file "<prefix>-" (a prefix ending in '-' is used as it is) with extension
    // "xlf" found by the manager's resolver; empty when none.
    static FbxText GetLocalizationFolder(const FbxLibrary* library, const char* prefix);

protected:
    friend class FbxObject;
    FbxLibrary(FbxManager* manager, const char* name);

private:
    FbxObjectProperty InfoProperty(const char* name) const;
    FbxXliffLocalization* mLocalization = nullptr;
};

// Holds one object and destroys it when released.
class FbxObjectHolder {
public:
    explicit FbxObjectHolder(FbxObject* object = nullptr) : mObject(object) {}
    ~FbxObjectHolder() { DestroyHeld(); }
    FbxObjectHolder(const FbxObjectHolder&) = delete;
    FbxObjectHolder& operator=(const FbxObjectHolder&) = delete;
    FbxObject* Get() const { return mObject; }
    void DestroyHeld();

private:
    FbxObject* mObject;
};

} // namespace Tessarine::fbx
