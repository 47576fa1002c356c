/*
 * Reads a font file whole into memory and hands the bytes to a Core::Font. The importer makes an
 * empty resource, has it load itself from the path, and remembers that path for its file lists
 * once the load has succeeded. ReadResourceBytes also serves the Javascript resource, which asks
 * it for one extra zero byte.
 */
#include "fwdfx/resources/FwdFontResource.h"

#include "core/system/FileStream.h"
#include "core/system/Font.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"

#include <cstring>

namespace Tessarine::FwdFX {

const char* const FwdFontResource::kTypeId = "36DD23EC-2C91-439A-98F6-D82D56FC43FD";
const char* const FwdFontResource::kTextNodeClassId = "945BE7AE-E334-4530-9C91-C0E299DF54DB";

namespace {
FileResourceImporter::Kind FontKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".ttf", ".otf"});
    kind.m_failureText = "unable to load font data: ";
    // The text holds NUL bytes, so its length comes from sizeof; the minus 1 drops the literal's
    // implicit NUL and keeps the one written out.
    const char filter[] = "TrueType Font Files (*.ttf;*.otf)\0*.ttf;*.otf\0";
    kind.m_dialogFilter = std::string(filter, sizeof(filter) - 1);
    kind.m_dialogTitle = "Load TrueType Font";
    return kind;
}
} // namespace

bool ReadResourceBytes(FXBase::ResourceImporter* importer, const std::string& path, uint32_t extra,
                       std::unique_ptr<uint8_t[]>& bytes, uint32_t& size)
{
    Core::FileStream file;
    auto* files = dynamic_cast<FileResourceImporter*>(importer);
    if (!(files ? files->OpenResourceFile(file, path) : file.Open(path, true, false))) return false;
    const uint64_t length = file.GetSize();
    // The extra bytes count towards the limit: with extra 1 a file of 0xFFFFFFFF bytes is refused,
    // with extra 0 it passes. A caller can therefore add extra to size without overflowing 32
    // bits.
    if (length + extra > 0xFFFFFFFFull) return false;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length + extra)]);
    // An empty file skips the read and succeeds with size 0. The outputs are assigned after the
    // last check, so a failure leaves the caller's values as they were.
    if (length > 0 && file.Read(block.get(), length) != length) return false;
    std::memset(block.get() + length, 0, extra);
    bytes = std::move(block);
    size = uint32_t(length);
    return true;
}

FwdFontResource::FwdFontResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdFontResource::~FwdFontResource() = default;

std::string FwdFontResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(m_path);
    // When nothing but separators is left, the search gives npos and the erase empties the name.
    name.erase(0, name.find_first_not_of("\\/"));
    return name;
}

void FwdFontResource::ConfigureNode(FXBase::Node* node)
{
    if (!node || node->IsInstance()) return;
    FXBase::SetNodePropertyText(node, "Attributes", "Font", std::to_string(GetId()));
}

bool FwdFontResource::Load(const std::string& path)
{
    m_path = path;
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
    if (!ReadResourceBytes(GetImporter(), path, 0, bytes, size)) return false;
    m_font = std::make_unique<Core::Font>();
    m_font->SetName(path);
    // release() gives the block up with this call, so nothing here frees it afterwards.
    m_font->SetData(bytes.release(), size);
    return true;
}

LoadFont::LoadFont() : FileResourceImporter(FontKind())
{
    FinishProperties();
}

void LoadFont::GetFiles(std::vector<std::string>& files)
{
    if (!m_loadedPath.empty()) files.push_back(m_loadedPath);
}

FXBase::Resource* LoadFont::NewResource()
{
    return new FwdFontResource(this);
}

bool LoadFont::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    if (!static_cast<FwdFontResource*>(resource)->Load(path)) return false;
    m_loadedPath = path;
    return true;
}

} // namespace Tessarine::FwdFX
