// Names from the input through the name-clash renamer both ways, the free marker helpers, and the scene name
// conversion of a small node tree in every mode.
//
// Byte 0: option bits (direction, case sensitivity, cleaning, leading digits, separator pair). Byte 1: the scene
// conversion mode. The rest: names separated by line feeds; a name's first byte picks its parent among the nodes
// made before it.
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNameClash.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "fbx_fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Starts with one empty name, so the result is never empty, and adjacent line feeds give empty
// names. Zero bytes are dropped because the names are later passed as C strings, and characters
// beyond 200 in a name are skipped. The 64th line feed ends the loop, leaving an empty 65th name.
std::vector<std::string> NameClashSplit(const uint8_t* data, size_t size)
{
    std::vector<std::string> names(1);
    for (size_t i = 0; i < size && names.size() <= 64; ++i) {
        if (data[i] == '\n') {
            names.emplace_back();
        } else if (data[i] != 0 && names.back().size() < 200) {
            names.back() += static_cast<char>(data[i]);
        }
    }
    return names;
}

// Decodes the raw name first, so that marks the encoder never wrote are met as well, then encodes
// a fresh copy, numbers it and decodes it with the number still attached.
void NameClashHelpers(const std::string& name)
{
    FbxText text(name.c_str());
    RemoveNameClashNumber(text);
    DecodeNameCaseClash(text);
    FbxText cased(name.c_str());
    EncodeNameCaseClash(cased, FbxText(name.c_str()).ToUpper());
    AppendNameClashNumber(cased, 7);
    DecodeNameCaseClash(cased);
    (void)StripNameSpacePrefix(name.c_str());
}

} // namespace

// Each name passes through both renamers and the helpers, then becomes a node of a new scene whose
// names are converted twice and whose name spaces are marked and unmarked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxManager* manager = FbxFuzzManager();
    if (manager == nullptr || size < 2) return 0;
    const uint8_t options = data[0];
    const int32_t mode = data[1] % 20;
    const std::vector<std::string> names = NameClashSplit(data + 2, size - 2);

    static const char* const kSeparators[][2] = {{":", ":"},  {".", ":"},  {":", "."},  {":", "_"},
                                                 {":", "::"}, {"ab", "a"}, {"_", "__"}, {"", ":"}};
    FbxNameClashRenamer encoder(0);
    FbxNameClashRenamer decoder(1);
    // Both directions get the same settings. For options 0x35, bits 4 to 6 pick pair 3, so ":" is
    // read and "_" written, and bit 2 turns on the replacing of invalid characters.
    for (FbxNameClashRenamer* renamer : {&encoder, &decoder}) {
        renamer->SetCaseSensitive((options & 2) != 0);
        renamer->SetReplaceInvalidChars((options & 4) != 0);
        renamer->SetNoLeadingDigit((options & 8) != 0);
        renamer->SetInputSeparator(FbxText(kSeparators[(options >> 4) % 8][0]));
        renamer->SetOutputSeparator(FbxText(kSeparators[(options >> 4) % 8][1]));
    }
    encoder.SetClashType((options & 1) != 0 ? FbxNameClashRenamer::eBothRules : FbxNameClashRenamer::eNoNumberingRule);
    for (const std::string& name : names) {
        FbxNameRecord record(name.c_str());
        // The decoder receives the same record after the encoder has worked on it, and both
        // renamers live across all names, so repeated names meet what earlier ones left behind.
        encoder.Rename(record);
        decoder.Rename(record);
        NameClashHelpers(name);
    }

    FbxScene* scene = FbxScene::Create(manager, "fuzz");
    if (scene == nullptr) return 0;
    // The root comes first, so the list is never empty and the remainder below has a divisor of at
    // least 1.
    std::vector<FbxNode*> nodes = {scene->GetRootNode()};
    for (const std::string& name : names) {
        FbxNode* node = FbxNode::CreateIn(scene, name.c_str());
        if (node == nullptr) break;
        // The new node joins the list only after this choice, so it can't become its own parent. A
        // name starting with "C" (67) goes under node 1 when there are three.
        const size_t parent = name.empty() ? 0 : static_cast<uint8_t>(name[0]) % nodes.size();
        if (nodes[parent] != nullptr) nodes[parent]->AddChild(node);
        // Splits at the last colon: "a:b:c" gets the name space "a:b".
        const size_t separator = name.rfind(':');
        node->SetNameSpace(separator == std::string::npos ? "" : name.substr(0, separator).c_str());
        nodes.push_back(node);
    }
    FbxSceneNameConverter converter(scene);
    converter.Convert(mode);
    // Works on names that the first conversion may already have changed.
    converter.Convert(7);
    FbxNameClashRenamer spaces(0);
    spaces.ResolveNameSpaceClashes(scene->GetRootNode(), true);
    spaces.RemoveNameSpaceClashMarks(scene->GetRootNode());
    scene->Destroy(true);
    return 0;
}
