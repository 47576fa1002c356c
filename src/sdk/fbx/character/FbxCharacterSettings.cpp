/*
 * Holds two fixed tables for character settings and the code that applies and queries them. The
 * first table describes the properties a character carries, and InitPropertyValues walks it to
 * create each property, give it a default and attach its flags and enum words. The second maps
 * parameter names to the properties that hold their mode and value, and is read by position or by
 * name. The tables are linked by property name strings alone, so a renamed setting must be renamed
 * in the parameter rows too. Nothing here changes at run time except the character passed in.
 */
#include "sdk/fbx/character/FbxCharacterSettings.h"

#include <cstring>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

namespace {

using Kind = FbxCharacterSettings::Kind;

// Short alias for the table below. It appears on Number and Vector rows only; mode, switch and
// object rows do not carry it, and neither do fixed measures such as "FootBackToAnkle".
constexpr uint32_t kAnimatable = kFbxPropertyAnimatableFlag;
// Used by a single row, "SyncMode".
constexpr uint32_t kHidden = kFbxPropertyHiddenFlag;
// Kept in memory, never written to files.
constexpr uint32_t kNotWritten = 64;

// Word lists end with a null pointer because InitPropertyValues counts the words by looking for
// it. A word's position is the stored enum value, so new words belong just before the null and
// existing ones must keep their place. "Posture" has the default 0, which is "Biped".
constexpr const char* kPostureWords[] = {"Biped", "Quadruped", nullptr};
// Here "Auto" is value 1, whereas in kAutoUserWords it is value 0, so the two lists can't be
// swapped without changing the meaning of the defaults. "ScaleCompensationMode" has 1 and so
// starts as "Auto"; "AnkleStabilizationDampingMode" uses the same list with 0 and starts as "Off".
constexpr const char* kOffAutoUserWords[] = {"Off", "Auto", "User", nullptr};
// Serves "RollExtractionMode", whose default 0 selects "Relative".
constexpr const char* kRollExtractionWords[] = {"Relative", "Absolute", nullptr};
// Shared by "FootFloorPivot" and "HandFloorPivot", so the hand setting also offers "Ankle" and
// "Toes". A change made for one of them alters the other. Both default to 0, "Auto".
constexpr const char* kFloorPivotWords[] = {"Auto", "Ankle", "Toes", nullptr};
// Serves "HipsTranslationMode", whose default 0 is "World Rigid". The blank is part of the word.
constexpr const char* kHipsTranslationWords[] = {"World Rigid", "Body Rigid", nullptr};
// For modes that can't be switched off. The rows using this list, such as "DisplacementMemoryMode"
// and "AnkleStabilizationTimeMode", have the default 0, which is "Auto" here; the same 0 would
// mean "Off" in kOffAutoUserWords.
constexpr const char* kAutoUserWords[] = {"Auto", "User", nullptr};
// Four words, values 0 to 3. It matches kHandContactTypeWords at positions 0 and 3 and names parts
// of the foot at 1 and 2. "FootContactType" starts at 0, "Normal".
constexpr const char* kFootContactTypeWords[] = {"Normal", "Ankle", "ToeBase", "Hoof", nullptr};
// Used by both "FootFingerContactMode" and "HandFingerContactMode". Their default is 1, so they
// start as "Spread" and not as the first word.
constexpr const char* kFingerContactModeWords[] = {"Sticky", "Spread", "Sticky & Spread", nullptr};
// The hand counterpart of the foot list, kept separate because values 1 and 2 carry other words:
// value 2 is "FingerBase" here and "ToeBase" there.
constexpr const char* kHandContactTypeWords[] = {"Normal", "Wrist", "FingerBase", "Hoof", nullptr};
// Serves "ContactBehaviour", whose default 0 is "Never Sync".
constexpr const char* kContactBehaviourWords[] = {"Never Sync", "Sync On Key", "Always Sync", nullptr};

// Columns are property name, kind, default, extra flags and enum words. The default is held as a
// number whatever the kind, and WriteDefault reads it accordingly: a word position for Enum, zero
// or non-zero for Bool, the value itself for Number, the same value on three axes for Vector, and
// nothing for Object. Thus {"LeftLegRoll", Number, 60.0} starts at 60, and {"LeftLegRollMode",
// Bool, 1} starts as true. Enum rows need a word list and the other kinds have null there. Row
// order is both the index of GetSettingRow and the order in which properties are created.
constexpr FbxCharacterSettings::SettingRow kCharsetSettings[] = {
        {"SourceObject", Kind::Object, 0, 0, nullptr},
        {"DestinationObject", Kind::Object, 0, 0, nullptr},
        {"Actor", Kind::Object, 0, 0, nullptr},
        {"Character", Kind::Object, 0, 0, nullptr},
        {"ControlSet", Kind::Object, 0, 0, nullptr},
        {"PullIterationCount", Kind::Integer, 10, 0, nullptr},
        {"Posture", Kind::Enum, 0, 0, kPostureWords},
        {"ForceActorSpace", Kind::Bool, 0, 0, nullptr},
        {"ScaleCompensation", Kind::Number, 100.0, kAnimatable, nullptr},
        {"ScaleCompensationMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"HipsHeightCompensation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"HipsHeightCompensationMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"AnkleHeightCompensation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleHeightCompensationMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"AnkleProximityCompensation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleProximityCompensationMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"MassCenterCompensation", Kind::Number, 80.0, kAnimatable, nullptr},
        {"ApplyLimits", Kind::Bool, 0, 0, nullptr},
        {"ChestReduction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CollarReduction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"NeckReduction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"HeadReduction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftAnkle", Kind::Number, 100.0, kAnimatable, nullptr},
        {"ReachActorRightAnkle", Kind::Number, 100.0, kAnimatable, nullptr},
        {"ReachActorLeftKnee", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightKnee", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorChest", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorHead", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftWrist", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightWrist", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftElbow", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightElbow", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftFingerBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightFingerBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftToesBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightToesBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftFingerBaseRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightFingerBaseRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftToesBaseRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightToesBaseRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftAnkleRotation", Kind::Number, 100.0, kAnimatable, nullptr},
        {"ReachActorRightAnkleRotation", Kind::Number, 100.0, kAnimatable, nullptr},
        {"ReachActorHeadRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLeftWristRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorRightWristRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorChestRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ReachActorLowerChestRotation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"HipsTOffset", Kind::Vector, 0, kAnimatable, nullptr},
        {"ChestTOffset", Kind::Vector, 0, kAnimatable, nullptr},
        {"LeftUpLegRoll", Kind::Number, 0.0, kAnimatable, nullptr},
        {"LeftUpLegRollMode", Kind::Bool, 1, 0, nullptr},
        {"LeftLegRoll", Kind::Number, 60.0, kAnimatable, nullptr},
        {"LeftLegRollMode", Kind::Bool, 1, 0, nullptr},
        {"RightUpLegRoll", Kind::Number, 0.0, kAnimatable, nullptr},
        {"RightUpLegRollMode", Kind::Bool, 1, 0, nullptr},
        {"RightLegRoll", Kind::Number, 60.0, kAnimatable, nullptr},
        {"RightLegRollMode", Kind::Bool, 1, 0, nullptr},
        {"LeftArmRoll", Kind::Number, 0.0, kAnimatable, nullptr},
        {"LeftArmRollMode", Kind::Bool, 1, 0, nullptr},
        {"LeftForeArmRoll", Kind::Number, 0.0, kAnimatable, nullptr},
        {"LeftForeArmRollMode", Kind::Bool, 1, 0, nullptr},
        {"RightArmRoll", Kind::Number, 0.0, kAnimatable, nullptr},
        {"RightArmRollMode", Kind::Bool, 1, 0, nullptr},
        {"RightForeArmRoll", Kind::Number, 0.0, kAnimatable, nullptr},
        {"RightForeArmRollMode", Kind::Bool, 1, 0, nullptr},
        {"LeftUpLegRollEx", Kind::Number, 40.0, kAnimatable, nullptr},
        {"LeftUpLegRollExMode", Kind::Bool, 1, 0, nullptr},
        {"LeftLegRollEx", Kind::Number, 80.0, kAnimatable, nullptr},
        {"LeftLegRollExMode", Kind::Bool, 1, 0, nullptr},
        {"RightUpLegRollEx", Kind::Number, 40.0, kAnimatable, nullptr},
        {"RightUpLegRollExMode", Kind::Bool, 1, 0, nullptr},
        {"RightLegRollEx", Kind::Number, 80.0, kAnimatable, nullptr},
        {"RightLegRollExMode", Kind::Bool, 1, 0, nullptr},
        {"LeftArmRollEx", Kind::Number, 40.0, kAnimatable, nullptr},
        {"LeftArmRollExMode", Kind::Bool, 1, 0, nullptr},
        {"LeftForeArmRollEx", Kind::Number, 40.0, kAnimatable, nullptr},
        {"LeftForeArmRollExMode", Kind::Bool, 1, 0, nullptr},
        {"RightArmRollEx", Kind::Number, 40.0, kAnimatable, nullptr},
        {"RightArmRollExMode", Kind::Bool, 1, 0, nullptr},
        {"RightForeArmRollEx", Kind::Number, 40.0, kAnimatable, nullptr},
        {"RightForeArmRollExMode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftUpLegRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftUpLegRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftLegRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftLegRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightUpLegRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightUpLegRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightLegRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightLegRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftArmRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftArmRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftForeArmRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftForeArmRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightArmRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightArmRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightForeArmRoll1", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightForeArmRoll1Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftUpLegRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftUpLegRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftLegRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftLegRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightUpLegRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightUpLegRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightLegRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightLegRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftArmRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftArmRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftForeArmRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftForeArmRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightArmRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightArmRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightForeArmRoll2", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightForeArmRoll2Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftUpLegRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftUpLegRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftLegRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftLegRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightUpLegRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightUpLegRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightLegRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightLegRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftArmRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftArmRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftForeArmRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftForeArmRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightArmRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightArmRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightForeArmRoll3", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightForeArmRoll3Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftUpLegRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftUpLegRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftLegRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftLegRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightUpLegRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightUpLegRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightLegRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightLegRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftArmRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftArmRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftForeArmRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftForeArmRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightArmRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightArmRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightForeArmRoll4", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightForeArmRoll4Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftUpLegRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftUpLegRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftLegRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftLegRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightUpLegRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightUpLegRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightLegRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightLegRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftArmRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftArmRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafLeftForeArmRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafLeftForeArmRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightArmRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightArmRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeafRightForeArmRoll5", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeafRightForeArmRoll5Mode", Kind::Bool, 1, 0, nullptr},
        {"LeftLegFullRollExtraction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"RightLegFullRollExtraction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"LeftArmFullRollExtraction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"RightArmFullRollExtraction", Kind::Number, 0.0, kAnimatable, nullptr},
        {"RollExtractionMode", Kind::Enum, 0, 0, kRollExtractionWords},
        {"FootFloorContact", Kind::Bool, 0, 0, nullptr},
        {"FootAutomaticToes", Kind::Bool, 0, 0, nullptr},
        {"FootFloorPivot", Kind::Enum, 0, 0, kFloorPivotWords},
        {"FootBottomToAnkle", Kind::Number, 0.0, 0, nullptr},
        {"FootBackToAnkle", Kind::Number, 4.5, 0, nullptr},
        {"FootMiddleToAnkle", Kind::Number, 13.0, 0, nullptr},
        {"FootFrontToMiddle", Kind::Number, 7.0, 0, nullptr},
        {"FootInToAnkle", Kind::Number, 5.0, 0, nullptr},
        {"FootOutToAnkle", Kind::Number, 5.0, 0, nullptr},
        {"FootContactSize", Kind::Number, 100.0, 0, nullptr},
        {"FootContactStiffness", Kind::Number, 0.0, kAnimatable, nullptr},
        {"FootFingerContactRollStiffness", Kind::Number, 0.0, kAnimatable, nullptr},
        {"HandFloorContact", Kind::Bool, 0, 0, nullptr},
        {"HandAutomaticFingers", Kind::Bool, 0, 0, nullptr},
        {"HandFloorPivot", Kind::Enum, 0, 0, kFloorPivotWords},
        {"HandBottomToWrist", Kind::Number, 0.0, 0, nullptr},
        {"HandBackToWrist", Kind::Number, 4.5, 0, nullptr},
        {"HandMiddleToWrist", Kind::Number, 13.0, 0, nullptr},
        {"HandFrontToMiddle", Kind::Number, 7.0, 0, nullptr},
        {"HandInToWrist", Kind::Number, 5.0, 0, nullptr},
        {"HandOutToWrist", Kind::Number, 5.0, 0, nullptr},
        {"HandContactSize", Kind::Number, 100.0, 0, nullptr},
        {"HandContactStiffness", Kind::Number, 0.0, kAnimatable, nullptr},
        {"HandFingerContactRollStiffness", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullLeftToeBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullLeftFoot", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullLeftKnee", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullRightToeBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullRightFoot", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullRightKnee", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullLeftFingerBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullLeftHand", Kind::Number, 100.0, kAnimatable, nullptr},
        {"CtrlPullLeftElbow", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullRightFingerBase", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullRightHand", Kind::Number, 100.0, kAnimatable, nullptr},
        {"CtrlPullRightElbow", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlChestPullLeftHand", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlChestPullRightHand", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlPullHead", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlResistHipsPosition", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlEnforceGravity", Kind::Number, 60.0, kAnimatable, nullptr},
        {"CtrlResistHipsOrientation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlResistChestPosition", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlResistChestOrientation", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlResistLeftCollar", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistRightCollar", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistLeftKnee", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistMaximumExtensionLeftKnee", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistCompressionFactorLeftKnee", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistRightKnee", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistMaximumExtensionRightKnee", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistCompressionFactorRightKnee", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistLeftElbow", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistMaximumExtensionLeftElbow", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistCompressionFactorLeftElbow", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistRightElbow", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistMaximumExtensionRightElbow", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlResistCompressionFactorRightElbow", Kind::Number, 50.0, kAnimatable, nullptr},
        {"CtrlSpineStiffness", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CtrlNeckStiffness", Kind::Number, 0.0, kAnimatable, nullptr},
        {"MirrorMode", Kind::Bool, 0, 0, nullptr},
        {"ShoulderCorrection", Kind::Number, 0.0, kAnimatable, nullptr},
        {"LeftKneeKillPitch", Kind::Bool, 0, 0, nullptr},
        {"RightKneeKillPitch", Kind::Bool, 0, 0, nullptr},
        {"LeftElbowKillPitch", Kind::Bool, 0, 0, nullptr},
        {"RightElbowKillPitch", Kind::Bool, 0, 0, nullptr},
        {"HipsTranslationMode", Kind::Enum, 0, 0, kHipsTranslationWords},
        {"WriteReference", Kind::Bool, 0, 0, nullptr},
        {"SyncMode", Kind::Bool, 0, kHidden, nullptr},
        {"Damping", Kind::Number, 0.0, kAnimatable, nullptr},
        {"OrientationDamping", Kind::Number, 0.0, kAnimatable, nullptr},
        {"OrientationDampingMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"DisplacementDamping", Kind::Number, 0.0, kAnimatable, nullptr},
        {"DisplacementDampingMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"DisplacementMemory", Kind::Number, 0.0, kAnimatable, nullptr},
        {"DisplacementMemoryMode", Kind::Enum, 0, 0, kAutoUserWords},
        {"HipsDisplacementDamping", Kind::Number, 0.0, kAnimatable, nullptr},
        {"HipsDisplacementDampingMode", Kind::Enum, 0, 0, kAutoUserWords},
        {"AnkleDisplacementDamping", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleDisplacementDampingMode", Kind::Enum, 0, 0, kAutoUserWords},
        {"WristDisplacementDamping", Kind::Number, 0.0, kAnimatable, nullptr},
        {"WristDisplacementDampingMode", Kind::Enum, 0, 0, kAutoUserWords},
        {"Stabilization", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleStabilizationTime", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleStabilizationTimeMode", Kind::Enum, 0, 0, kAutoUserWords},
        {"AnkleStabilizationPerimeter", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleStabilizationPerimeterMode", Kind::Enum, 0, 0, kAutoUserWords},
        {"AnkleStabilizationAngularPerimeter", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleStabilizationAngularPerimeterMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"AnkleStabilizationFloorProximity", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleStabilizationFloorProximityMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"AnkleStabilizationDamping", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleStabilizationDampingMode", Kind::Enum, 0, 0, kOffAutoUserWords},
        {"AnkleStabilizationRecoveryTime", Kind::Number, 0.0, kAnimatable, nullptr},
        {"AnkleStabilizationRecoveryTimeMode", Kind::Enum, 1, 0, kOffAutoUserWords},
        {"LeftHandThumbTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftHandIndexTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftHandMiddleTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftHandRingTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftHandPinkyTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftHandExtraFingerTip", Kind::Number, 0.5, 0, nullptr},
        {"RightHandThumbTip", Kind::Number, 0.5, 0, nullptr},
        {"RightHandIndexTip", Kind::Number, 0.5, 0, nullptr},
        {"RightHandMiddleTip", Kind::Number, 0.5, 0, nullptr},
        {"RightHandRingTip", Kind::Number, 0.5, 0, nullptr},
        {"RightHandPinkyTip", Kind::Number, 0.5, 0, nullptr},
        {"RightHandExtraFingerTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftFootThumbTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftFootIndexTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftFootMiddleTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftFootRingTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftFootPinkyTip", Kind::Number, 0.5, 0, nullptr},
        {"LeftFootExtraFingerTip", Kind::Number, 0.5, 0, nullptr},
        {"RightFootThumbTip", Kind::Number, 0.5, 0, nullptr},
        {"RightFootIndexTip", Kind::Number, 0.5, 0, nullptr},
        {"RightFootMiddleTip", Kind::Number, 0.5, 0, nullptr},
        {"RightFootRingTip", Kind::Number, 0.5, 0, nullptr},
        {"RightFootPinkyTip", Kind::Number, 0.5, 0, nullptr},
        {"RightFootExtraFingerTip", Kind::Number, 0.5, 0, nullptr},
        {"FingerSolving", Kind::Bool, 1, 0, nullptr},
        {"FootFingerContact", Kind::Bool, 0, 0, nullptr},
        {"FootContactType", Kind::Enum, 0, 0, kFootContactTypeWords},
        {"FootFingerContactMode", Kind::Enum, 1, 0, kFingerContactModeWords},
        {"HandFingerContact", Kind::Bool, 0, 0, nullptr},
        {"HandContactType", Kind::Enum, 0, 0, kHandContactTypeWords},
        {"HandFingerContactMode", Kind::Enum, 1, 0, kFingerContactModeWords},
        {"ContactBehaviour", Kind::Enum, 0, 0, kContactBehaviourWords},
        {"HikVersion", Kind::Number, 1.0, 0, nullptr},
        {"Characterize", Kind::Bool, 1, 0, nullptr},
        {"LockXForm", Kind::Bool, 0, kNotWritten, nullptr},
        {"LockPick", Kind::Bool, 0, kNotWritten, nullptr},
        {"RealisticShoulder", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CollarStiffnessX", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CollarStiffnessY", Kind::Number, 0.0, kAnimatable, nullptr},
        {"CollarStiffnessZ", Kind::Number, 0.0, kAnimatable, nullptr},
        {"ExtraCollarRatio", Kind::Number, 50.0, kAnimatable, nullptr},
        {"LeftLegMaxExtensionAngle", Kind::Number, 180.0, kAnimatable, nullptr},
        {"RightLegMaxExtensionAngle", Kind::Number, 180.0, kAnimatable, nullptr},
        {"LeftArmMaxExtensionAngle", Kind::Number, 180.0, kAnimatable, nullptr},
        {"RightArmMaxExtensionAngle", Kind::Number, 180.0, kAnimatable, nullptr},
        {"StretchStartArmsAndLegs", Kind::Number, 90.0, kAnimatable, nullptr},
        {"StretchStopArmsAndLegs", Kind::Number, 110.0, kAnimatable, nullptr},
        {"SnSScaleArmsAndLegs", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSReachLeftWrist", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSReachRightWrist", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSReachLeftAnkle", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSReachRightAnkle", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSScaleSpine", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSScaleSpineChildren", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSSpineFreedom", Kind::Number, 10.0, kAnimatable, nullptr},
        {"SnSReachChestEnd", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSScaleNeck", Kind::Number, 0.0, kAnimatable, nullptr},
        {"SnSNeckFreedom", Kind::Number, 10.0, kAnimatable, nullptr},
        {"SnSReachHead", Kind::Number, 0.0, kAnimatable, nullptr},
};
// Ties the table length to the constant that GetSettingRow uses as its bound. Adding or removing a
// row without updating kSettingCount stops the build; otherwise the last rows would be unreachable
// or reads could run past the end. It checks the number of rows only, so swapped rows or a
// misspelt name still compile.
static_assert(sizeof(kCharsetSettings) / sizeof(kCharsetSettings[0]) == FbxCharacterSettings::kSettingCount);

// Rows in file order. "ShoulderCorrection" occurs twice; look-ups by name take the first.
constexpr FbxCharacterSettings::ParameterRow kCharsetParameters[] = {
        {"PullIterationCount", nullptr, "PullIterationCount", 0, 6},
        {"Posture", nullptr, "Posture", 0, 5},
        {"ForceActorSpace", "ForceActorSpace", nullptr, 0, 0},
        {"ScaleCompensation", "ScaleCompensationMode", "ScaleCompensation", 0, 6},
        {"HipsHeightCompensation", "HipsHeightCompensationMode", "HipsHeightCompensation", 0, 3},
        {"AnkleHeightCompensation", "AnkleHeightCompensationMode", "AnkleHeightCompensation", 0, 3},
        {"AnkleProximityCompensation", "AnkleProximityCompensationMode", "AnkleProximityCompensation", 0, 3},
        {"MassCenterCompensation", nullptr, "MassCenterCompensation", 0, 6},
        {"ApplyLimits", "ApplyLimits", nullptr, 0, 0},
        {"ChestReduction", nullptr, "ChestReduction", 0, 1},
        {"CollarReduction", nullptr, "CollarReduction", 0, 1},
        {"NeckReduction", nullptr, "NeckReduction", 0, 1},
        {"HeadReduction", nullptr, "HeadReduction", 0, 1},
        {"ParamFootContactStiffness", nullptr, "FootContactStiffness", 0, 1},
        {"ParamHandContactStiffness", nullptr, "HandContactStiffness", 0, 1},
        {"ParamFootFingerContactRollStiffness", nullptr, "FootFingerContactRollStiffness", 0, 1},
        {"ParamHandFingerContactRollStiffness", nullptr, "HandFingerContactRollStiffness", 0, 1},
        {"ReachActorLeftAnkle", nullptr, "ReachActorLeftAnkle", 0, 1},
        {"ReachActorRightAnkle", nullptr, "ReachActorRightAnkle", 0, 1},
        {"ReachActorLeftKnee", nullptr, "ReachActorLeftKnee", 0, 1},
        {"ReachActorRightKnee", nullptr, "ReachActorRightKnee", 0, 1},
        {"ReachActorChest", nullptr, "ReachActorChest", 0, 1},
        {"ReachActorHead", nullptr, "ReachActorHead", 0, 1},
        {"ReachActorLeftWrist", nullptr, "ReachActorLeftWrist", 0, 1},
        {"ReachActorRightWrist", nullptr, "ReachActorRightWrist", 0, 1},
        {"ReachActorLeftElbow", nullptr, "ReachActorLeftElbow", 0, 1},
        {"ReachActorRightElbow", nullptr, "ReachActorRightElbow", 0, 1},
        {"ReachActorRightFingerBase", nullptr, "ReachActorRightFingerBase", 0, 1},
        {"ReachActorLeftFingerBase", nullptr, "ReachActorLeftFingerBase", 0, 1},
        {"ReachActorRightToesBase", nullptr, "ReachActorRightToesBase", 0, 1},
        {"ReachActorLeftToesBase", nullptr, "ReachActorLeftToesBase", 0, 1},
        {"ReachActorRightFingerBaseRotation", nullptr, "ReachActorRightFingerBaseRotation", 0, 1},
        {"ReachActorLeftFingerBaseRotation", nullptr, "ReachActorLeftFingerBaseRotation", 0, 1},
        {"ReachActorRightToesBaseRotation", nullptr, "ReachActorRightToesBaseRotation", 0, 1},
        {"ReachActorLeftToesBaseRotation", nullptr, "ReachActorLeftToesBaseRotation", 0, 1},
        {"ReachActorLeftAnkleRotationRotation", nullptr, "ReachActorLeftAnkleRotation", 0, 1},
        {"ReachActorRightAnkleRotation", nullptr, "ReachActorRightAnkleRotation", 0, 1},
        {"ReachActorHeadRotation", nullptr, "ReachActorHeadRotation", 0, 1},
        {"ReachActorLeftWristRotation", nullptr, "ReachActorLeftWristRotation", 0, 1},
        {"ReachActorRightWristRotation", nullptr, "ReachActorRightWristRotation", 0, 1},
        {"ReachActorChestRotation", nullptr, "ReachActorChestRotation", 0, 1},
        {"ReachActorLowerChestRotation", nullptr, "ReachActorLowerChestRotation", 0, 1},
        {"HipsTOffsetX", nullptr, "HipsTOffset", 0, 3},
        {"HipsTOffsetY", nullptr, "HipsTOffset", 1, 3},
        {"HipsTOffsetZ", nullptr, "HipsTOffset", 2, 3},
        {"ChestTOffsetX", nullptr, "ChestTOffset", 0, 3},
        {"ChestTOffsetY", nullptr, "ChestTOffset", 1, 3},
        {"ChestTOffsetZ", nullptr, "ChestTOffset", 2, 3},
        {"LeftUpLegRollEx", "LeftUpLegRollExMode", "LeftUpLegRollEx", 0, 1},
        {"LeftLegRollEx", "LeftLegRollExMode", "LeftLegRollEx", 0, 1},
        {"RightUpLegRollEx", "RightUpLegRollExMode", "RightUpLegRollEx", 0, 1},
        {"RightLegRollEx", "RightLegRollExMode", "RightLegRollEx", 0, 1},
        {"LeftArmRollEx", "LeftArmRollExMode", "LeftArmRollEx", 0, 1},
        {"LeftForeArmRollEx", "LeftForeArmRollExMode", "LeftForeArmRollEx", 0, 1},
        {"RightArmRollEx", "RightArmRollExMode", "RightArmRollEx", 0, 1},
        {"RightForeArmRollEx", "RightForeArmRollExMode", "RightForeArmRollEx", 0, 1},
        {"LeftUpLegRoll", "LeftUpLegRollMode", "LeftUpLegRoll", 0, 1},
        {"LeftLegRoll", "LeftLegRollMode", "LeftLegRoll", 0, 1},
        {"RightUpLegRoll", "RightUpLegRollMode", "RightUpLegRoll", 0, 1},
        {"RightLegRoll", "RightLegRollMode", "RightLegRoll", 0, 1},
        {"LeftArmRoll", "LeftArmRollMode", "LeftArmRoll", 0, 1},
        {"LeftForeArmRoll", "LeftForeArmRollMode", "LeftForeArmRoll", 0, 1},
        {"RightArmRoll", "RightArmRollMode", "RightArmRoll", 0, 1},
        {"RightForeArmRoll", "RightForeArmRollMode", "RightForeArmRoll", 0, 1},
        {"FloorContact", "FootFloorContact", "FootFloorContact", 0, 0},
        {"AutomaticToes", "FootAutomaticToes", nullptr, 0, 0},
        {"RollExtractionMode", nullptr, "RollExtractionMode", 0, 5},
        {"FloorPivot", nullptr, "FootFloorPivot", 0, 5},
        {"FootBottomToAnkle", nullptr, "FootBottomToAnkle", 0, 3},
        {"FootBackToAnkle", nullptr, "FootBackToAnkle", 0, 3},
        {"FootMiddleToAnkle", nullptr, "FootMiddleToAnkle", 0, 3},
        {"FootFrontToMiddle", nullptr, "FootFrontToMiddle", 0, 3},
        {"FootInToAnkle", nullptr, "FootInToAnkle", 0, 3},
        {"FootOutToAnkle", nullptr, "FootOutToAnkle", 0, 3},
        {"ContactSize", nullptr, "FootContactSize", 0, 6},
        {"HandFloorContact", "HandFloorContact", "HandFloorContact", 0, 0},
        {"AutomaticFingers", "HandAutomaticFingers", nullptr, 0, 0},
        {"HandFloorPivot", nullptr, "HandFloorPivot", 0, 5},
        {"HandBottomToWrist", nullptr, "HandBottomToWrist", 0, 3},
        {"HandBackToWrist", nullptr, "HandBackToWrist", 0, 3},
        {"HandMiddleToWrist", nullptr, "HandMiddleToWrist", 0, 3},
        {"HandFrontToMiddle", nullptr, "HandFrontToMiddle", 0, 3},
        {"HandInToWrist", nullptr, "HandInToWrist", 0, 3},
        {"HandOutToWrist", nullptr, "HandOutToWrist", 0, 3},
        {"HandContactSize", nullptr, "HandContactSize", 0, 3},
        {"LeftHandThumbTip", nullptr, "LeftHandThumbTip", 0, 3},
        {"LeftHandIndexTip", nullptr, "LeftHandIndexTip", 0, 3},
        {"LeftHandMiddleTip", nullptr, "LeftHandMiddleTip", 0, 3},
        {"LeftHandRingTip", nullptr, "LeftHandRingTip", 0, 3},
        {"LeftHandPinkyTip", nullptr, "LeftHandPinkyTip", 0, 3},
        {"LeftHandExtraFingerTip", nullptr, "LeftHandExtraFingerTip", 0, 3},
        {"RightHandThumbTip", nullptr, "RightHandThumbTip", 0, 3},
        {"RightHandIndexTip", nullptr, "RightHandIndexTip", 0, 3},
        {"RightHandMiddleTip", nullptr, "RightHandMiddleTip", 0, 3},
        {"RightHandRingTip", nullptr, "RightHandRingTip", 0, 3},
        {"RightHandPinkyTip", nullptr, "RightHandPinkyTip", 0, 3},
        {"RightHandExtraFingerTip", nullptr, "RightHandExtraFingerTip", 0, 3},
        {"LeftFootThumbTip", nullptr, "LeftFootThumbTip", 0, 3},
        {"LeftFootIndexTip", nullptr, "LeftFootIndexTip", 0, 3},
        {"LeftFootMiddleTip", nullptr, "LeftFootMiddleTip", 0, 3},
        {"LeftFootRingTip", nullptr, "LeftFootRingTip", 0, 3},
        {"LeftFootPinkyTip", nullptr, "LeftFootPinkyTip", 0, 3},
        {"LeftFootExtraFingerTip", nullptr, "LeftFootExtraFingerTip", 0, 3},
        {"RightFootThumbTip", nullptr, "RightFootThumbTip", 0, 3},
        {"RightFootIndexTip", nullptr, "RightFootIndexTip", 0, 3},
        {"RightFootMiddleTip", nullptr, "RightFootMiddleTip", 0, 3},
        {"RightFootRingTip", nullptr, "RightFootRingTip", 0, 3},
        {"RightFootPinkyTip", nullptr, "RightFootPinkyTip", 0, 3},
        {"RightFootExtraFingerTip", nullptr, "RightFootExtraFingerTip", 0, 3},
        {"FingerSolving", "FingerSolving", nullptr, 0, 0},
        {"FootFingerContact", "FootFingerContact", "FootFingerContact", 0, 0},
        {"FootContactType", nullptr, "FootContactType", 0, 5},
        {"FootFingerContactMode", nullptr, "FootFingerContactMode", 0, 5},
        {"HandFingerContact", "HandFingerContact", "HandFingerContact", 0, 0},
        {"HandContactType", nullptr, "HandContactType", 0, 5},
        {"HandFingerContactMode", nullptr, "HandFingerContactMode", 0, 5},
        {"CtrlPullLeftToeBase", nullptr, "CtrlPullLeftToeBase", 0, 1},
        {"CtrlPullLeftFoot", nullptr, "CtrlPullLeftFoot", 0, 1},
        {"CtrlPullLeftKnee", nullptr, "CtrlPullLeftKnee", 0, 1},
        {"CtrlPullRightToeBase", nullptr, "CtrlPullRightToeBase", 0, 1},
        {"CtrlPullRightFoot", nullptr, "CtrlPullRightFoot", 0, 1},
        {"CtrlPullRightKnee", nullptr, "CtrlPullRightKnee", 0, 1},
        {"CtrlPullLeftFingerBase", nullptr, "CtrlPullLeftFingerBase", 0, 1},
        {"CtrlPullLeftHand", nullptr, "CtrlPullLeftHand", 0, 1},
        {"CtrlPullLeftElbow", nullptr, "CtrlPullLeftElbow", 0, 1},
        {"CtrlPullRightFingerBase", nullptr, "CtrlPullRightFingerBase", 0, 1},
        {"CtrlPullRightHand", nullptr, "CtrlPullRightHand", 0, 1},
        {"CtrlPullRightElbow", nullptr, "CtrlPullRightElbow", 0, 1},
        {"CtrlChestPullLeftHand", nullptr, "CtrlChestPullLeftHand", 0, 1},
        {"CtrlChestPullRightHand", nullptr, "CtrlChestPullRightHand", 0, 1},
        {"CtrlPullHead", nullptr, "CtrlPullHead", 0, 1},
        {"CtrlResistHipsPosition", nullptr, "CtrlResistHipsPosition", 0, 1},
        {"CtrlEnforceGravity", nullptr, "CtrlEnforceGravity", 0, 1},
        {"CtrlResistHipsOrientation", nullptr, "CtrlResistHipsOrientation", 0, 1},
        {"CtrlResistChestPosition", nullptr, "CtrlResistChestPosition", 0, 1},
        {"CtrlResistChestOrientation", nullptr, "CtrlResistChestOrientation", 0, 1},
        {"CtrlResistLeftCollar", nullptr, "CtrlResistLeftCollar", 0, 1},
        {"CtrlResistRightCollar", nullptr, "CtrlResistRightCollar", 0, 1},
        {"CtrlResistLeftKnee", nullptr, "CtrlResistLeftKnee", 0, 1},
        {"CtrlResistMaximumExtensionLeftKnee", nullptr, "CtrlResistMaximumExtensionLeftKnee", 0, 1},
        {"CtrlResistCompressionFactorLeftKnee", nullptr, "CtrlResistCompressionFactorLeftKnee", 0, 1},
        {"CtrlResistRightKnee", nullptr, "CtrlResistRightKnee", 0, 1},
        {"CtrlResistMaximumExtensionRightKnee", nullptr, "CtrlResistMaximumExtensionRightKnee", 0, 1},
        {"CtrlResistCompressionFactorRightKnee", nullptr, "CtrlResistCompressionFactorRightKnee", 0, 1},
        {"CtrlResistLeftElbow", nullptr, "CtrlResistLeftElbow", 0, 1},
        {"CtrlResistMaximumExtensionLeftElbow", nullptr, "CtrlResistMaximumExtensionLeftElbow", 0, 1},
        {"CtrlResistCompressionFactorLeftElbow", nullptr, "CtrlResistCompressionFactorLeftElbow", 0, 1},
        {"CtrlResistRightElbow", nullptr, "CtrlResistRightElbow", 0, 1},
        {"CtrlResistMaximumExtensionRightElbow", nullptr, "CtrlResistMaximumExtensionRightElbow", 0, 1},
        {"CtrlResistCompressionFactorRightElbow", nullptr, "CtrlResistCompressionFactorRightElbow", 0, 1},
        {"ParamCtrlSpineStiffness", nullptr, "CtrlSpineStiffness", 0, 1},
        {"ParamCtrlNeckStiffness", nullptr, "CtrlNeckStiffness", 0, 1},
        {"Mirror", "MirrorMode", nullptr, 0, 0},
        {"ShoulderCorrection", nullptr, "RealisticShoulder", 0, 1},
        {"LeftKneeKillPitch", "LeftKneeKillPitch", nullptr, 0, 0},
        {"RightKneeKillPitch", "RightKneeKillPitch", nullptr, 0, 0},
        {"LeftElbowKillPitch", "LeftElbowKillPitch", nullptr, 0, 0},
        {"RightElbowKillPitch", "RightElbowKillPitch", nullptr, 0, 0},
        {"HipsTranslationMode", nullptr, "HipsTranslationMode", 0, 5},
        {"WriteReference", "WriteReference", nullptr, 0, 0},
        {"SyncMode", "SyncMode", nullptr, 0, 0},
        {"Damping", nullptr, "Damping", 0, 6},
        {"Orientation", "OrientationDampingMode", "OrientationDamping", 0, 2},
        {"Displacement", "DisplacementDampingMode", "DisplacementDamping", 0, 6},
        {"DisplacementMemory", "DisplacementMemoryMode", "DisplacementMemory", 0, 2},
        {"HipsDisplacementDamping", "HipsDisplacementDampingMode", "HipsDisplacementDamping", 0, 6},
        {"AnkleDisplacementDamping", "AnkleDisplacementDampingMode", "AnkleDisplacementDamping", 0, 6},
        {"WristDisplacementDamping", "WristDisplacementDampingMode", "WristDisplacementDamping", 0, 6},
        {"Stabilization", nullptr, "Stabilization", 0, 6},
        {"AnkleStabilizationTime", "AnkleStabilizationTimeMode", "AnkleStabilizationTime", 0, 2},
        {"AnkleStabilizationPerimeter", "AnkleStabilizationPerimeterMode", "AnkleStabilizationPerimeter", 0, 3},
        {"AnkleStabilizationAngularPerimeter", "AnkleStabilizationAngularPerimeterMode",
         "AnkleStabilizationAngularPerimeter", 0, 4},
        {"AnkleStabilizationFloorProximity", "AnkleStabilizationFloorProximityMode", "AnkleStabilizationFloorProximity",
         0, 3},
        {"AnkleStabilizationDamping", "AnkleStabilizationDampingMode", "AnkleStabilizationDamping", 0, 2},
        {"AnkleStabilizationRecoveryTime", "AnkleStabilizationRecoveryTimeMode", "AnkleStabilizationRecoveryTime", 0,
         2},
        {"ContactBehaviour", nullptr, "ContactBehaviour", 0, 0},
        {"ShoulderCorrection", nullptr, "RealisticShoulder", 0, 6},
        {"CollarStiffnessX", nullptr, "CollarStiffnessX", 0, 6},
        {"CollarStiffnessY", nullptr, "CollarStiffnessY", 0, 6},
        {"CollarStiffnessZ", nullptr, "CollarStiffnessZ", 0, 6},
        {"ExtraCollarRatio", nullptr, "ExtraCollarRatio", 0, 1},
        {"LeftLegMaxExtensionAngle", nullptr, "LeftLegMaxExtensionAngle", 0, 6},
        {"RightLegMaxExtensionAngle", nullptr, "RightLegMaxExtensionAngle", 0, 6},
        {"LeftArmMaxExtensionAngle", nullptr, "LeftArmMaxExtensionAngle", 0, 6},
        {"RightArmMaxExtensionAngle", nullptr, "RightArmMaxExtensionAngle", 0, 6},
        {"StretchStartArmsAndLegs", nullptr, "StretchStartArmsAndLegs", 0, 6},
        {"StretchStopArmsAndLegs", nullptr, "StretchStopArmsAndLegs", 0, 6},
        {"SnSScaleArmsAndLegs", nullptr, "SnSScaleArmsAndLegs", 0, 1},
        {"SnSReachLeftWrist", nullptr, "SnSReachLeftWrist", 0, 1},
        {"SnSReachRightWrist", nullptr, "SnSReachRightWrist", 0, 1},
        {"SnSReachLeftAnkle", nullptr, "SnSReachLeftAnkle", 0, 1},
        {"SnSReachRightAnkle", nullptr, "SnSReachRightAnkle", 0, 1},
        {"SnSScaleSpine", nullptr, "SnSScaleSpine", 0, 1},
        {"SnSScaleSpineChildren", nullptr, "SnSScaleSpineChildren", 0, 1},
        {"SnSSpineFreedom", nullptr, "SnSSpineFreedom", 0, 1},
        {"SnSReachChestEnd", nullptr, "SnSReachChestEnd", 0, 1},
        {"SnSScaleNeck", nullptr, "SnSScaleNeck", 0, 1},
        {"SnSNeckFreedom", nullptr, "SnSNeckFreedom", 0, 1},
        {"SnSReachHead", nullptr, "SnSReachHead", 0, 1},
        {"LeafLeftUpLegRoll1", "LeafLeftUpLegRoll1Mode", "LeafLeftUpLegRoll1", 0, 1},
        {"LeafLeftLegRoll1", "LeafLeftLegRoll1Mode", "LeafLeftLegRoll1", 0, 1},
        {"LeafRightUpLegRoll1", "LeafRightUpLegRoll1Mode", "LeafRightUpLegRoll1", 0, 1},
        {"LeafRightLegRoll1", "LeafRightLegRoll1Mode", "LeafRightLegRoll1", 0, 1},
        {"LeafLeftArmRoll1", "LeafLeftArmRoll1Mode", "LeafLeftArmRoll1", 0, 1},
        {"LeafLeftForeArmRoll1", "LeafLeftForeArmRoll1Mode", "LeafLeftForeArmRoll1", 0, 1},
        {"LeafRightArmRoll1", "LeafRightArmRoll1Mode", "LeafRightArmRoll1", 0, 1},
        {"LeafRightForeArmRoll1", "LeafRightForeArmRoll1Mode", "LeafRightForeArmRoll1", 0, 1},
        {"LeafLeftUpLegRoll2", "LeafLeftUpLegRoll2Mode", "LeafLeftUpLegRoll2", 0, 1},
        {"LeafLeftLegRoll2", "LeafLeftLegRoll2Mode", "LeafLeftLegRoll2", 0, 1},
        {"LeafRightUpLegRoll2", "LeafRightUpLegRoll2Mode", "LeafRightUpLegRoll2", 0, 1},
        {"LeafRightLegRoll2", "LeafRightLegRoll2Mode", "LeafRightLegRoll2", 0, 1},
        {"LeafLeftArmRoll2", "LeafLeftArmRoll2Mode", "LeafLeftArmRoll2", 0, 1},
        {"LeafLeftForeArmRoll2", "LeafLeftForeArmRoll2Mode", "LeafLeftForeArmRoll2", 0, 1},
        {"LeafRightArmRoll2", "LeafRightArmRoll2Mode", "LeafRightArmRoll2", 0, 1},
        {"LeafRightForeArmRoll2", "LeafRightForeArmRoll2Mode", "LeafRightForeArmRoll2", 0, 1},
        {"LeafLeftUpLegRoll3", "LeafLeftUpLegRoll3Mode", "LeafLeftUpLegRoll3", 0, 1},
        {"LeafLeftLegRoll3", "LeafLeftLegRoll3Mode", "LeafLeftLegRoll3", 0, 1},
        {"LeafRightUpLegRoll3", "LeafRightUpLegRoll3Mode", "LeafRightUpLegRoll3", 0, 1},
        {"LeafRightLegRoll3", "LeafRightLegRoll3Mode", "LeafRightLegRoll3", 0, 1},
        {"LeafLeftArmRoll3", "LeafLeftArmRoll3Mode", "LeafLeftArmRoll3", 0, 1},
        {"LeafLeftForeArmRoll3", "LeafLeftForeArmRoll3Mode", "LeafLeftForeArmRoll3", 0, 1},
        {"LeafRightArmRoll3", "LeafRightArmRoll3Mode", "LeafRightArmRoll3", 0, 1},
        {"LeafRightForeArmRoll3", "LeafRightForeArmRoll3Mode", "LeafRightForeArmRoll3", 0, 1},
        {"LeafLeftUpLegRoll4", "LeafLeftUpLegRoll4Mode", "LeafLeftUpLegRoll4", 0, 1},
        {"LeafLeftLegRoll4", "LeafLeftLegRoll4Mode", "LeafLeftLegRoll4", 0, 1},
        {"LeafRightUpLegRoll4", "LeafRightUpLegRoll4Mode", "LeafRightUpLegRoll4", 0, 1},
        {"LeafRightLegRoll4", "LeafRightLegRoll4Mode", "LeafRightLegRoll4", 0, 1},
        {"LeafLeftArmRoll4", "LeafLeftArmRoll4Mode", "LeafLeftArmRoll4", 0, 1},
        {"LeafLeftForeArmRoll4", "LeafLeftForeArmRoll4Mode", "LeafLeftForeArmRoll4", 0, 1},
        {"LeafRightArmRoll4", "LeafRightArmRoll4Mode", "LeafRightArmRoll4", 0, 1},
        {"LeafRightForeArmRoll4", "LeafRightForeArmRoll4Mode", "LeafRightForeArmRoll4", 0, 1},
        {"LeafLeftUpLegRoll5", "LeafLeftUpLegRoll5Mode", "LeafLeftUpLegRoll5", 0, 1},
        {"LeafLeftLegRoll5", "LeafLeftLegRoll5Mode", "LeafLeftLegRoll5", 0, 1},
        {"LeafRightUpLegRoll5", "LeafRightUpLegRoll5Mode", "LeafRightUpLegRoll5", 0, 1},
        {"LeafRightLegRoll5", "LeafRightLegRoll5Mode", "LeafRightLegRoll5", 0, 1},
        {"LeafLeftArmRoll5", "LeafLeftArmRoll5Mode", "LeafLeftArmRoll5", 0, 1},
        {"LeafLeftForeArmRoll5", "LeafLeftForeArmRoll5Mode", "LeafLeftForeArmRoll5", 0, 1},
        {"LeafRightArmRoll5", "LeafRightArmRoll5Mode", "LeafRightArmRoll5", 0, 1},
        {"LeafRightForeArmRoll5", "LeafRightForeArmRoll5Mode", "LeafRightForeArmRoll5", 0, 1},
        {"LeftLegFullRollExtraction", nullptr, "LeftLegFullRollExtraction", 0, 1},
        {"RightLegFullRollExtraction", nullptr, "RightLegFullRollExtraction", 0, 1},
        {"LeftArmFullRollExtraction", nullptr, "LeftArmFullRollExtraction", 0, 1},
        {"RightArmFullRollExtraction", nullptr, "RightArmFullRollExtraction", 0, 1},
};
// The same guard for the parameter rows, whose count bounds GetParameterInfo. Property names in
// these rows are plain strings, so the compiler can't tell whether a setting of that name exists;
// a new parameter needs its properties checked against the settings table by hand.
static_assert(sizeof(kCharsetParameters) / sizeof(kCharsetParameters[0]) == FbxCharacterSettings::kParameterCount);

// Chooses the data type a property is created with. It must agree with the value type WriteDefault
// uses for the same kind, so a new kind needs a case in both functions. There is no default label,
// which lets compilers that warn about unhandled enumerators point out a missing case.
FbxDataTypeIndex DataTypeOf(Kind kind)
{
    switch (kind) {
    // Used by the first five rows, "SourceObject" to "ControlSet". WriteDefault writes no value
    // for them.
    case Kind::Object:
        return FbxDataTypeIndex::Object;
    // "PullIterationCount" is the one row of this kind.
    case Kind::Integer:
        return FbxDataTypeIndex::Integer;
    // A separate data type from Integer, although WriteDefault holds both values in an int32_t.
    case Kind::Enum:
        return FbxDataTypeIndex::Enum;
    case Kind::Bool:
        return FbxDataTypeIndex::Bool;
    case Kind::Number:
        return FbxDataTypeIndex::Number;
    // Leaves the switch so that the return below answers for it, which also gives the function a
    // result on every path.
    case Kind::Vector:
        break;
    }
    // Reached for Vector, and equally for a value outside the listed kinds, which would be treated
    // as Vector.
    return FbxDataTypeIndex::Vector;
}

// Converts the row's numeric default to the C++ type that belongs to its kind and stores it in the
// property. SetValue receives an address and a type tag, so the variable pointed to must really
// have the type the tag names; the compiler can't check that pairing. The results of SetValue are
// not looked at, so a refused value goes unnoticed here.
void WriteDefault(FbxObjectProperty& property, const FbxCharacterSettings::SettingRow& row)
{
    switch (row.kind) {
    // The 0 in the value column of such rows is a filler and is never read.
    case Kind::Object:
        break; // no source
    // Integer and Enum share the conversion and differ in the type tag alone.
    case Kind::Integer:
    case Kind::Enum: {
        // The cast drops any fraction, so defaults for these kinds have to be whole numbers. The
        // 10 of "PullIterationCount" and word positions such as 1 convert exactly.
        const int32_t value = static_cast<int32_t>(row.value);
        // The tag follows the kind: an Enum row like "Posture" is written as an enum value, and
        // "PullIterationCount" as a 32-bit integer.
        property.SetValue(&value, row.kind == Kind::Enum ? kFbxEnumType : kFbxInt32Type, false);
        break;
    }
    case Kind::Bool: {
        // Any non-zero number means true. A real bool is needed, because the address of the row's
        // double would not fit the bool tag passed below.
        const bool value = row.value != 0.0;
        property.SetValue(&value, kFbxBoolType, false);
        break;
    }
    case Kind::Number:
        // The row already stores a double, so its address can be handed over without a temporary.
        property.SetValue(&row.value, kFbxDoubleType, false);
        break;
    case Kind::Vector: {
        // One table column can hold only one number, so the three axes get the same default. For
        // "HipsTOffset" and "ChestTOffset" that gives 0, 0, 0; a default with differing axes would
        // need another column.
        const double value[3] = {row.value, row.value, row.value};
        // The array decays to the address of its first element, which is why there is no address
        // operator as in the other cases.
        property.SetValue(value, kFbxDouble3Type, false);
        break;
    }
    }
}

} // namespace

// Gives read access to the settings table by position, for callers that walk it from 0 to
// kSettingCount - 1. Index 0 is "SourceObject" and index 8 is "ScaleCompensation". Positions shift
// when a row is inserted, so the name, and not the index, identifies a setting lastingly.
const FbxCharacterSettings::SettingRow* FbxCharacterSettings::GetSettingRow(int32_t index)
{
    // Null marks an index outside the table, so a caller must test the result before reading a
    // field.
    if (index < 0 || index >= kSettingCount) return nullptr;
    // Points into constant static data: valid for the whole run, shared by all callers, and not to
    // be freed.
    return &kCharsetSettings[index];
}

// Makes sure the character has all the settings in the table. It can be called again on a
// character that already has them: without force, values already present are kept and just the
// missing properties get defaults. With force, the defaults overwrite what is there. Any object is
// accepted, as no class is checked.
void FbxCharacterSettings::InitPropertyValues(FbxObject* character, bool force)
{
    // Without a character there is nothing to attach properties to, and the call ends quietly.
    if (character == nullptr) return;
    // Table order is creation order, so moving a row also moves its property on newly filled
    // characters.
    for (const SettingRow& row : kCharsetSettings) {
        // Declared inside the loop so that each row starts from false and can't inherit the answer
        // of the row before.
        bool found = false;
        // Asks for the property by the row's name and type. The found flag tells a property that
        // was already there from one made by this call, which decides below whether its value may
        // be touched.
        FbxObjectProperty property = FbxObjectProperty::Create(character, FbxDataTypeHandle(DataTypeOf(row.kind)),
                                                               row.name, "", true, &found);
        // A property that can't be obtained is skipped and the remaining rows are still handled.
        // The function returns nothing, so the caller is not told that one is absent.
        if (!property.IsValid()) continue;
        // Protects values set earlier, for instance by loading. If "LeftLegRoll" already holds 35,
        // it stays 35 without force and goes back to 60 with it.
        if (!found || force) {
            // Flags are added and never cleared: a forced run puts the row's flags back but leaves
            // other flags on the property as they are. Most rows without flags are mode, switch or
            // measure settings, and they skip the call.
            if (row.flags != 0) property.ModifyFlag(row.flags, true);
            // Does nothing for Object rows, so even a forced run leaves their connections alone.
            WriteDefault(property, row);
        }
        // Placed outside the test above, so an enum property that was already present is given its
        // words as well. The null test picks out the Enum rows.
        if (row.enumWords != nullptr) {
            // Counts up to the null that ends the list, which is not itself counted: kPostureWords
            // gives 2 and kFootContactTypeWords gives 4. A list without that null would be read
            // past its end.
            int32_t count = 0;
            while (row.enumWords[count] != nullptr) ++count;
            // The words go in list order, so that the default written above, a position in the
            // list, matches its word.
            FbxAddEnumWords(property, row.enumWords, count);
        }
        // Set for all rows, whether the property was found or created, so a property that already
        // existed ends up marked like a new one.
        property.ModifyFlag(kFbxPropertyDeclaredFlag, true);
    }
}

// Reads the parameter table by position and hands out a whole row. Index 3 gives
// "ScaleCompensation" with mode property "ScaleCompensationMode", value property
// "ScaleCompensation", component 0 and unit 6. Being positional, it also reaches both rows named
// "ShoulderCorrection", which a search by name can't do. The pointers refer to static text and
// must not be freed.
bool FbxCharacterSettings::GetParameterInfo(int32_t index, const char*& name, const char*& modeProperty,
                                            const char*& valueProperty, int32_t& component, int32_t& unit)
{
    // On false none of the five outputs has been written, so they may be uninitialised in the
    // caller.
    if (index < 0 || index >= kParameterCount) return false;
    // A reference avoids copying the row; the outputs are copied from it one by one.
    const ParameterRow& row = kCharsetParameters[index];
    // The name of the parameter, which can differ from that of the property behind it:
    // "FloorPivot" stands for the property "FootFloorPivot", and "Mirror" for "MirrorMode".
    name = row.name;
    // Null when the parameter has no mode, as with "Posture". Otherwise the property may be a
    // Bool, like "LeftLegRollMode", or an Enum, like "ScaleCompensationMode", so a reader has to
    // handle both kinds.
    modeProperty = row.modeProperty;
    // Null for pure switches such as "ForceActorSpace", whose state is in the mode property alone.
    // No row has both names null. Some rows, such as "FloorContact", name the same property twice.
    valueProperty = row.valueProperty;
    // Selects one axis of a Vector property: "HipsTOffsetX", "HipsTOffsetY" and "HipsTOffsetZ"
    // share "HipsTOffset" with components 0, 1 and 2. For parameters backed by a single value it
    // is 0.
    component = row.component;
    // Passed on as the stored number; nothing in this code converts a value by it.
    unit = row.unit;
    return true;
}

// Finds a row by parameter name and gives the same details as GetParameterInfo, apart from the
// name. "HipsTOffsetY" yields a null mode property, "HipsTOffset", component 1 and unit 3. The key
// is the parameter name and not the property name, so "FootFloorPivot" is not found, while
// "FloorPivot" is.
bool FbxCharacterSettings::FindParameterInfo(const char* name, const char*& modeProperty, const char*& valueProperty,
                                             int32_t& component, int32_t& unit)
{
    // Needed before strcmp, which may not be given a null pointer.
    if (name == nullptr) return false;
    // A linear scan from the first row, so the order of rows decides between equal names.
    for (const ParameterRow& row : kCharsetParameters) {
        // Exact, case-sensitive comparison. For "ShoulderCorrection" the earlier row wins, giving
        // "RealisticShoulder" with unit 1; the later row has the same property with unit 6. Moving
        // either row past the other would change this answer.
        if (std::strcmp(row.name, name) != 0) continue;
        // Either of the two property names may be null, even though the search succeeded, so both
        // need a test before use.
        modeProperty = row.modeProperty;
        valueProperty = row.valueProperty;
        // Must be used together with the value property: reading "ChestTOffset" without it would
        // not tell the X, Y and Z parameters apart.
        component = row.component;
        unit = row.unit;
        return true;
    }
    // An unknown name leaves the four outputs as the caller set them.
    return false;
}

} // namespace Tessarine::fbx
