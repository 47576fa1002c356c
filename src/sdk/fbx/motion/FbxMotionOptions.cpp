/*
 * Adds the motion formats' options to an IO settings tree from two constant tables, one for import
 * and one for export. Both public functions call the same Fill template, which walks a table from
 * top to bottom, finds the parent entry of each row and adds the entry if the parent has no child
 * of that name. The order of rows matters: a group has to be created by its own row before the
 * rows that name it as parent are reached.
 */
#include "sdk/fbx/motion/FbxMotionOptions.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxIOSettings.h"

#include <cstdint>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// Selects the data type an entry is created with and how the row's number is converted; Group
// entries hold other entries and get no default.
enum class Kind { Group, Bool, Int, Double, Time };

// One entry of the settings tree. An empty parent puts it directly below the base path. The value
// is a double for each kind: Bool reads it as zero or non-zero, Int truncates it, Double treats a
// negative as a request for the current default rate, and Group and Time ignore it.
struct OptionRow {
    const char* parent; // below "<direction>|AdvOptGrp|FileFormat"
    const char* name;
    Kind kind;
    const char* label;
    double value;
};

// Names need to be unique only within one parent: MotionCreateReferenceNode occurs under four
// groups and yields four independent options. The label is separate from the name used in paths,
// so changing a label leaves lookups alone.
const OptionRow kImportRows[] = {
        {"", "Motion_Base", Kind::Group, "Motion_Base", 0},
        {"Motion_Base", "MotionStart", Kind::Time, "Frame Start", 0},
        {"Motion_Base", "MotionFrameCount", Kind::Int, "Frame Count", 0},
        {"Motion_Base", "MotionFrameRate", Kind::Double, "Frame Rate", 0},
        {"Motion_Base", "MotionActorPrefix", Kind::Bool, "Actor Prefix", 1},
        {"Motion_Base", "MotionRenameDuplicateNames", Kind::Bool, "Rename Duplicate Names", 1},
        {"Motion_Base", "MotionExactZeroAsOccluded", Kind::Bool, "Exact Zero As Occluded", 1},
        {"Motion_Base", "MotionSetOccludedToLastValidPos", Kind::Bool, "Set Occluded To Last Valid Pos", 1},
        {"Motion_Base", "MotionAsOpticalSegments", Kind::Bool, "As Optical Segments", 1},
        {"Motion_Base", "MotionASFSceneOwned", Kind::Bool, "ASF Scene Owned", 1},
        {"", "Biovision_BVH", Kind::Group, "Biovision .bvh", 0},
        {"Biovision_BVH", "MotionCreateReferenceNode", Kind::Bool, "Create Reference Node", 1},
        {"", "MotionAnalysis_HTR", Kind::Group, "MotionAnalysis_HTR", 0},
        {"MotionAnalysis_HTR", "MotionCreateReferenceNode", Kind::Bool, "Create Reference Node", 1},
        {"MotionAnalysis_HTR", "MotionBaseTInOffset", Kind::Bool, "Rename Base T in Offset", 1},
        {"MotionAnalysis_HTR", "MotionBaseRInPrerotation", Kind::Bool, "Rename Base R in Prerotation", 1},
        {"", "Acclaim_ASF", Kind::Group, "Acclaim .asf", 0},
        {"Acclaim_ASF", "MotionCreateReferenceNode", Kind::Bool, "Create reference node", 1},
        {"Acclaim_ASF", "MotionDummyNodes", Kind::Bool, "Dummy nodes", 1},
        {"Acclaim_ASF", "MotionLimits", Kind::Bool, "Limits", 1},
        {"Acclaim_ASF", "MotionBaseTInOffset", Kind::Bool, "Rename Base T in Offset", 1},
        {"Acclaim_ASF", "MotionBaseRInPrerotation", Kind::Bool, "Rename Base R in Prerotation", 1},
        {"", "Acclaim_AMC", Kind::Group, "Acclaim .amc", 0},
        {"Acclaim_AMC", "MotionCreateReferenceNode", Kind::Bool, "Create reference node", 1},
        {"Acclaim_AMC", "MotionDummyNodes", Kind::Bool, "Dummy nodes", 1},
        {"Acclaim_AMC", "MotionLimits", Kind::Bool, "Limits", 1},
        {"Acclaim_AMC", "MotionBaseTInOffset", Kind::Bool, "Rename Base T in Offset", 1},
        {"Acclaim_AMC", "MotionBaseRInPrerotation", Kind::Bool, "Rename Base R in Prerotation", 1},
};

// The export frame rate (-1 here) is the default time mode's, known only at run time.
const OptionRow kExportRows[] = {
        {"", "Motion_Base", Kind::Group, "Motion_Base", 0},
        {"Motion_Base", "MotionStart", Kind::Time, "Frame Start", 0},
        {"Motion_Base", "MotionFrameCount", Kind::Int, "Frame Count", 0},
        {"Motion_Base", "MotionFromGlobalPosition", Kind::Bool, "From Global Position", 1},
        {"Motion_Base", "MotionFrameRate", Kind::Double, "Frame Rate", -1},
        {"Motion_Base", "MotionGapsAsValidData", Kind::Bool, "Gaps As Valid Data", 0},
        {"Motion_Base", "MotionC3DRealFormat", Kind::Bool, "C3d Real Format", 0},
        {"Motion_Base", "MotionASFSceneOwned", Kind::Bool, "ASF Scene Owned", 1},
        {"", "Biovision_BVH", Kind::Group, "Biovision .bvh", 0},
        {"Biovision_BVH", "MotionTranslation", Kind::Bool, "Translation", 1},
        {"", "Acclaim_ASF", Kind::Group, "Acclaim .asf", 0},
        {"Acclaim_ASF", "MotionTranslation", Kind::Bool, "Translation", 1},
        {"Acclaim_ASF", "MotionFrameRateUsed", Kind::Bool, "Frame rate used", 1},
        {"Acclaim_ASF", "MotionFrameRange", Kind::Bool, "Frame range", 1},
        {"Acclaim_ASF", "MotionWriteDefaultAsBaseTR", Kind::Bool, "Write default as base TR", 0},
        {"", "Acclaim_AMC", Kind::Group, "Acclaim .amc", 0},
        {"Acclaim_AMC", "MotionTranslation", Kind::Bool, "Translation", 1},
        {"Acclaim_AMC", "MotionFrameRateUsed", Kind::Bool, "Frame rate used", 1},
        {"Acclaim_AMC", "MotionFrameRange", Kind::Bool, "Frame range", 1},
        {"Acclaim_AMC", "MotionWriteDefaultAsBaseTR", Kind::Bool, "Write default as base TR", 0},
};

// Taking the table by array reference lets the compiler deduce N, so rows can be added or removed
// without keeping a count.
template <size_t N>
void Fill(FbxIOSettings& settings, const char* base, const OptionRow (&rows)[N])
{
    // The base group is not created here; without it the tree stays unchanged.
    if (!settings.FindOption(base).IsValid()) return;
    // Rows of one parent follow each other: its entry is looked up once for them.
    const char* lastParent = nullptr;
    // The text is kept beside the looked-up entry because the Time case needs the full path again.
    FbxText parentPath;
    FbxObjectProperty parent;
    for (const OptionRow& row : rows) {
        // The null test covers the first row, where strcmp would have nothing to compare with. For
        // the import base and the parent Motion_Base the path becomes
        // Import|AdvOptGrp|FileFormat|Motion_Base. A later row with an empty parent resets it to
        // the base, so returning to the top level between groups works.
        if (lastParent == nullptr || std::strcmp(lastParent, row.parent) != 0) {
            lastParent = row.parent;
            parentPath = base;
            if (*row.parent) {
                parentPath += "|";
                parentPath += row.parent;
            }
            parent = settings.FindOption(parentPath.GetChars());
        }
        // A parent that was not found drops its whole run of rows, since the lookup is repeated
        // only when the parent text changes.
        if (!parent.IsValid()) continue;
        // Keeps a value that was set earlier. An existing group is skipped in the same way, but
        // its own rows are still checked one by one, so options it lacks are added.
        if (parent.FindChild(row.name, true).IsValid()) continue;
        switch (row.kind) {
        case Kind::Group:
            settings.AddGroup(parent, row.name, *FbxManager::GetDataTypeFromName("KString"), row.label);
            break;
        case Kind::Bool: {
            // The default is handed over by address, so it is first converted to the C++ type that
            // goes with the named data type; the address of row.value would point at a double.
            const bool value = row.value != 0;
            settings.AddOption(parent, row.name, *FbxManager::GetDataTypeFromName("Bool"), row.label, &value);
            break;
        }
        case Kind::Int: {
            const int32_t value = static_cast<int32_t>(row.value);
            settings.AddOption(parent, row.name, *FbxManager::GetDataTypeFromName("Integer"), row.label, &value);
            break;
        }
        case Kind::Double: {
            // The import row's 0 is stored as 0.0, while the export row's -1 is replaced by the
            // frame rate of the global time mode. The rate is read at the moment of filling, so a
            // later change of that mode does not reach an option already added.
            const double value =
                    row.value < 0 ? FbxTickTime::GetFrameRate(FbxTickTime::GetGlobalTimeMode()) : row.value;
            settings.AddOption(parent, row.name, *FbxManager::GetDataTypeFromName("Number"), row.label, &value);
            break;
        }
        case Kind::Time:
            // The entry is added without a default and then set through its full path, because
            // SetTimeOption takes a path and not the parent entry. It has to exist before that
            // call, and it starts at tick 0.
            settings.AddOption(parent, row.name, *FbxManager::GetDataTypeFromName("Time"), row.label, nullptr);
            settings.SetTimeOption((parentPath + "|" + row.name).GetChars(), FbxTickTime(0));
            break;
        }
    }
}

} // namespace

void FillMotionImportOptions(FbxIOSettings& settings) { Fill(settings, "Import|AdvOptGrp|FileFormat", kImportRows); }

void FillMotionExportOptions(FbxIOSettings& settings) { Fill(settings, "Export|AdvOptGrp|FileFormat", kExportRows); }

} // namespace Tessarine::fbx
