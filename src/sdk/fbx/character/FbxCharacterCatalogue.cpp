// The character node catalogue: 240 entries in 13 groups, each (identifier, name, version). The reference node
// (67, "Reference", version 4000) belongs to no group. Names are unique; identifiers 0 to 240 but 67 occur once.

#include <cstring>

#include "sdk/fbx/character/FbxCharacter.h"

namespace Tessarine::fbx {

namespace {

// Group 0, base.
constexpr FbxCharacterCatalogueEntry kGroup0[] = {
        {0, "Hips", 4000},          {1, "LeftUpLeg", 4000},    {2, "LeftLeg", 4000},   {3, "LeftFoot", 4000},
        {5, "RightUpLeg", 4000},    {6, "RightLeg", 4000},     {7, "RightFoot", 4000}, {9, "Spine", 4000},
        {12, "LeftArm", 4000},      {13, "LeftForeArm", 4000}, {14, "LeftHand", 4000}, {16, "RightArm", 4000},
        {17, "RightForeArm", 4000}, {18, "RightHand", 4000},   {20, "Head", 4000},
};
// Group 1, auxiliary.
constexpr FbxCharacterCatalogueEntry kGroup1[] = {
        {4, "LeftToeBase", 4000},
        {8, "RightToeBase", 4000},
        {11, "LeftShoulder", 4000},
        {15, "RightShoulder", 4000},
        {19, "Neck", 4000},
        {98, "LeftFingerBase", 4500},
        {99, "RightFingerBase", 4500},
        {199, "LeftShoulderExtra", 4500},
        {200, "RightShoulderExtra", 4500},
};
// Group 2, spine.
constexpr FbxCharacterCatalogueEntry kGroup2[] = {
        {10, "Spine1", 4000}, {29, "Spine2", 4000}, {30, "Spine3", 4000}, {31, "Spine4", 4000}, {32, "Spine5", 4000},
        {33, "Spine6", 4000}, {34, "Spine7", 4000}, {35, "Spine8", 4000}, {36, "Spine9", 4000},
};
// Group 3, roll.
constexpr FbxCharacterCatalogueEntry kGroup3[] = {
        {21, "LeftUpLegRoll", 4000},
        {22, "LeftLegRoll", 4000},
        {23, "RightUpLegRoll", 4000},
        {24, "RightLegRoll", 4000},
        {25, "LeftArmRoll", 4000},
        {26, "LeftForeArmRoll", 4000},
        {27, "RightArmRoll", 4000},
        {28, "RightForeArmRoll", 4000},
        {88, "LeftUpLegRollEx", 4600},
        {89, "LeftLegRollEx", 4600},
        {90, "RightUpLegRollEx", 4600},
        {91, "RightLegRollEx", 4600},
        {93, "LeftForeArmRollEx", 4600},
        {92, "LeftArmRollEx", 4600},
        {95, "RightForeArmRollEx", 4600},
        {94, "RightArmRollEx", 4600},
        {201, "LeafLeftUpLegRoll1", 2016500},
        {202, "LeafLeftLegRoll1", 2016500},
        {203, "LeafRightUpLegRoll1", 2016500},
        {204, "LeafRightLegRoll1", 2016500},
        {205, "LeafLeftArmRoll1", 2016500},
        {206, "LeafLeftForeArmRoll1", 2016500},
        {207, "LeafRightArmRoll1", 2016500},
        {208, "LeafRightForeArmRoll1", 2016500},
        {209, "LeafLeftUpLegRoll2", 2016500},
        {210, "LeafLeftLegRoll2", 2016500},
        {211, "LeafRightUpLegRoll2", 2016500},
        {212, "LeafRightLegRoll2", 2016500},
        {213, "LeafLeftArmRoll2", 2016500},
        {214, "LeafLeftForeArmRoll2", 2016500},
        {215, "LeafRightArmRoll2", 2016500},
        {216, "LeafRightForeArmRoll2", 2016500},
        {217, "LeafLeftUpLegRoll3", 2016500},
        {218, "LeafLeftLegRoll3", 2016500},
        {219, "LeafRightUpLegRoll3", 2016500},
        {220, "LeafRightLegRoll3", 2016500},
        {221, "LeafLeftArmRoll3", 2016500},
        {222, "LeafLeftForeArmRoll3", 2016500},
        {223, "LeafRightArmRoll3", 2016500},
        {224, "LeafRightForeArmRoll3", 2016500},
        {225, "LeafLeftUpLegRoll4", 2016500},
        {226, "LeafLeftLegRoll4", 2016500},
        {227, "LeafRightUpLegRoll4", 2016500},
        {228, "LeafRightLegRoll4", 2016500},
        {229, "LeafLeftArmRoll4", 2016500},
        {230, "LeafLeftForeArmRoll4", 2016500},
        {231, "LeafRightArmRoll4", 2016500},
        {232, "LeafRightForeArmRoll4", 2016500},
        {233, "LeafLeftUpLegRoll5", 2016500},
        {234, "LeafLeftLegRoll5", 2016500},
        {235, "LeafRightUpLegRoll5", 2016500},
        {236, "LeafRightLegRoll5", 2016500},
        {237, "LeafLeftArmRoll5", 2016500},
        {238, "LeafLeftForeArmRoll5", 2016500},
        {239, "LeafRightArmRoll5", 2016500},
        {240, "LeafRightForeArmRoll5", 2016500},
};
// Group 4, special.
constexpr FbxCharacterCatalogueEntry kGroup4[] = {
        {70, "HipsTranslation", 4000},
};
// Group 5, left hand.
constexpr FbxCharacterCatalogueEntry kGroup5[] = {
        {37, "LeftHandThumb1", 4000},        {38, "LeftHandThumb2", 4000},         {39, "LeftHandThumb3", 4000},
        {40, "LeftHandIndex1", 4000},        {41, "LeftHandIndex2", 4000},         {42, "LeftHandIndex3", 4000},
        {43, "LeftHandMiddle1", 4000},       {44, "LeftHandMiddle2", 4000},        {45, "LeftHandMiddle3", 4000},
        {46, "LeftHandRing1", 4000},         {47, "LeftHandRing2", 4000},          {48, "LeftHandRing3", 4000},
        {49, "LeftHandPinky1", 4000},        {50, "LeftHandPinky2", 4000},         {51, "LeftHandPinky3", 4000},
        {109, "LeftInHandThumb", 4500},      {110, "LeftHandThumb4", 4500},        {111, "LeftInHandIndex", 4500},
        {112, "LeftHandIndex4", 4500},       {113, "LeftInHandMiddle", 4500},      {114, "LeftHandMiddle4", 4500},
        {115, "LeftInHandRing", 4500},       {116, "LeftHandRing4", 4500},         {117, "LeftInHandPinky", 4500},
        {118, "LeftHandPinky4", 4500},       {119, "LeftInHandExtraFinger", 4500}, {120, "LeftHandExtraFinger1", 4500},
        {121, "LeftHandExtraFinger2", 4500}, {122, "LeftHandExtraFinger3", 4500},  {123, "LeftHandExtraFinger4", 4500},
};
// Group 6, right hand.
constexpr FbxCharacterCatalogueEntry kGroup6[] = {
        {52, "RightHandThumb1", 4000},        {53, "RightHandThumb2", 4000},
        {54, "RightHandThumb3", 4000},        {55, "RightHandIndex1", 4000},
        {56, "RightHandIndex2", 4000},        {57, "RightHandIndex3", 4000},
        {58, "RightHandMiddle1", 4000},       {59, "RightHandMiddle2", 4000},
        {60, "RightHandMiddle3", 4000},       {61, "RightHandRing1", 4000},
        {62, "RightHandRing2", 4000},         {63, "RightHandRing3", 4000},
        {64, "RightHandPinky1", 4000},        {65, "RightHandPinky2", 4000},
        {66, "RightHandPinky3", 4000},        {124, "RightInHandThumb", 4500},
        {125, "RightHandThumb4", 4500},       {126, "RightInHandIndex", 4500},
        {127, "RightHandIndex4", 4500},       {128, "RightInHandMiddle", 4500},
        {129, "RightHandMiddle4", 4500},      {130, "RightInHandRing", 4500},
        {131, "RightHandRing4", 4500},        {132, "RightInHandPinky", 4500},
        {133, "RightHandPinky4", 4500},       {134, "RightInHandExtraFinger", 4500},
        {135, "RightHandExtraFinger1", 4500}, {136, "RightHandExtraFinger2", 4500},
        {137, "RightHandExtraFinger3", 4500}, {138, "RightHandExtraFinger4", 4500},
};
// Group 7, props.
constexpr FbxCharacterCatalogueEntry kGroup7[] = {
        {71, "Props0", 4000}, {72, "Props1", 4000}, {73, "Props2", 4000}, {74, "Props3", 4000}, {75, "Props4", 4000},
};
// Group 8, game-mode parents.
constexpr FbxCharacterCatalogueEntry kGroup8[] = {
        {76, "GameModeParentLeftHipRoll", 4000},      {77, "GameModeParentLeftKnee", 4000},
        {78, "GameModeParentLeftKneeRoll", 4000},     {79, "GameModeParentRightHipRoll", 4000},
        {80, "GameModeParentRightKnee", 4000},        {81, "GameModeParentRightKneeRoll", 4000},
        {82, "GameModeParentLeftShoulderRoll", 4000}, {83, "GameModeParentLeftElbow", 4000},
        {84, "GameModeParentLeftElbowRoll", 4000},    {85, "GameModeParentRightShoulderRoll", 4000},
        {86, "GameModeParentRightElbow", 4000},       {87, "GameModeParentRightElbowRoll", 4000},
};
// Group 9, neck.
constexpr FbxCharacterCatalogueEntry kGroup9[] = {
        {100, "Neck1", 4500}, {101, "Neck2", 4500}, {102, "Neck3", 4500}, {103, "Neck4", 4500}, {104, "Neck5", 4500},
        {105, "Neck6", 4500}, {106, "Neck7", 4500}, {107, "Neck8", 4500}, {108, "Neck9", 4500},
};
// Group 10, left foot.
constexpr FbxCharacterCatalogueEntry kGroup10[] = {
        {139, "LeftInFootThumb", 4500},      {140, "LeftFootThumb1", 4500},        {141, "LeftFootThumb2", 4500},
        {142, "LeftFootThumb3", 4500},       {143, "LeftFootThumb4", 4500},        {144, "LeftInFootIndex", 4500},
        {145, "LeftFootIndex1", 4500},       {146, "LeftFootIndex2", 4500},        {147, "LeftFootIndex3", 4500},
        {148, "LeftFootIndex4", 4500},       {149, "LeftInFootMiddle", 4500},      {150, "LeftFootMiddle1", 4500},
        {151, "LeftFootMiddle2", 4500},      {152, "LeftFootMiddle3", 4500},       {153, "LeftFootMiddle4", 4500},
        {154, "LeftInFootRing", 4500},       {155, "LeftFootRing1", 4500},         {156, "LeftFootRing2", 4500},
        {157, "LeftFootRing3", 4500},        {158, "LeftFootRing4", 4500},         {159, "LeftInFootPinky", 4500},
        {160, "LeftFootPinky1", 4500},       {161, "LeftFootPinky2", 4500},        {162, "LeftFootPinky3", 4500},
        {163, "LeftFootPinky4", 4500},       {164, "LeftInFootExtraFinger", 4500}, {165, "LeftFootExtraFinger1", 4500},
        {166, "LeftFootExtraFinger2", 4500}, {167, "LeftFootExtraFinger3", 4500},  {168, "LeftFootExtraFinger4", 4500},
};
// Group 11, right foot.
constexpr FbxCharacterCatalogueEntry kGroup11[] = {
        {169, "RightInFootThumb", 4500},      {170, "RightFootThumb1", 4500},
        {171, "RightFootThumb2", 4500},       {172, "RightFootThumb3", 4500},
        {173, "RightFootThumb4", 4500},       {174, "RightInFootIndex", 4500},
        {175, "RightFootIndex1", 4500},       {176, "RightFootIndex2", 4500},
        {177, "RightFootIndex3", 4500},       {178, "RightFootIndex4", 4500},
        {179, "RightInFootMiddle", 4500},     {180, "RightFootMiddle1", 4500},
        {181, "RightFootMiddle2", 4500},      {182, "RightFootMiddle3", 4500},
        {183, "RightFootMiddle4", 4500},      {184, "RightInFootRing", 4500},
        {185, "RightFootRing1", 4500},        {186, "RightFootRing2", 4500},
        {187, "RightFootRing3", 4500},        {188, "RightFootRing4", 4500},
        {189, "RightInFootPinky", 4500},      {190, "RightFootPinky1", 4500},
        {191, "RightFootPinky2", 4500},       {192, "RightFootPinky3", 4500},
        {193, "RightFootPinky4", 4500},       {194, "RightInFootExtraFinger", 4500},
        {195, "RightFootExtraFinger1", 4500}, {196, "RightFootExtraFinger2", 4500},
        {197, "RightFootExtraFinger3", 4500}, {198, "RightFootExtraFinger4", 4500},
};
// Group 12, floor contacts.
constexpr FbxCharacterCatalogueEntry kGroup12[] = {
        {68, "LeftFloorContact", 4000},
        {69, "RightFloorContact", 4000},
        {96, "LeftHandFloorContact", 4000},
        {97, "RightHandFloorContact", 4000},
};

// A view of one group table. The tables differ in length, from 1 row in group 4 to 56 in group 3,
// so they can't form a plain two-dimensional array. Pairing a pointer with a length lets one loop
// walk them all.
struct CatalogueGroup {
    // Points at the first row of a table with static storage. The view doesn't own it and nothing
    // has to be released.
    const FbxCharacterCatalogueEntry* entries;
    // Number of rows behind the pointer. Valid indexes run from 0 to count - 1, and nothing in the
    // rows marks the end.
    int32_t count;
};

// Taking the array by reference lets the compiler deduce N from its declared length, so a row
// added to a table is counted without touching another line. For kGroup12, with four rows, N is 4.
// A plain pointer would not match this parameter, so a group can't be built without its length.
template <int32_t N>
constexpr CatalogueGroup MakeGroup(const FbxCharacterCatalogueEntry (&entries)[N])
{
    // The array decays to a pointer to its first row here. The length would be lost at this point
    // if N did not carry it.
    return {entries, N};
}

// The position in this list is the group number callers pass in, so kGroups[5] must stay the left
// hand and kGroups[12] the floor contacts. Reordering would silently change the meaning of stored
// group numbers. One initialiser too many fails to compile, but one too few would leave a zeroed
// group with a null pointer and a count of 0.
constexpr CatalogueGroup kGroups[FbxCharacter::kGroupCount] = {
        MakeGroup(kGroup0),  MakeGroup(kGroup1),  MakeGroup(kGroup2),  MakeGroup(kGroup3), MakeGroup(kGroup4),
        MakeGroup(kGroup5),  MakeGroup(kGroup6),  MakeGroup(kGroup7),  MakeGroup(kGroup8), MakeGroup(kGroup9),
        MakeGroup(kGroup10), MakeGroup(kGroup11), MakeGroup(kGroup12),
};

// Kept apart from the tables because this node has no group and index. Look-ups by identifier or
// name must therefore test for it on their own, and a walk over the groups never meets it.
constexpr const char* kReferenceName = "Reference";
// Version answered for the reference node, which has no table row to hold one.
constexpr int32_t kReferenceVersion = 4000;

// The entry at (group, index), or null outside the catalogue.
const FbxCharacterCatalogueEntry* CatalogueEntryAt(int32_t group, int32_t index)
{
    // The group has to be checked first, because the next test already reads kGroups[group].
    if (group < 0 || group >= FbxCharacter::kGroupCount) return nullptr;
    // The limit depends on the group: index 4 is valid in group 7, which has five rows, but not in
    // group 12, which has four.
    if (index < 0 || index >= kGroups[group].count) return nullptr;
    // The address of the table row itself, not a copy. It stays valid for the whole run of the
    // program.
    return &kGroups[group].entries[index];
}

} // namespace

// An unknown group counts as empty rather than as an error, so a caller looping from 0 to the
// count does nothing for it.
int32_t FbxCharacter::GetGroupCount(int32_t group)
{
    // Without this test a negative or too large group would read outside kGroups.
    if (group < 0 || group >= kGroupCount) return 0;
    // Read from the same field that CatalogueEntryAt checks against, so any index below this count
    // is accepted by the group accessors.
    return kGroups[group].count;
}

// Translates a position in a group into a node identifier. The two numbers are unrelated: group 0,
// index 4 is "RightUpLeg" with identifier 5, because identifier 4 is listed in group 1.
bool FbxCharacter::GetGroupNodeId(int32_t group, int32_t index, int32_t& id)
{
    const FbxCharacterCatalogueEntry* entry = CatalogueEntryAt(group, index);
    // The caller's variable keeps its old value on failure, so the result must be tested before
    // the identifier is used.
    if (entry == nullptr) return false;
    id = entry->id;
    return true;
}

// Returns a string literal from the table, which the caller must not free. Null is the only sign
// of a position outside the catalogue. Rows need not follow identifier order: group 3, index 12 is
// "LeftForeArmRollEx" (93), and index 13 is "LeftArmRollEx" (92).
const char* FbxCharacter::GetGroupNodeName(int32_t group, int32_t index)
{
    const FbxCharacterCatalogueEntry* entry = CatalogueEntryAt(group, index);
    return entry != nullptr ? entry->name : nullptr;
}

// Versions belong to single rows, not to whole groups. In group 1, index 4 ("Neck") gives 4000
// while index 5 ("LeftFingerBase") gives 4500.
bool FbxCharacter::GetGroupNodeVersion(int32_t group, int32_t index, int32_t& version)
{
    const FbxCharacterCatalogueEntry* entry = CatalogueEntryAt(group, index);
    // As with the identifier, the output is left as it was when the position is outside the
    // catalogue.
    if (entry == nullptr) return false;
    version = entry->version;
    return true;
}

// With limit set, group is an input as well as an output: it names the last group to search,
// inclusive. Limit with group 2 searches groups 0, 1 and 2, so "LeftArmRoll" in group 3 is not
// found. Without limit its incoming value is ignored. The reference node is not found by this
// search.
bool FbxCharacter::FindNodeByName(const char* name, bool limit, int32_t& group, int32_t& index)
{
    // strcmp has undefined behaviour on a null pointer, so null is answered here as not found.
    if (name == nullptr) return false;
    // The bound is copied before the search starts, because group is also where the result goes.
    const int32_t last = limit ? group : kGroupCount - 1;
    // The second condition caps a caller's limit that lies past the last group. A negative limit
    // ends the loop before its first pass, and the answer is false.
    for (int32_t g = 0; g <= last && g < kGroupCount; ++g) {
        for (int32_t i = 0; i < kGroups[g].count; ++i) {
            // The comparison is exact and case-sensitive: "hips" does not match "Hips". Names are
            // unique, so the first match is the only one.
            if (std::strcmp(kGroups[g].entries[i].name, name) != 0) continue;
            group = g;
            index = i;
            return true;
        }
    }
    // Both outputs still hold what the caller put in them.
    return false;
}

// A linear scan in group order, at most 240 comparisons. Identifiers can't be used as indexes,
// since they are spread over the groups. For example, 92 is found at group 3, index 13. The
// reference identifier yields false here, so callers that accept it test for it beforehand.
bool FbxCharacter::FindNodeById(int32_t id, int32_t& group, int32_t& index)
{
    for (int32_t g = 0; g < kGroupCount; ++g) {
        for (int32_t i = 0; i < kGroups[g].count; ++i) {
            // Identifiers occur once in the tables, so stopping at the first match loses nothing.
            if (kGroups[g].entries[i].id != id) continue;
            group = g;
            index = i;
            return true;
        }
    }
    return false;
}

// Identifier to name, with the reference node included. The returned pointer refers to static
// text, and name is unchanged when the identifier is unknown.
bool FbxCharacter::GetNodeName(int32_t id, const char*& name)
{
    // This must be tested apart from the search, which would report the reference node as unknown.
    if (id == kReferenceNodeId) {
        name = kReferenceName;
        return true;
    }
    int32_t group = 0;
    int32_t index = 0;
    if (!FindNodeById(id, group, index)) return false;
    // No range check is needed, because a successful search only yields positions that exist.
    name = kGroups[group].entries[index].name;
    return true;
}

// Follows the same path as GetNodeName, so both accept exactly the same identifiers. Identifier
// 240, the last row of group 3, gives 2016500.
bool FbxCharacter::GetNodeVersion(int32_t id, int32_t& version)
{
    if (id == kReferenceNodeId) {
        version = kReferenceVersion;
        return true;
    }
    int32_t group = 0;
    int32_t index = 0;
    if (!FindNodeById(id, group, index)) return false;
    version = kGroups[group].entries[index].version;
    return true;
}

// The inverse of GetNodeName: for a name from the tables or "Reference" it gives the identifier
// that leads back to that name.
bool FbxCharacter::GetNodeId(const char* name, int32_t& id)
{
    int32_t group = 0;
    int32_t index = 0;
    // Passing false for limit makes the search cover all groups. With true, the 0 in group would
    // confine it to group 0.
    if (FindNodeByName(name, false, group, index)) {
        id = kGroups[group].entries[index].id;
        return true;
    }
    // A null name also arrives here, since the search answers false for it, so it has to be ruled
    // out again before strcmp.
    if (name != nullptr && std::strcmp(name, kReferenceName) == 0) {
        id = kReferenceNodeId;
        return true;
    }
    // Neither a table row nor the reference node: id is not written.
    return false;
}

} // namespace Tessarine::fbx
