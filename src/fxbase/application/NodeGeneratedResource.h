#pragma once
// A block of bytes a node produced (a baked shader, light probes, level
// geometry), with a text the node stores beside it. What a bake or export
// action makes is kept in a file in the document's folder so that the next
// load finds it again; an effect a node generates while the document plays
// is kept in memory only (its compiled effect is in the shader cache, keyed
// by its text and the compiler), so that playing a document never writes
// beside it.

#include "fxbase/application/Resource.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

// Where a node's block is kept.
enum class NodeFileHome {
    kDocumentFolder, // a file beside the document: what a bake or export action keeps
    kShaderCache,    // no file: a generated effect, whose compiled effect the shader cache keeps
};

class NodeGeneratedResource : public Resource {
public:
    static const char* const kTypeId;
    static const char* const kImporterClassId;

    explicit NodeGeneratedResource(ResourceImporter* importer);
    ~NodeGeneratedResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override { return m_fileName; }
    std::string GetTypeName() const override { return "Node Generated Resource"; }

    // Reads the file (search folders, project archive, disk); true when it
    // opened and is not empty.
    bool Load(const std::string& fileName, const std::string& stringData);
    // Stores all four, taking over the data block (new[]).
    void Set(const std::string& fileName, const std::string& stringData, uint8_t* data, uint32_t size);
    // Rewrites the file on disk (when home keeps one) and stores the new
    // data (taken over) and text; false with no file name (nothing changes),
    // when home keeps no file or when the write fails (the new data is kept).
    bool SetData(uint8_t* data, uint32_t size, const std::string& stringData,
                 NodeFileHome home = NodeFileHome::kDocumentFolder);

    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetStringData() const { return m_stringData; }
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }

private:
    void FreeData();

    std::string m_fileName;
    std::string m_stringData;
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

// Letters and digits of part 1 then part 2, blanks and "_" as "_", "-"
// kept, the rest dropped ("unknown_node" when nothing is left), then the
// extension.
std::string MakeNodeFileName(const std::string& part1, const std::string& part2, const std::string& extension);
// The current document's folder + "\" + the file name, '/' turned to '\';
// "" without a document folder.
std::string MakeDocumentFilePath(const std::string& fileName);
// Creates (replaces) the file in the document's folder on disk. Only a plain
// file name is taken: one with folders or "..", or no document folder, is
// refused.
bool WriteNodeFile(const std::string& fileName, const uint8_t* data, uint32_t size);
// A new resource of the current document over the data (taken over by the
// resource), written to its file when home keeps one; its id, or 0 without
// a document or the importer (the caller then keeps the data).
int32_t CreateNodeGeneratedResource(const std::string& part1, const std::string& part2, const std::string& extension,
                                    uint8_t* data, uint32_t size, const std::string& stringData,
                                    NodeFileHome home = NodeFileHome::kDocumentFolder);

} // namespace Tessarine::FXBase
