/*
 * Gives callers the full path of each motion option as a compile-time string, and the two
 * functions that create those options in a settings tree. A path runs from Import or Export
 * through the format group to the option name, with a bar between the parts. The same names are
 * spelled again in the tables behind the fill functions, and nothing ties the two at compile time,
 * so a rename has to be made in both places. Filling has to come before a lookup by these paths
 * can find the defaults.
 */
#pragma once
// The options of the motion-file readers and writers: their paths in the IO settings tree and the groups the motion
// formats add to every new IO-settings tree (the format registry's fill step), below "Import|AdvOptGrp|FileFormat"
// and "Export|AdvOptGrp|FileFormat" (Motion_Base, Acclaim_ASF, Acclaim_AMC, Biovision_BVH, MotionAnalysis_HTR).
// Filling is idempotent: an option already present is left as it is.

namespace Tessarine::fbx {

// A forward declaration is enough, as the settings are only passed by reference here.
class FbxIOSettings;

namespace MotionOption {
// Import, "Import|AdvOptGrp|FileFormat|Motion_Base|..."
inline constexpr const char* kImportStart = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
// An Integer option that is filled with 0.
inline constexpr const char* kImportFrameCount = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
// Filled with 0, unlike the export rate, which takes its default from the time mode.
inline constexpr const char* kImportFrameRate = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
// This and the other on/off import options, in the format groups too, are filled as true.
inline constexpr const char* kImportActorPrefix = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionActorPrefix";
inline constexpr const char* kImportRenameDuplicateNames =
        "Import|AdvOptGrp|FileFormat|Motion_Base|MotionRenameDuplicateNames";
inline constexpr const char* kImportExactZeroAsOccluded =
        "Import|AdvOptGrp|FileFormat|Motion_Base|MotionExactZeroAsOccluded";
inline constexpr const char* kImportSetOccludedToLastValidPos =
        "Import|AdvOptGrp|FileFormat|Motion_Base|MotionSetOccludedToLastValidPos";
inline constexpr const char* kImportAsOpticalSegments =
        "Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments";
// Lies in Motion_Base and not in Acclaim_ASF, unlike the other ASF options, so a path built from
// the format's group would miss it. The export side places it the same way.
inline constexpr const char* kImportAsfSceneOwned = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";

// The ASF and AMC import groups hold the same five option names under different parents. Setting
// one group leaves the other unchanged, so a choice meant for both formats has to be set twice.
inline constexpr const char* kImportAsfCreateReferenceNode =
        "Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionCreateReferenceNode";
inline constexpr const char* kImportAsfDummyNodes = "Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionDummyNodes";
inline constexpr const char* kImportAsfLimits = "Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionLimits";
inline constexpr const char* kImportAsfBaseTInOffset = "Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionBaseTInOffset";
inline constexpr const char* kImportAsfBaseRInPrerotation =
        "Import|AdvOptGrp|FileFormat|Acclaim_ASF|MotionBaseRInPrerotation";
inline constexpr const char* kImportAmcCreateReferenceNode =
        "Import|AdvOptGrp|FileFormat|Acclaim_AMC|MotionCreateReferenceNode";
inline constexpr const char* kImportAmcDummyNodes = "Import|AdvOptGrp|FileFormat|Acclaim_AMC|MotionDummyNodes";
inline constexpr const char* kImportAmcLimits = "Import|AdvOptGrp|FileFormat|Acclaim_AMC|MotionLimits";
inline constexpr const char* kImportAmcBaseTInOffset = "Import|AdvOptGrp|FileFormat|Acclaim_AMC|MotionBaseTInOffset";
inline constexpr const char* kImportAmcBaseRInPrerotation =
        "Import|AdvOptGrp|FileFormat|Acclaim_AMC|MotionBaseRInPrerotation";
// The only import option in the BVH group.
inline constexpr const char* kImportBvhCreateReferenceNode =
        "Import|AdvOptGrp|FileFormat|Biovision_BVH|MotionCreateReferenceNode";
inline constexpr const char* kImportHtrCreateReferenceNode =
        "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR|MotionCreateReferenceNode";
// Filled as true, the same value FbxHtrFile's mBaseTInOffset starts with.
inline constexpr const char* kImportHtrBaseTInOffset =
        "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR|MotionBaseTInOffset";
// Also filled as true, in line with the initial mBaseRInPrerotation of FbxHtrFile.
inline constexpr const char* kImportHtrBaseRInPrerotation =
        "Import|AdvOptGrp|FileFormat|MotionAnalysis_HTR|MotionBaseRInPrerotation";

// Export, "Export|AdvOptGrp|FileFormat|..."
inline constexpr const char* kExportStart = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
inline constexpr const char* kExportFrameCount = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
// An export-only option, filled as true.
inline constexpr const char* kExportFromGlobalPosition =
        "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition";
inline constexpr const char* kExportFrameRate = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
// Filled as false, as is the C3D real format option after it; the other two on/off options in the
// export Motion_Base group are filled as true.
inline constexpr const char* kExportGapsAsValidData = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionGapsAsValidData";
// The constant spells C3d, but the option name in the path has a capital D; the path has to keep
// the spelling of the table row.
inline constexpr const char* kExportC3dRealFormat = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionC3DRealFormat";
inline constexpr const char* kExportAsfSceneOwned = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";
inline constexpr const char* kExportAsfTranslation = "Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionTranslation";
inline constexpr const char* kExportAsfFrameRateUsed = "Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionFrameRateUsed";
inline constexpr const char* kExportAsfFrameRange = "Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionFrameRange";
// Filled as false, while the other three options of this group are filled as true; the AMC group
// follows the same pattern.
inline constexpr const char* kExportAsfWriteDefaultAsBaseTR =
        "Export|AdvOptGrp|FileFormat|Acclaim_ASF|MotionWriteDefaultAsBaseTR";
// The four AMC export options repeat the ASF names in a group of their own and are set
// independently of them.
inline constexpr const char* kExportAmcTranslation = "Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionTranslation";
inline constexpr const char* kExportAmcFrameRateUsed = "Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionFrameRateUsed";
inline constexpr const char* kExportAmcFrameRange = "Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionFrameRange";
inline constexpr const char* kExportAmcWriteDefaultAsBaseTR =
        "Export|AdvOptGrp|FileFormat|Acclaim_AMC|MotionWriteDefaultAsBaseTR";
// The BVH export group has this one option, filled as true.
inline constexpr const char* kExportBvhTranslation = "Export|AdvOptGrp|FileFormat|Biovision_BVH|MotionTranslation";
} // namespace MotionOption

// Adds the motion import options below "Import|AdvOptGrp|FileFormat" (nothing when that group is missing).
void FillMotionImportOptions(FbxIOSettings& settings);
// Adds the motion export options below "Export|AdvOptGrp|FileFormat"; MotionFrameRate defaults to the rate of the
// module-wide default time mode.
void FillMotionExportOptions(FbxIOSettings& settings);

} // namespace Tessarine::fbx
