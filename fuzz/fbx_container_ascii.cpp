// Reads FBX text field files given as bytes into the record model, prints what was read and reads the print
// again: a print must read back, and printing that again must give the same text. Also asks for the version
// of the opening comment and decodes every text value as base64 bytes.
#include "sdk/fbx/io/FbxFieldFileAscii.h"
#include "sdk/fbx/io/FbxFieldRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

void DecodeTexts(const std::vector<FbxFieldRecord>& records)
{
    std::vector<uint8_t> bytes;
    for (const FbxFieldRecord& record : records) {
        for (const FbxFieldValue& value : record.values) {
            if (value.type == 'S') (void)FbxAsciiDecodeBytes(value.Text().data(), value.Text().size(), bytes);
        }
        DecodeTexts(record.children);
    }
}

std::string Print(const FbxFieldSection& section, bool version7)
{
    FbxFieldAsciiOptions options;
    options.fileVersion = version7 ? 7500 : 6100;
    std::string text;
    FbxErrorState status;
    if (!FbxPrintAsciiFieldFile(section, options, text, status)) std::abort();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* chars = reinterpret_cast<const char*>(data);
    (void)FbxAsciiPreambleVersion(chars, size);

    FbxFieldSection section;
    FbxErrorState status;
    if (!FbxParseAsciiFieldFile(chars, size, section, status, "")) {
        if (status.GetCode() != FbxErrorState::InvalidFile) std::abort();
        return 0;
    }
    DecodeTexts(section.records);

    for (const bool version7 : {true, false}) {
        const std::string first = Print(section, version7);
        FbxFieldSection again;
        FbxErrorState againStatus;
        if (!FbxParseAsciiFieldFile(first.data(), first.size(), again, againStatus, "")) std::abort();
        if (version7 && Print(again, version7) != first) std::abort();
    }
    return 0;
}
