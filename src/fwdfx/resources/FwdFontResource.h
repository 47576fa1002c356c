#pragma once
// TrueType and OpenType font files as resources: LoadFont (".ttf", ".otf")
// reads the whole file into a Core::Font, whose faces and glyphs the text
// node types make from those bytes. The bytes are not checked when the
// file loads: a file that is not a font fails later, when a face is made
// from it, and the text then shows nothing.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Font;
}

namespace Tessarine::FwdFX {

class FwdFontResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kTextNodeClassId;

    explicit FwdFontResource(FXBase::ResourceImporter* importer);
    ~FwdFontResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    // The path without its drive and leading separators.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "TrueType Font"; }
    std::string GetNodeClassId() const override { return kTextNodeClassId; }
    // Sets a node's "Font" (group "Attributes") to this resource's id; not
    // on instance nodes.
    void ConfigureNode(FXBase::Node* node) override;
    int32_t GetCategory() const override { return 5; }

    // Reads the file (through the importer's file access when there is
    // one); false when it does not open or read.
    bool Load(const std::string& path);
    const std::string& GetPath() const { return m_path; }
    // Null until a load succeeds.
    Core::Font* GetFont() const { return m_font.get(); }

private:
    std::string m_path;
    std::unique_ptr<Core::Font> m_font;
};

// The whole file in a new block with `extra` zero bytes after it, opened
// through the importer's file access when it is a file importer (else the
// engine's file stream); false when it does not open, is larger than 4 GiB
// or does not read whole. size is the file's size.
bool ReadResourceBytes(FXBase::ResourceImporter* importer, const std::string& path, uint32_t extra,
                       std::unique_ptr<uint8_t[]>& bytes, uint32_t& size);

// The "TrueType Font" importer.
class LoadFont : public FileResourceImporter {
public:
    LoadFont();

    // The path of the resource last loaded, when one was: a file that
    // failed to load is neither listed nor exported. The path is kept
    // here, so the answer holds after that resource is gone.
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override { GetFiles(files); }

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;

private:
    std::string m_loadedPath;
};

} // namespace Tessarine::FwdFX
