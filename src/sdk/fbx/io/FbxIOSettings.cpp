/*
 * Holds import and export options as a tree of properties reached by "|"-separated paths, and
 * resolves the user's desktop, config and similar folders from the environment. Entries are
 * created through AddEntry, which also attaches an information record whose ownership stays with
 * the settings object. Typed getters and setters all go through FindOption, so a bad path yields
 * the default or false. Two motion states, one per direction, keep a time mode and a skeleton
 * description and mirror both into options of their owner. Teardown has to drop the records while
 * the entries still exist, since each record is also referenced from its entry's user data.
 */
#include "sdk/fbx/io/FbxIOSettings.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

// True when a "|"-separated path has an empty part (a leading, trailing or doubled separator).
bool HasEmptyPart(const char* path)
{
    // The loop below tests only what follows a separator, so a leading one needs its own check. An
    // empty path returns false here; FindOption tests for that separately.
    if (*path == '|') return true;
    for (const char* at = path; *at; ++at) {
        // Reading at[1] stays in range because *at is not the terminator. "a||b" matches at the
        // first separator, "a|" at its last character.
        if (*at == '|' && (at[1] == '|' || at[1] == '\0')) return true;
    }
    return false;
}

// The option's value read as the basic type, or the default.
template <class T>
T ReadOption(const FbxIOSettings& settings, const char* path, int32_t basicType, T defaultValue)
{
    // A null, empty or malformed path gives an invalid property here, so callers need no path
    // check of their own.
    const FbxObjectProperty option = settings.FindOption(path);
    T value{};
    if (option.IsValid() && option.GetValue(&value, basicType)) return value;
    return defaultValue;
}

// A number moved into the option's bounds, where it has them.
double ClampToBounds(const FbxObjectProperty& option, double value)
{
    // The upper bound is applied last, so it wins if the two ever cross. With bounds 0 and 10, a
    // value of 12 becomes 10 and -3 becomes 0.
    if (option.HasLowerBound()) value = std::max(value, option.GetLowerBound());
    if (option.HasUpperBound()) value = std::min(value, option.GetUpperBound());
    return value;
}

// ---- XDG user folders ----

struct UserFolderRow {
    const char* key;         // the variable of user-dirs.dirs, null for the base folders
    const char* defaultName; // below the home folder
};

// Indexed directly by the integer value of FbxUserFolder, so the row order must follow that
// enumeration; value 3, for instance, picks the Music row. Rows with a null key must not reach
// ReadUserDirsEntry, which measures the key with strlen.
const UserFolderRow kUserFolderRows[] = {
        {"XDG_DESKTOP_DIR", "Desktop"},     {"XDG_DOCUMENTS_DIR", "Documents"}, {"XDG_DOWNLOAD_DIR", "Downloads"},
        {"XDG_MUSIC_DIR", "Music"},         {"XDG_PICTURES_DIR", "Pictures"},   {"XDG_PUBLICSHARE_DIR", "Public"},
        {"XDG_TEMPLATES_DIR", "Templates"}, {"XDG_VIDEOS_DIR", "Videos"},       {nullptr, ".config"},
        {nullptr, ".local/share"},
};

// The path without trailing separators (the root stays "/").
std::string TrimFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// $HOME, else the password database's home folder of the user; empty when neither gives an absolute path.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return TrimFolder(home);
    // sysconf returns -1 when the system states no limit, and the fixed size is used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : size_t(16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r reports a user without an entry by returning 0 and leaving the result null, so
    // both have to be tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    if (!found->pw_dir || found->pw_dir[0] != '/') return {};
    // pw_dir points into the local buffer; the returned string is a copy that outlives it.
    return TrimFolder(found->pw_dir);
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are ignored), else the default
// below the home folder.
std::string BaseFolder(const char* variable, const char* defaultName, const std::string& home)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return TrimFolder(value);
    // Without a home folder there is nothing to put the default under; the empty result tells the
    // caller that no folder is known.
    if (home.empty()) return {};
    return home + "/" + defaultName;
}

// The value of `key` in a user-dirs.dirs text: KEY="$HOME/path" or KEY="/path", one per line, '#' comments,
// backslash escapes inside the quotes. The last valid line wins; other forms are ignored. Empty when absent.
std::string ReadUserDirsEntry(const std::string& file, const char* key, const std::string& home)
{
    std::ifstream in(file);
    if (!in) return {};
    const size_t keyLength = std::strlen(key);
    std::string found;
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] == '#') continue;
        // This compares only the start of the line, so a longer variable name passes here too. It
        // is dropped below, where the next character that is not a blank must be '='.
        if (line.compare(at, keyLength, key) != 0) continue;
        at += keyLength;
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos || line[at] != '=') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line[at] != '"') continue;
        ++at;
        std::string value;
        bool closed = false;
        for (; at < line.size(); ++at) {
            const char c = line[at];
            if (c == '"') {
                closed = true;
                break;
            }
            // An escaped character is taken literally and skipped, so \" adds a quote to the value
            // instead of ending it. Text after the closing quote is not looked at.
            if (c == '\\' && at + 1 < line.size()) {
                value += line[++at];
                continue;
            }
            value += c;
        }
        // A value must close on its own line; an unterminated one leaves an earlier valid result
        // in place.
        if (!closed) continue;
        std::string path;
        // $HOME counts only as a whole path part: "$HOME/Audio" passes, "$HOMEX/Audio" does not.
        // With home "/home/u", the value "$HOME/Audio/" becomes "/home/u/Audio/" and is stored as
        // "/home/u/Audio".
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            path = home + value.substr(5);
        } else if (!value.empty() && value[0] == '/') {
            path = value;
        } else {
            continue;
        }
        found = TrimFolder(path);
    }
    return found;
}

} // namespace

// ---- Entry information ----

FbxIOSettingsPropertyInfo::FbxIOSettingsPropertyInfo()
{
    // Filling the slots up front lets AttachPropertyInfo set text 0 by index without adding it
    // first.
    for (int i = 0; i < kTextCount; ++i) texts.Add("");
}

FbxIOSettingsPropertyInfo::~FbxIOSettingsPropertyInfo()
{
    fields[0] = fields[1] = fields[2] = 0;
    texts.Clear();
}

// ---- Motion state ----

FbxMotionIOState::FbxMotionIOState(FbxIOSettings& owner, bool exportState) : mOwner(&owner), mExport(exportState) {}

FbxMotionIOState::~FbxMotionIOState() { ReleaseSkeleton(); }

// The path depends on mExport, so a change of direction must be made before the option is read or
// written.
const char* FbxMotionIOState::FrameRatePath() const
{
    return mExport ? "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate"
                   : "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
}

const char* FbxMotionIOState::SkeletonOwnedPath() const
{
    return mExport ? "Export|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned"
                   : "Import|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";
}

// Lets go of the held description and calls its release function only if it is owned. The members
// are cleared before that call, so a release function that comes back to this object finds nothing
// held, and a second call does nothing.
void FbxMotionIOState::ReleaseSkeleton()
{
    FbxAsfSkeleton* skeleton = mSkeleton;
    const FbxAsfSkeletonRelease release = mRelease;
    const bool owned = mSkeletonOwned;
    mSkeleton = nullptr;
    mRelease = nullptr;
    mSkeletonOwned = false;
    if (skeleton && owned && release) release(skeleton);
}

// Returns the state to the global time mode and drops the skeleton. mExport is set first because
// both option paths are chosen by it.
void FbxMotionIOState::Reset(bool exportState)
{
    mExport = exportState;
    mTimeMode = FbxTickTime::GetGlobalTimeMode();
    mOwner->SetDoubleOption(FrameRatePath(), FbxTickTime::GetFrameRate(mTimeMode));
    // The option is the caller's word on who owns the description; a held one that is not owned is only let go.
    mSkeletonOwned = mOwner->GetBoolOption(SkeletonOwnedPath(), true) && mSkeletonOwned;
    ReleaseSkeleton();
}

// Takes a new description, releasing the previous one under the ownership it was given with.
// Passing the same pointer again releases nothing and only updates the ownership and the release
// function. A null description is never marked as owned, though the option still receives the
// caller's flag.
void FbxMotionIOState::SetAsfSkeleton(FbxAsfSkeleton* description, bool owned, FbxAsfSkeletonRelease release)
{
    if (description != mSkeleton) ReleaseSkeleton();
    mSkeleton = description;
    mSkeletonOwned = description && owned;
    mRelease = description ? release : nullptr;
    mOwner->SetBoolOption(SkeletonOwnedPath(), owned);
}

// A mode with a known tick count takes precedence and frameRate is then ignored. Otherwise the
// rate is matched to a mode within 0.001, and the rate itself goes into the option, where
// GetFramePeriod can find it if the mode has no ticks.
void FbxMotionIOState::SetTimeMode(int timeMode, double frameRate)
{
    if (timeMode > 0 && FbxTickTime::TicksPerFrame(timeMode) > 0) {
        mTimeMode = timeMode;
        mOwner->SetDoubleOption(FrameRatePath(), FbxTickTime::GetFrameRate(timeMode));
        return;
    }
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // rates. Mode and option then stay as they were.
    if (!(frameRate > 0.0) || !std::isfinite(frameRate)) return;
    mTimeMode = FbxTickTime::ModeForFrameRate(frameRate, 0.001);
    mOwner->SetDoubleOption(FrameRatePath(), frameRate);
}

// Tries the time mode first, then the rate stored in the option, then the default mode. A stored
// rate of 25 gives a period of 1/25 = 0.04 seconds.
FbxTickTime FbxMotionIOState::GetFramePeriod() const
{
    if (mTimeMode > 0) {
        const int64_t ticks = FbxTickTime::TicksPerFrame(mTimeMode);
        if (ticks > 0) return FbxTickTime(ticks);
    }
    const double rate = mOwner->GetDoubleOption(FrameRatePath(), 0.0);
    if (rate > 0.0 && std::isfinite(rate)) {
        FbxTickTime period;
        period.SetSecondsDouble(1.0 / rate);
        // A very high rate can round to zero ticks; such a period is not returned, and the default
        // mode is used instead.
        if (period.Get() > 0) return period;
    }
    return FbxTickTime(FbxTickTime::TicksPerFrame(FbxTickTime::eDefaultMode));
}

// The motion states receive a reference to an object still under construction. Their constructor
// only stores its address, and it must not read or write options at that point.
FbxIOSettings::FbxIOSettings(FbxManager* manager, const char* name)
    : FbxObject(manager, name), mImportMotion(*this, false), mExportMotion(*this, true)
{
}

// The entries are gone by now (Teardown ran first); only records of settings that never had entries can be left.
FbxIOSettings::~FbxIOSettings()
{
    // The slots' entries are not touched here, unlike in DestroyAllPropertyInfos, because the
    // properties they refer to no longer exist.
    for (int i = 0; i < mPropertyInfos.GetCount(); ++i) delete mPropertyInfos[i].info;
    mPropertyInfos.Free();
}

// Records go first: clearing the user data pointers needs live entries, and the base teardown ends
// them.
void FbxIOSettings::Teardown(bool recursive)
{
    DestroyAllPropertyInfos();
    FbxObject::Teardown(recursive);
}

FBX_IMPLEMENT_CLASS(FbxIOSettings, IOSettings);

// Fills the option tree through the manager once the base class has set up the properties. Nothing
// is added without a manager or a valid root, since every entry hangs below that root.
void FbxIOSettings::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // An instance of a clone source already sees the source's options.
    FbxManager* manager = GetManager();
    if (cloneSource || !manager || !RootProperty().IsValid()) return;
    manager->FillIOSettings(*this, true);
    manager->FillIOSettings(*this, false);
    manager->FillReaderSettings(*this);
    manager->FillWriterSettings(*this);
}

// Common path of all the Add methods. The parent must belong to this object, and an invalid
// property is returned when an argument is refused or creation fails. defaultValue is read as
// dataType's own type, so it must point to a value of that type; null leaves the value unset.
FbxObjectProperty FbxIOSettings::AddEntry(const FbxObjectProperty& parent, const char* name,
                                          const FbxValueType& dataType, const char* label, const void* defaultValue,
                                          bool switchA, bool switchB, bool switchC)
{
    if (!parent.IsValid() || parent.GetOwnerObject() != this || !name || !*name || !dataType.IsValid()) return {};
    FbxObjectProperty entry = FbxObjectProperty::CreateChild(parent, dataType, name, label, false);
    if (!entry.IsValid()) return entry;
    uint32_t flags = kEntryFlag;
    // The switch flags are stored inverted: a flag is set when its switch is off. With A and C on
    // and B off, the entry gets kEntryFlag and kSwitchBFlag.
    if (!switchA) flags |= kSwitchAFlag;
    if (!switchB) flags |= kSwitchBFlag;
    if (!switchC) flags |= kSwitchCFlag;
    entry.ModifyFlag(flags, true);
    if (defaultValue) entry.SetValue(defaultValue, dataType.GetType(), false);
    AttachPropertyInfo(entry);
    return entry;
}

FbxObjectProperty FbxIOSettings::AddRoot(const char* name, const FbxValueType& dataType, const char* label)
{
    return AddEntry(RootProperty(), name, dataType, label, nullptr, true, true, true);
}

FbxObjectProperty FbxIOSettings::AddGroup(const FbxObjectProperty& parent, const char* name,
                                          const FbxValueType& dataType, const char* label, bool switchA, bool switchB,
                                          bool switchC)
{
    return AddEntry(parent, name, dataType, label, nullptr, switchA, switchB, switchC);
}

FbxObjectProperty FbxIOSettings::AddOption(const FbxObjectProperty& parent, const char* name,
                                           const FbxValueType& dataType, const char* label, const void* defaultValue,
                                           bool switchA, bool switchB, bool switchC)
{
    return AddEntry(parent, name, dataType, label, defaultValue, switchA, switchB, switchC);
}

// Limits apply only to types that support bounds; for others the entry is still created, without
// them. The default is written before the bounds are set, so it should already lie within them.
FbxObjectProperty FbxIOSettings::AddOptionWithLimits(const FbxObjectProperty& parent, const char* name,
                                                     const FbxValueType& dataType, const char* label,
                                                     const void* defaultValue, double minimum, double maximum,
                                                     bool switchA, bool switchB, bool switchC)
{
    FbxObjectProperty entry = AddEntry(parent, name, dataType, label, defaultValue, switchA, switchB, switchC);
    if (entry.IsValid() && entry.SupportsBounds()) entry.SetBounds(minimum, maximum);
    return entry;
}

// Accepts a path with or without the root's name in front; the root's name alone returns the root
// itself. A first part that merely begins with that name is left whole and looked up as an
// ordinary child.
FbxObjectProperty FbxIOSettings::FindOption(const char* path) const
{
    if (!path || !*path) return {};
    const size_t rootLength = std::strlen(kRootName);
    if (std::strncmp(path, kRootName, rootLength) == 0) {
        if (path[rootLength] == '\0') return RootProperty();
        if (path[rootLength] == '|') path += rootLength + 1;
    }
    // Catches what is left after the prefix is cut, such as a root name followed by a bare
    // separator, as well as paths like "Export||Motion".
    if (!*path || HasEmptyPart(path)) return {};
    return RootProperty().FindChildByPath(path, true);
}

FbxText FbxIOSettings::GetTextOption(const char* path, const char* defaultValue) const
{
    const FbxObjectProperty option = FindOption(path);
    FbxText value;
    if (option.IsValid() && option.GetValue(&value, kFbxTextType)) return value;
    return FbxText(defaultValue ? defaultValue : "");
}

bool FbxIOSettings::GetBoolOption(const char* path, bool defaultValue) const
{
    return ReadOption<bool>(*this, path, kFbxBoolType, defaultValue);
}

int FbxIOSettings::GetIntOption(const char* path, int defaultValue) const
{
    return ReadOption<int32_t>(*this, path, kFbxInt32Type, defaultValue);
}

double FbxIOSettings::GetDoubleOption(const char* path, double defaultValue) const
{
    return ReadOption<double>(*this, path, kFbxDoubleType, defaultValue);
}

int FbxIOSettings::GetEnumOption(const char* path, int defaultValue) const
{
    return ReadOption<int32_t>(*this, path, kFbxEnumType, defaultValue);
}

FbxTickTime FbxIOSettings::GetTimeOption(const char* path, FbxTickTime defaultValue) const
{
    return ReadOption<FbxTickTime>(*this, path, kFbxTimeType, defaultValue);
}

bool FbxIOSettings::SetBoolOption(const char* path, bool value)
{
    FbxObjectProperty option = FindOption(path);
    return option.IsValid() && option.SetValue(&value, kFbxBoolType, false);
}

bool FbxIOSettings::SetIntOption(const char* path, int value)
{
    FbxObjectProperty option = FindOption(path);
    if (!option.IsValid()) return false;
    // The bounds are doubles: clamp in double, then back into the int range.
    const double bounded = std::clamp(ClampToBounds(option, double(value)), double(INT32_MIN), double(INT32_MAX));
    const int32_t clamped = int32_t(bounded);
    return option.SetValue(&clamped, kFbxInt32Type, false);
}

bool FbxIOSettings::SetDoubleOption(const char* path, double value)
{
    FbxObjectProperty option = FindOption(path);
    if (!option.IsValid()) return false;
    // NaN has no place between bounds.
    if (std::isnan(value) && (option.HasLowerBound() || option.HasUpperBound())) return false;
    const double clamped = std::isnan(value) ? value : ClampToBounds(option, value);
    return option.SetValue(&clamped, kFbxDoubleType, false);
}

bool FbxIOSettings::SetTextOption(const char* path, const char* value)
{
    FbxObjectProperty option = FindOption(path);
    const FbxText text(value ? value : "");
    return option.IsValid() && option.SetValue(&text, kFbxTextType, false);
}

bool FbxIOSettings::SetEnumOption(const char* path, int value)
{
    FbxObjectProperty option = FindOption(path);
    if (!option.IsValid()) return false;
    const int32_t count = option.GetEnumCount();
    // An enumeration with 3 entries accepts 0 to 2, and anything else is refused, not clamped.
    // When no entries are listed, the index is stored unchecked.
    if (count > 0 && (value < 0 || value >= count)) return false;
    const int32_t index = value;
    return option.SetValue(&index, kFbxEnumType, false);
}

bool FbxIOSettings::SetTimeOption(const char* path, FbxTickTime value)
{
    FbxObjectProperty option = FindOption(path);
    return option.IsValid() && option.SetValue(&value, kFbxTimeType, false);
}

// ---- Entry information ----

void FbxIOSettings::DestroyPropertyInfo(const FbxIOSettingsPropertyInfo* info)
{
    for (int i = 0; i < mPropertyInfos.GetCount(); ++i) {
        // A copy, not a reference: the slot is still needed for the delete after RemoveAt has
        // taken it out of the array.
        PropertyInfoSlot slot = mPropertyInfos[i];
        if (slot.info != info) continue;
        // The entry may have been given other user data since; only a pointer to this very record
        // is cleared.
        if (slot.entry.GetUserDataPointer() == slot.info) slot.entry.SetUserDataPointer(nullptr);
        mPropertyInfos.RemoveAt(i);
        delete slot.info;
        return;
    }
}

void FbxIOSettings::DestroyAllPropertyInfos()
{
    for (int i = 0; i < mPropertyInfos.GetCount(); ++i) {
        PropertyInfoSlot& slot = mPropertyInfos[i];
        if (slot.entry.GetUserDataPointer() == slot.info) slot.entry.SetUserDataPointer(nullptr);
        delete slot.info;
    }
    mPropertyInfos.Free();
}

// Gives the entry a fresh record, replacing an earlier one made here. The slot list owns the
// record, and the entry's user data only points to it. Returns null for an entry of another object
// or when the slot cannot be added.
FbxIOSettingsPropertyInfo* FbxIOSettings::AttachPropertyInfo(const FbxObjectProperty& entry)
{
    if (!entry.IsValid() || entry.GetOwnerObject() != this) return nullptr;
    FbxObjectProperty target = entry;
    // Only records made here are destroyed: user data of another origin is not ours to free.
    if (const void* old = target.GetUserDataPointer()) {
        // The cast pointer is only compared with the listed records, never dereferenced, so user
        // data of another type does no harm here.
        DestroyPropertyInfo(static_cast<const FbxIOSettingsPropertyInfo*>(old));
    }
    auto* info = new FbxIOSettingsPropertyInfo();
    if (mPropertyInfos.Add(PropertyInfoSlot{info, target}) < 0) {
        delete info;
        return nullptr;
    }
    info->texts.SetStringAt(0, entry.GetLabel(true).GetChars());
    target.SetUserDataPointer(info);
    return info;
}

// Returns a record only when a slot matches both the pointer and the entry. Foreign user data, or
// a record pointer that belongs to a different entry, therefore gives null.
FbxIOSettingsPropertyInfo* FbxIOSettings::GetPropertyInfo(const FbxObjectProperty& entry) const
{
    if (!entry.IsValid() || entry.GetOwnerObject() != this) return nullptr;
    const void* data = entry.GetUserDataPointer();
    if (!data) return nullptr;
    for (int i = 0; i < mPropertyInfos.GetCount(); ++i) {
        if (mPropertyInfos[i].info == data && mPropertyInfos[i].entry == entry) return mPropertyInfos[i].info;
    }
    return nullptr;
}

// ---- User folders ----

FbxText FbxIOSettings::GetUserFolder(FbxUserFolder kind)
{
    const int row = int(kind);
    if (row < 0 || row >= int(sizeof(kUserFolderRows) / sizeof(kUserFolderRows[0]))) return FbxText();
    const std::string home = HomeFolder();
    std::string folder;
    // Config and Data come from environment variables and must be handled before the last branch,
    // because their rows have no key to look up.
    if (kind == FbxUserFolder::Config) {
        folder = BaseFolder("XDG_CONFIG_HOME", ".config", home);
    } else if (kind == FbxUserFolder::Data) {
        folder = BaseFolder("XDG_DATA_HOME", ".local/share", home);
    } else {
        const std::string config = BaseFolder("XDG_CONFIG_HOME", ".config", home);
        if (!config.empty()) folder = ReadUserDirsEntry(config + "/user-dirs.dirs", kUserFolderRows[row].key, home);
        // Used when user-dirs.dirs is absent or has no valid line for the key: with home
        // "/home/u", Music becomes "/home/u/Music". Without a home folder the result stays empty.
        if (folder.empty() && !home.empty()) folder = home + "/" + kUserFolderRows[row].defaultName;
    }
    return FbxPathTools::FromSystemPath(folder.c_str());
}

} // namespace Tessarine::fbx
