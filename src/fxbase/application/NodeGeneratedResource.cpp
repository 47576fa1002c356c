/*
 * Couples a byte block made by a node with its text, and moves the pair between memory, the
 * importer's properties and a file in the document's folder. CreateNodeGeneratedResource derives
 * the file name, fills the importer's properties, hands the block to a new resource and adds that
 * to the document's resource manager. SetData later swaps the block and text, and Load reads the
 * block back from a file. The resource owns its block, so a pointer given to Set must come from
 * new[] and must not be freed by the caller afterwards.
 */
#include "fxbase/application/NodeGeneratedResource.h"

#include "core/system/DiskScope.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/ResourceManager.h"

#include <cstring>
#include <limits>
#include <new>

namespace Tessarine::FXBase {

const char* const NodeGeneratedResource::kTypeId = "122FCA58-07E9-4190-A387-54E9AC92CD4B";
const char* const NodeGeneratedResource::kImporterClassId = "3D650562-CBEF-4774-91F0-9CC1F6CA126D";

namespace {

const char* const kNodeGeneratedSource = "Resource\\NodeGeneratedResource";

// Separators and the drive colon are refused anywhere in the name: "a\b.bin" and "C:b.bin" fail,
// while "a..b" passes because only the exact names "." and ".." are special.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

} // namespace

NodeGeneratedResource::NodeGeneratedResource(ResourceImporter* importer) : Resource(importer) {}

NodeGeneratedResource::~NodeGeneratedResource()
{
    FreeData();
}

void NodeGeneratedResource::FreeData()
{
    // Resetting both fields lets this run repeatedly, as when the destructor follows a failed
    // Load: delete[] on null does nothing.
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
}

bool NodeGeneratedResource::Load(const std::string& fileName, const std::string& stringData)
{
    m_fileName = fileName;
    m_stringData = stringData;
    // The old block goes before the file is opened, so a failed load leaves the new name and text
    // with no data, not with the former bytes.
    FreeData();
    Core::FileStream file;
    if (!file.Open(fileName, true, false)) return false;
    const uint64_t size = file.GetSize();
    // The size is held in 32 bits; a larger file is refused here because the cast below would cut
    // its size short.
    if (size == 0 || size > std::numeric_limits<uint32_t>::max()) return false;
    uint8_t* data = new (std::nothrow) uint8_t[size];
    if (!data) return false;
    // A short read counts as failure. The buffer is still local at this point, so it has to be
    // freed here.
    if (file.Read(data, size) != size) {
        delete[] data;
        return false;
    }
    m_data = data;
    m_size = uint32_t(size);
    return true;
}

void NodeGeneratedResource::Set(const std::string& fileName, const std::string& stringData, uint8_t* data,
                                uint32_t size)
{
    m_fileName = fileName;
    m_stringData = stringData;
    // The block already held may be passed again with another size or text; freeing it then would
    // leave m_data dangling.
    if (data != m_data) FreeData();
    m_data = data;
    m_size = data ? size : 0;
}

bool NodeGeneratedResource::SetData(uint8_t* data, uint32_t size, const std::string& stringData, NodeFileHome home)
{
    // On this return the block has not been taken over and still belongs to the caller, unlike the
    // false that follows a failed write.
    if (m_fileName.empty()) return false;
    Core::DiskScope disk;
    // The && keeps the disk untouched for any other home. The result does not stop the swap below;
    // it is only reported to the caller.
    const bool written = home == NodeFileHome::kDocumentFolder && WriteNodeFile(m_fileName, data, size);
    if (data != m_data) FreeData();
    m_data = data;
    m_size = data ? size : 0;
    // The importer's property is kept equal to m_stringData, since the importer's CreateResource
    // takes the text from there.
    if (GetImporter()) SetPropertyText(*GetImporter(), "", "String Data", stringData);
    m_stringData = stringData;
    return written;
}

std::string MakeNodeFileName(const std::string& part1, const std::string& part2, const std::string& extension)
{
    // The parts are joined with nothing between them: "Blur 2(x)" and "v_1" with ".fx" give
    // "Blur_2xv_1.fx". The extension is added unfiltered.
    std::string name;
    for (const std::string* part : {&part1, &part2})
        for (const char c : *part) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') name += c;
            else if (c == ' ' || c == '_') name += '_';
        }
    if (name.empty()) name = "unknown_node";
    return name + extension;
}

std::string MakeDocumentFilePath(const std::string& fileName)
{
    std::string folder = GetDocumentFolder(Document::GetCurrentDocument());
    if (folder.empty()) return std::string();
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    // Trailing separators were trimmed above so that exactly one joins the parts: "C:/work/" and
    // "a.bin" give "C:\work\a.bin".
    std::string path = folder + "\\" + fileName;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool WriteNodeFile(const std::string& fileName, const uint8_t* data, uint32_t size)
{
    const std::string path = MakeDocumentFilePath(fileName);
    // A document played from a project archive (or never saved) has no
    // folder to keep the file in: the block lives in memory only, as the
    // resource holds it, and the next load makes it again. Nothing failed.
    if (path.empty()) return false;
    Core::FileStream file;
    // The name comes from the document: it must stay a file of the
    // document's folder.
    if (!IsPlainFileName(fileName) || !file.Create(path, true, false)) {
        TESS_LOG(2, kNodeGeneratedSource, "0") << "Error: file write failed";
        return false;
    }
    // Size 0 skips the write and leaves an empty file; a null block with a non-zero size is an
    // error.
    if (size > 0 && (!data || file.Write(data, size) != size)) {
        TESS_LOG(2, kNodeGeneratedSource, "0") << "Error writing file";
        return false;
    }
    file.Close();
    return true;
}

int32_t CreateNodeGeneratedResource(const std::string& part1, const std::string& part2, const std::string& extension,
                                    uint8_t* data, uint32_t size, const std::string& stringData, NodeFileHome home)
{
    Document* document = Document::GetCurrentDocument();
    ResourceImporter* importer =
        document ? document->CreateResourceImporter(NodeGeneratedResource::kImporterClassId) : nullptr;
    if (!importer) {
        TESS_LOG(2, kNodeGeneratedSource, "0") << "Error: resource importer not found for node generated resource?";
        return 0;
    }
    Core::DiskScope disk;
    const std::string name = MakeNodeFileName(part1, part2, extension);
    SetPropertyText(*importer, "", "String Data", stringData);
    SetPropertyText(*importer, "", "Filename", name);
    NodeGeneratedResource* resource = new NodeGeneratedResource(importer);
    // Gives up this function's reference to the importer, which is not touched after this line.
    importer->Release();
    resource->Set(name, stringData, data, size);
    // The result is not used: without a file the resource is still registered and serves its block
    // from memory.
    if (home == NodeFileHome::kDocumentFolder) WriteNodeFile(name, resource->GetData(), resource->GetSize());
    int32_t id = 0;
    if (ResourceManager* manager = document->GetResourceManager()) {
        id = manager->GetFreeResourceId();
        // The id is set before the resource is added, so the manager receives one that already
        // carries it.
        resource->SetId(id);
        if (!manager->AddResource(resource)) id = 0;
    }
    resource->Release();
    return id;
}

} // namespace Tessarine::FXBase
