#pragma once
// A document's own uber-shader source. The resource keeps the source text
// byte for byte and, once loaded, one reference on the uber shader built
// from it; the renderer-side classes derived from these supply the two
// factory operations that build the shader. A compiled-permutation cache
// (".shc", the source's name with that extension) beside the source lets
// the shader start with the permutations it holds; without one every
// permutation compiles when first drawn.
//
// The importer lists the source as its file and, for an exported project,
// also writes the loaded shader's permutation cache into the document's
// folder. It never answers for an extension: a dropped ".fx" file is a
// plain shader, not an uber shader.

#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceImporter.h"

#include <cstddef>
#include <string>

namespace Tessarine::Core {
class BaseUberShader;
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::FXBase {

// A resource made of editable source text.
class BaseSourceCodeResource : public Resource {
public:
    explicit BaseSourceCodeResource(ResourceImporter* importer) : Resource(importer) {}

    bool ApplyToResource(Resource* /*resource*/) override { return true; }

    virtual std::string GetSourceText() const = 0;
    virtual std::string GetMessageText() const = 0;
    virtual void SetSourceText(const std::string& text) = 0;
    virtual bool SaveSourceText() = 0;
    virtual bool ClearMessages() = 0;
};

class UberShaderResource : public BaseSourceCodeResource {
public:
    static const char* const kTypeId;

    explicit UberShaderResource(ResourceImporter* importer) : BaseSourceCodeResource(importer) {}
    ~UberShaderResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    // The path without drive and leading separator.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Fwd Shader"; }
    int32_t GetCategory() const override { return 9; }

    std::string GetSourceText() const override { return m_sourceText; }
    std::string GetMessageText() const override { return m_messageText; }
    // The shader is not rebuilt.
    void SetSourceText(const std::string& text) override { m_sourceText = text; }
    // Writes the source text to the resource's path inside the document's
    // folder; false for an empty text, no document folder, a path that
    // leads out of that folder, or a file that cannot be created.
    bool SaveSourceText() override;
    bool ClearMessages() override;

    // A new uber shader from the text that starts with the permutations
    // of the open cache stream; null at this level.
    virtual Core::BaseUberShader* CreateShaderWithCache(const char* text, size_t length, Core::Stream& cache);
    // A new uber shader from the text alone; null at this level.
    virtual Core::BaseUberShader* CreateShader(const char* text, size_t length);

    // Reads the source (and its ".shc" cache when there is one) and builds
    // the shader; true when the resource then holds one.
    bool Load(const std::string& path);

    // No reference is taken.
    Core::BaseUberShader* GetShader() const { return m_shader; }
    const std::string& GetPath() const { return m_path; }

    // The source's path with ".shc" in place of its extension.
    static std::string GetCachePath(const std::string& sourcePath);

private:
    void SetShader(Core::BaseUberShader* shader);

    std::string m_path;
    Core::BaseUberShader* m_shader = nullptr; // one reference
    std::string m_sourceText;
    std::string m_messageText;
};

class LoadUberShader : public ResourceImporter {
public:
    LoadUberShader();

    bool ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* reserved) override;
    // An empty "Filename" hands out a resource without a shader; a source
    // that does not load is logged and hands out nothing.
    bool CreateResource(Resource** resource) override;
    // "Filename" when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // "Filename", and the loaded shader's permutation cache written beside
    // it in the document's folder (".shc").
    void GetExportFiles(std::vector<std::string>& files) override;
    bool AcceptsExtension(const std::string& /*extension*/) override { return false; }

    // The resource of the last successful CreateResource; no reference.
    UberShaderResource* GetCurrentResource() const { return m_currentResource; }

protected:
    // A new empty resource holding this importer (one reference).
    virtual UberShaderResource* CreateResourceObject() = 0;

private:
    UberShaderResource* m_currentResource = nullptr;
};

// The target of a file written into the document's folder from a path a
// document names: the folder and the path without drive and leading
// separator joined, "/" turned into "\", "." and ".." folded. Empty (with
// a log record) when there is no document folder or the path leads out of
// it.
std::string GetPathInDocumentFolder(const std::string& path, const char* source);

} // namespace Tessarine::FXBase
