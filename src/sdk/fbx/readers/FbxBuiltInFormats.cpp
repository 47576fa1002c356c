// The import options of the FBX readers.
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxReaderShared.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxIOSettings.h"

namespace Tessarine::fbx {

namespace {

// Completes a settings object with the FBX reader options listed in one table. The fill needs the
// FileFormat group to exist, makes or reuses the Fbx group below it, and then adds the rows whose
// path is not found yet. A value set before the call therefore survives, and a second call adds
// nothing new.
struct FbxReaderOption {
    const char* name;
    char kind; // 'b' bool, 'i' int, 't' text
    // Default of a 'b' row; the fill does not look at it for 'i' and 't' rows, which start at 0
    // and as an empty text.
    bool on;
};

// What the readers read (with their defaults) and what the header pre-reads write for the importer.
const FbxReaderOption kFbxReaderOptions[] = {
        {"Password", 't', false},
        {"Model", 'b', true},
        {"Material", 'b', true},
        {"Texture", 'b', true},
        {"Link", 'b', true},
        {"Shape", 'b', true},
        {"Gobo", 'b', true},
        {"Animation", 'b', true},
        {"Character", 'b', true},
        {"Constraint", 'b', true},
        {"Pivot", 'b', true},
        {"Global_Settings", 'b', true},
        {"ExtractEmbeddedData", 'b', true},
        {"Merge_Layer_and_Timewarp", 'b', false},
        {"RelaxedFbxCheck", 'b', false},
        {"Current_Take_Name", 't', false},
        {"Password_Enable", 'b', false},
        {"Template", 'b', false},
        {"Model_Count", 'i', false},
        {"Device_Count", 'i', false},
        {"Character_Count", 'i', false},
        {"Actor_Count", 'i', false},
        {"Constraint_Count", 'i', false},
        {"Media_Count", 'i', false},
};

} // namespace

void FillFbxReaderSettings(FbxIOSettings& settings)
{
    const FbxObjectProperty fileFormat = settings.FindOption("Import|AdvOptGrp|FileFormat");
    if (!fileFormat.IsValid()) return;
    const FbxValueType* text = FbxManager::GetDataTypeFromName("KString");
    const FbxValueType* boolean = FbxManager::GetDataTypeFromName("bool");
    const FbxValueType* integer = FbxManager::GetDataTypeFromName("int");
    // The three types are looked up before the group is made, so a missing type leaves the
    // settings unchanged.
    if (text == nullptr || boolean == nullptr || integer == nullptr) return;
    FbxObjectProperty group = settings.FindOption("Import|AdvOptGrp|FileFormat|Fbx");
    if (!group.IsValid()) group = settings.AddGroup(fileFormat, "Fbx", *text, "FBX");
    if (!group.IsValid()) return;
    for (const FbxReaderOption& option : kFbxReaderOptions) {
        const FbxText path = FbxReaderOptionPath(option.name);
        if (settings.FindOption(path.GetChars()).IsValid()) continue;
        // The value goes in by address without its type, so the variable behind it must match the
        // row's kind: "Model_Count" passes an int 0, "Model" a bool true. A new kind needs its own
        // variable and case, or it lands in the text branch.
        const FbxText empty;
        const bool on = option.on;
        const int zero = 0;
        switch (option.kind) {
        case 'b':
            settings.AddOption(group, option.name, *boolean, option.name, &on);
            break;
        case 'i':
            settings.AddOption(group, option.name, *integer, option.name, &zero);
            break;
        default:
            settings.AddOption(group, option.name, *text, option.name, &empty);
            break;
        }
    }
}

} // namespace Tessarine::fbx
