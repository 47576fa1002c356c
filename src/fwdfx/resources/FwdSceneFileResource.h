#pragma once
// The "Cinema 4D Scene" and "FBX Scene" importers and their scene
// resources. Each resource parses its file with the format's library, lets
// the parsed file build its engine object and scene nodes through the
// process-wide object loader handler, and offers them to the imported-scene
// node with one object sub-resource and the image sub-resources of its
// textures.
//
// Cinema 4D files are parsed by the engine's Cinema 4D bridge and FBX files
// (and the other formats the FBX library reads: COLLADA, 3DS, BVH,
// Alembic) by the FBX bridge; those are the default parsers of the kinds.
// A file that does not load leaves the document a placeholder, the
// reader's reason and the kind's failure message in the log. Tests plug
// in their own parser by registering a SceneFileParser for a kind.

#include "fwd/objects/ObjectLoaderHandler.h"
#include "fxbase/application/Resource.h"
#include "fwdfx/resources/FileResourceImporter.h"
#include "resource/ObjectImportProperties.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Scenegraph {
class Node;
}

namespace Tessarine::TessarineResource {
class BaseObjectLoaderHandler;
class Object;
}

namespace Tessarine::FwdFX {

enum class SceneFileKind { Cinema4D, Fbx };

// A scene file parsed by a format library.
class ParsedSceneFile {
public:
    virtual ~ParsedSceneFile() = default;
    // Reads the open file; the triangulate flag only matters to FBX.
    virtual bool Parse(const std::string& path, Core::Stream& stream, bool triangulate) = 0;
    // Makes the engine object (registered with the handler under the
    // file's path) and the scene nodes, reading the handler's options.
    virtual bool Build(Fwd::ObjectLoaderHandler* handler) = 0;
    // The handle registered by Build (the file's one use of it), or null.
    virtual Fwd::ObjectLoaderHandler::ObjectHandle GetObjectHandle() const = 0;
    // The object sub-resource takes over the file's use of the handle.
    virtual void GiveUpObjectHandle() = 0;
    virtual void GetTextureNames(std::vector<std::string>& names) const = 0;
    virtual double GetEndTime() const = 0;
    virtual double GetFrameRate() const = 0;
    // The root of the built scene nodes (what the imported-scene node
    // walks), or null when the file offers none.
    virtual Scenegraph::Node* GetRootNode() { return nullptr; }
    // The names of the file's animation sets (FBX takes), in the order of
    // their numbers; none for a kind without them.
    virtual void GetAnimationSetNames(std::vector<std::string>&) const {}
    // Why the last Parse failed, as the reader said it (empty: no reason).
    virtual std::string GetFailure() const { return {}; }
};

// The handler's handle of the object a parsed file registered with it (the
// bridges' registrations), or null when the handler is not an object loader
// handler or holds no entry of that object.
Fwd::ObjectLoaderHandler::ObjectHandle FindRegisteredObjectHandle(TessarineResource::BaseObjectLoaderHandler* handler,
                                                                  const TessarineResource::Object* object);

// Makes the parsed-file object of a kind. Null unregisters: the kind then
// loads nothing.
using SceneFileParser = std::unique_ptr<ParsedSceneFile> (*)();
void SetSceneFileParser(SceneFileKind kind, SceneFileParser parser);
// The parser a kind has when nothing else is registered (the kind's bridge).
SceneFileParser GetDefaultSceneFileParser(SceneFileKind kind);
// The Cinema 4D bridge as a parsed scene file.
std::unique_ptr<ParsedSceneFile> MakeCinema4DSceneFile();
// The FBX bridge as a parsed scene file.
std::unique_ptr<ParsedSceneFile> MakeFbxSceneFile();

class SceneFileResource;

// The importer of one kind. Properties (unnamed group): "Filename",
// "Tangent Uv Channel", "Compress Textures", "Fix Up Rotation Keys",
// "Retain Vertex Data", then "Triangulate" and "Flip UVs" (FBX: the other
// way round), "Scene Scale".
class SceneFileImporter : public FileResourceImporter {
public:
    explicit SceneFileImporter(SceneFileKind kind);
    ~SceneFileImporter() override;

    // Proposes the kind's remembered scene scale and flip UVs, asks the
    // options callback (an ObjectImportOptionsCallback) and remembers the
    // scale it leaves; true only when it answers 1.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback) override;
    // "Filename", then the parsed file's textures. The same list is what an
    // exported project carries: the scene file goes as it is.
    void GetFiles(std::vector<std::string>& files) override;

    SceneFileKind GetSceneKind() const { return m_sceneKind; }
    TessarineResource::ObjectImportProperties& GetOptions() { return m_options; }

    // The scale the kind's next open dialog proposes (0.01 at start).
    static float GetRememberedSceneScale(SceneFileKind kind);
    static void SetRememberedSceneScale(SceneFileKind kind, float scale);

protected:
    void ReadOptions() override;
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
    // The failure names the file's format: "FBX Scene" reads COLLADA, 3DS,
    // DXF, OBJ ... besides FBX.
    void LogLoadFailure(const std::string& path) const override;

private:
    SceneFileKind m_sceneKind;
    TessarineResource::ObjectImportProperties m_options;
};

class SceneFileResource : public FXBase::Resource {
public:
    static const char* const kImportedSceneClassId;

    SceneFileResource(SceneFileKind kind, FXBase::ResourceImporter* importer);
    ~SceneFileResource() override;

    std::string GetTypeId() const override;
    std::string GetName() const override;
    std::string GetTypeName() const override;
    std::string GetNodeClassId() const override { return kImportedSceneClassId; }
    // "Lightwave Scene", and with a parsed file "Loop End" (at least 0.1
    // s) and for FBX "Locked Frame Rate" (the rate rounded).
    void ConfigureNode(FXBase::Node* node) override;
    int32_t GetCategory() const override { return 3; }

    // Opens, parses and builds; the options are lent to the loader handler
    // for the build only.
    bool Load(const std::string& path, TessarineResource::ObjectImportProperties* options);

    SceneFileKind GetKind() const { return m_kind; }
    const std::string& GetFileName() const { return m_fileName; }
    // Why the last Load failed, as the file's reader said it (empty: no reason).
    const std::string& GetLoadFailure() const { return m_loadFailure; }
    ParsedSceneFile* GetParsedFile() const { return m_parsedFile.get(); }
    Fwd::ObjectLoaderHandler* GetLoaderHandler() const { return m_loaderHandler; }

private:
    void BuildSubResources();

    SceneFileKind m_kind;
    std::string m_fileName;
    std::unique_ptr<ParsedSceneFile> m_parsedFile;
    std::string m_loadFailure;
    Fwd::ObjectLoaderHandler* m_loaderHandler = nullptr; // one reference
};

class LoadFwdC4DResource : public SceneFileImporter {
public:
    LoadFwdC4DResource() : SceneFileImporter(SceneFileKind::Cinema4D) {}
};

class LoadFwdFBXResource : public SceneFileImporter {
public:
    LoadFwdFBXResource() : SceneFileImporter(SceneFileKind::Fbx) {}
};

class FwdC4DResource : public SceneFileResource {
public:
    explicit FwdC4DResource(FXBase::ResourceImporter* importer) : SceneFileResource(SceneFileKind::Cinema4D, importer) {}
};

class FwdFBXResource : public SceneFileResource {
public:
    explicit FwdFBXResource(FXBase::ResourceImporter* importer) : SceneFileResource(SceneFileKind::Fbx, importer) {}
};

} // namespace Tessarine::FwdFX
