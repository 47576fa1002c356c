/*
 * Provides two file-backed resources and their importers, which rely on the base importer for the
 * dialog, the "Filename" property and the loading sequence. A cube LUT load reads the file into a
 * reference-counted table held by the resource, and ConfigureNode links a node to it by resource
 * id. An icon load merely records the path, so it cannot fail.
 */
#include "fwdfx/resources/CubeLUTAndIcon.h"

#include "core/system/StringUtils.h"
#include "fwd/shading/CubeLUTFile.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"

#include <cstdio>

namespace Tessarine::FwdFX {

const char* const FwdCubeLUTResource::kTypeId = "14EA451C-E2F3-4D53-A794-8E96C4B54E98";
const char* const FwdCubeLUTResource::kApplyColourLUTClassId = "70720BC2-5005-46EF-AA26-140A55961BA3";
const char* const FwdIconResource::kTypeId = "5C141E60-87AA-4374-B923-0F7E91183D00";

namespace {
FileResourceImporter::Kind CubeLUTKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".cube"});
    kind.m_failureText = "unable to load Cube LUT file: ";
    kind.m_dialogFilter = std::string(".Cube LUT Files (*.cube)\0*.cube\0", 33);
    kind.m_dialogTitle = "Load .Cube LUT File";
    return kind;
}

FileResourceImporter::Kind IconKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".ico"});
    // The explicit length keeps the embedded nulls: 13 label characters, a null, 5 for the pattern
    // and a null make 20.
    kind.m_dialogFilter = std::string("Icons (*.ico)\0*.ico\0", 20);
    kind.m_dialogTitle = "Load Icon";
    return kind;
}
} // namespace

FwdCubeLUTResource::FwdCubeLUTResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdCubeLUTResource::~FwdCubeLUTResource()
{
    if (m_table) m_table->Release();
    m_table = nullptr;
}

std::string FwdCubeLUTResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

std::string FwdCubeLUTResource::GetInfo() const
{
    if (!m_table) return std::string();
    // Room to spare: three ten-digit sizes give 40 characters. A size of 32 reads "3D, 32 x 32 x
    // 32", and any dimension count but 1 is shown as 3D.
    char text[64];
    const int size = int(m_table->m_size);
    if (m_table->m_dimensions == 1)
        std::snprintf(text, sizeof(text), "1D, %d", size);
    else
        std::snprintf(text, sizeof(text), "3D, %d x %d x %d", size, size, size);
    return text;
}

void FwdCubeLUTResource::ConfigureNode(FXBase::Node* node)
{
    // Instances are left untouched; other nodes are given the id as decimal text.
    if (!node || node->IsInstance()) return;
    FXBase::SetNodePropertyText(node, "Attributes", "Cube LUT", std::to_string(GetId()));
}

bool FwdCubeLUTResource::Load(const std::string& path)
{
    m_path = path;
    // The old table goes first, so a failed reload leaves none rather than one that no longer
    // matches m_path.
    if (m_table) m_table->Release();
    m_table = new Fwd::CubeLUTFile();
    // A file without a size line reads as a table of nothing: not a table.
    if (m_table->Load(path) && m_table->m_size > 0) return true;
    m_table->Release();
    m_table = nullptr;
    return false;
}

std::string FwdIconResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdIconResource::Load(const std::string& path)
{
    m_path = path;
    return true;
}

LoadFwdCubeLUT::LoadFwdCubeLUT() : FileResourceImporter(CubeLUTKind())
{
    FinishProperties();
}

FXBase::Resource* LoadFwdCubeLUT::NewResource()
{
    return new FwdCubeLUTResource(this);
}

bool LoadFwdCubeLUT::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    // The cast is unchecked: it relies on the base importer passing the object NewResource made.
    return static_cast<FwdCubeLUTResource*>(resource)->Load(path);
}

LoadIconA::LoadIconA() : FileResourceImporter(IconKind())
{
    FinishProperties();
}

FXBase::Resource* LoadIconA::NewResource()
{
    return new FwdIconResource(this);
}

bool LoadIconA::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    return static_cast<FwdIconResource*>(resource)->Load(path);
}

} // namespace Tessarine::FwdFX
