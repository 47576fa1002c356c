#pragma once
// FbxIOSettings: the option tree that importers, exporters, readers and writers read their options from. Every
// option is a property of the object; the object's root property is the tree's root "IOSRoot", and an option is
// addressed by the names from the root down joined with "|" ("Import|AdvOptGrp|Cache|CacheSize"). When the object
// builds its properties it asks its manager for the default trees: the import tree, the export tree, then the
// options of every registered reader and writer.
//
// Typed reads answer the caller's default when the path names no option (or the option cannot be read as that
// type); typed writes answer false and change nothing then. Beside the tree the object keeps the motion state of
// each direction (the frame rate the motion-file readers and writers share, and the skeleton description the
// skeleton formats hand on) and answers where the user's own folders are.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxClassCreation.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

class FbxValueType;
class FbxIOSettings;
// The skeleton description of the skeleton-file formats; the settings only hold it for them.
class FbxAsfSkeleton;
// Releases a skeleton description the settings hold as owned.
using FbxAsfSkeletonRelease = void (*)(FbxAsfSkeleton* description);

// The information record the settings attach to each entry as the property's user data: three words for the
// settings' front ends (0 until they set them) and seven texts, the first of which is the entry's label (its name
// when the label is empty) as it was when the record was attached.
class FbxIOSettingsPropertyInfo {
public:
    static constexpr int kTextCount = 7;

    FbxIOSettingsPropertyInfo();
    ~FbxIOSettingsPropertyInfo();
    FbxIOSettingsPropertyInfo(const FbxIOSettingsPropertyInfo&) = delete;
    FbxIOSettingsPropertyInfo& operator=(const FbxIOSettingsPropertyInfo&) = delete;

    static void* operator new(std::size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    int32_t fields[3] = {0, 0, 0};
    FbxStringList texts;
};

// The motion state of one direction (import or export): the time mode the motion files are read or written in,
// the skeleton description the last skeleton file left, and the direction. The frame rate itself lives in the
// direction's "...|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate" option, which the motion formats declare.
class FbxMotionIOState {
public:
    FbxMotionIOState(FbxIOSettings& owner, bool exportState);
    ~FbxMotionIOState();
    FbxMotionIOState(const FbxMotionIOState&) = delete;
    FbxMotionIOState& operator=(const FbxMotionIOState&) = delete;

    // Stores the direction and the module-wide default time mode, writes that mode's rate into MotionFrameRate,
    // and lets go of the held skeleton description: released when it was handed over as owned and
    // MotionASFSceneOwned is true or absent (a description handed over as not owned is never released here).
    void Reset(bool exportState);
    // Holds the description (releasing an owned one held before, unless it is the same) and writes the owned flag
    // into MotionASFSceneOwned. The release operation is how an owned description is destroyed; without one an
    // owned description is only dropped.
    void SetAsfSkeleton(FbxAsfSkeleton* description, bool owned, FbxAsfSkeletonRelease release = nullptr);
    FbxAsfSkeleton* GetAsfSkeleton() const { return mSkeleton; }
    bool IsAsfSkeletonOwned() const { return mSkeletonOwned; }
    FbxAsfSkeletonRelease GetAsfSkeletonRelease() const { return mRelease; }
    // A mode 1 to 17 that has frames (not 7) is stored and its rate written into MotionFrameRate. Otherwise a
    // positive finite rate selects the first mode whose rate lies within 0.001 of it (mode 0 when none does) and
    // the rate is written; anything else changes nothing.
    void SetTimeMode(int timeMode, double frameRate);
    int GetTimeMode() const { return mTimeMode; }
    bool IsExport() const { return mExport; }
    // One frame of the stored mode; with mode 0, 1 / MotionFrameRate seconds. A rate that is absent, not positive
    // or not finite gives one frame of the module-wide default mode instead of a zero or endless frame.
    FbxTickTime GetFramePeriod() const;

    // The option paths of this direction.
    const char* FrameRatePath() const;
    const char* SkeletonOwnedPath() const;

private:
    void ReleaseSkeleton();

    FbxIOSettings* mOwner;
    int mTimeMode = 0;
    bool mExport;
    FbxAsfSkeleton* mSkeleton = nullptr;
    FbxAsfSkeletonRelease mRelease = nullptr;
    bool mSkeletonOwned = false;
};

// The user's own folders. On Linux they are the XDG user folders: XDG_<KIND>_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (XDG_CONFIG_HOME defaults to $HOME/.config), else $HOME/<default name>; the
// configuration and data folders are $XDG_CONFIG_HOME and $XDG_DATA_HOME (default $HOME/.local/share).
enum class FbxUserFolder : int {
    Desktop,     // XDG_DESKTOP_DIR, "Desktop"
    Documents,   // XDG_DOCUMENTS_DIR, "Documents"
    Download,    // XDG_DOWNLOAD_DIR, "Downloads"
    Music,       // XDG_MUSIC_DIR, "Music"
    Pictures,    // XDG_PICTURES_DIR, "Pictures"
    PublicShare, // XDG_PUBLICSHARE_DIR, "Public"
    Templates,   // XDG_TEMPLATES_DIR, "Templates"
    Videos,      // XDG_VIDEOS_DIR, "Videos"
    Config,      // XDG_CONFIG_HOME
    Data,        // XDG_DATA_HOME
};

class FbxIOSettings : public FbxObject {
public:
    // The name of the tree's root in option paths.
    static constexpr const char* kRootName = "IOSRoot";

    // Property flag bits set on options. Every entry made here carries kEntryFlag; an entry made with a false
    // first, second or third switch carries kSwitchAFlag, kSwitchBFlag or kSwitchCFlag.
    static constexpr uint32_t kEntryFlag = 1u << 16;
    static constexpr uint32_t kSwitchAFlag = 1u << 22;
    static constexpr uint32_t kSwitchBFlag = 1u << 6;
    static constexpr uint32_t kSwitchCFlag = 1u << 15;

    // StaticClassId: the class id of "FbxIOSettings" (null while no manager is alive). Create: a new settings
    // object through the manager, filled with the default trees; null without a manager.
    FBX_DECLARE_CLASS(FbxIOSettings);
    // The base step, then (unless the properties are instanced from a clone source) the manager's trees.
    void ConstructProperties(const FbxObject* cloneSource) override;
    // Detaches and frees the entries' information records, then the base step (which destroys the entries).
    void Teardown(bool recursive) override;

    // ---- Building the tree ----
    // A top-level entry (a child of the root). Invalid for a null or empty name or an invalid type.
    FbxObjectProperty AddRoot(const char* name, const FbxValueType& dataType, const char* label = nullptr);
    // An entry below the parent; invalid when the parent is invalid or not this object's.
    FbxObjectProperty AddGroup(const FbxObjectProperty& parent, const char* name, const FbxValueType& dataType,
                               const char* label = nullptr, bool switchA = true, bool switchB = true,
                               bool switchC = true);
    // As AddGroup, with a default value: a pointer to a value of the data type's basic type (an FbxText for the
    // text types), or null to leave the value unset.
    FbxObjectProperty AddOption(const FbxObjectProperty& parent, const char* name, const FbxValueType& dataType,
                                const char* label = nullptr, const void* defaultValue = nullptr, bool switchA = true,
                                bool switchB = true, bool switchC = true);
    // As AddOption, and the option's value bounds.
    FbxObjectProperty AddOptionWithLimits(const FbxObjectProperty& parent, const char* name,
                                          const FbxValueType& dataType, const char* label, const void* defaultValue,
                                          double minimum, double maximum, bool switchA = true, bool switchB = true,
                                          bool switchC = true);

    // ---- Reading ----
    // The entry at a "|"-separated path from the root; a leading "IOSRoot|" is skipped and "IOSRoot" alone is the
    // root. Names compare with case. Invalid when a part is missing, for a null or empty path, and for empty parts.
    FbxObjectProperty FindOption(const char* path) const;
    // The option's property, as FindOption (the writers read list options through it).
    FbxObjectProperty GetOptionProperty(const char* path) const { return FindOption(path); }

    // The option's value; the default when the option is absent or cannot be read as that type.
    bool GetBoolOption(const char* path, bool defaultValue = false) const;
    int GetIntOption(const char* path, int defaultValue = 0) const;
    double GetDoubleOption(const char* path, double defaultValue = 0.0) const;
    FbxText GetTextOption(const char* path, const char* defaultValue = "") const;
    // The selected item's index.
    int GetEnumOption(const char* path, int defaultValue = 0) const;
    FbxTickTime GetTimeOption(const char* path, FbxTickTime defaultValue = FbxTickTime()) const;

    // ---- Writing ----
    // Each writes the option and answers true; false (nothing written) when the path names no option or the option
    // does not take the value. Numbers are clamped into an option's bounds; an enum option with items takes only
    // the index of one of them.
    bool SetBoolOption(const char* path, bool value);
    bool SetIntOption(const char* path, int value);
    bool SetDoubleOption(const char* path, double value);
    bool SetTextOption(const char* path, const char* value);
    bool SetEnumOption(const char* path, int value);
    bool SetTimeOption(const char* path, FbxTickTime value);

    // ---- Entry information ----
    // Attaches a new information record to the entry (destroying the one these settings attached before); null
    // for an invalid entry or one of another object. Every entry made here gets one.
    FbxIOSettingsPropertyInfo* AttachPropertyInfo(const FbxObjectProperty& entry);
    // The entry's record, null when it has none.
    FbxIOSettingsPropertyInfo* GetPropertyInfo(const FbxObjectProperty& entry) const;

    // ---- Motion files ----
    FbxMotionIOState& ImportMotionState() { return mImportMotion; }
    FbxMotionIOState& ExportMotionState() { return mExportMotion; }
    // The import or export state's SetTimeMode and GetFramePeriod.
    void SetImportFrameRate(int timeMode, double frameRate) { mImportMotion.SetTimeMode(timeMode, frameRate); }
    void SetExportFrameRate(int timeMode, double frameRate) { mExportMotion.SetTimeMode(timeMode, frameRate); }
    FbxTickTime GetImportFramePeriod() const { return mImportMotion.GetFramePeriod(); }
    FbxTickTime GetExportFramePeriod() const { return mExportMotion.GetFramePeriod(); }

    // ---- User folders ----
    // The folder in the library's path form for system folders ("C:" and '\' separators, as the temporary
    // folder), without a trailing separator; empty when no home folder is known. Read afresh on every call.
    static FbxText GetUserFolder(FbxUserFolder kind);

protected:
    friend class FbxObject;
    FbxIOSettings(FbxManager* manager, const char* name);
    ~FbxIOSettings() override;

private:
    // Destroys the record when it is one of these settings', detaching it from its entry first.
    void DestroyPropertyInfo(const FbxIOSettingsPropertyInfo* info);
    // Detaches and frees every record.
    void DestroyAllPropertyInfos();

    FbxMotionIOState mImportMotion;
    FbxMotionIOState mExportMotion;
    // The information records attached by these settings with their entries, owned here (entries never own their
    // user data).
    struct PropertyInfoSlot {
        FbxIOSettingsPropertyInfo* info;
        FbxObjectProperty entry;
    };
    FbxDynArray<PropertyInfoSlot> mPropertyInfos;

    FbxObjectProperty AddEntry(const FbxObjectProperty& parent, const char* name, const FbxValueType& dataType,
                               const char* label, const void* defaultValue, bool switchA, bool switchB, bool switchC);
};

} // namespace Tessarine::fbx
