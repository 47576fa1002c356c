#pragma once
// "MDD File": point caches for the MDD deformer. The importer reads the
// published MDD format (".mdd") and the engine's own optimised point cache
// (".mddopt") as a point cache and the engine's chunk animation (".mddchk")
// as a chunk animation; the resource holds the loaded data through the
// renderer's object loader handler, so two resources of one file share one
// loaded cache. The resource optimises its cache into a ".mddopt" file on
// request, and writes chunk animations for the layers of an object resource
// whose point count matches.

#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <string>

namespace Tessarine::FwdFX {

class LoadFwdMDD : public FileResourceImporter {
public:
    LoadFwdMDD();

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

class FwdMDDResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kNodeClassId;
    static constexpr float kOptimiseTolerance = 0.02f;

    explicit FwdMDDResource(FXBase::ResourceImporter* importer);
    ~FwdMDDResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Fwd MDD File"; }
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Points the node's "Attributes" / "MDD File" at this resource.
    void ConfigureNode(FXBase::Node* node) override;
    void ListActions(std::vector<FXBase::ResourceAction>& actions) override;
    // "Optimise MDD": asks for a ".mddopt" path, drops the frames that their
    // neighbours restore within the tolerance and saves the cache there.
    void RunAction(const std::string& name, void* ownerWindow) override;
    // Writes a chunk animation beside the cache ("<path>chk") for every
    // layer of an object resource with the cache's point count; true when
    // one was written.
    bool ApplyToResource(FXBase::Resource* resource) override;

    // A ".mddchk" path loads a chunk animation, any other a point cache.
    bool Load(const std::string& path);
    // The optimisation of "Optimise MDD" into the path; false without a
    // cache or when the file is not written.
    bool OptimiseTo(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    Fwd::ObjectLoaderHandler::MDDHandle GetMDDHandle() const { return m_mddHandle; }
    Fwd::ObjectLoaderHandler::ChunkAnimationHandle GetChunkHandle() const { return m_chunkHandle; }
    Fwd::MDDFile* GetMDDFile() const { return m_mddHandle ? *m_mddHandle : nullptr; }
    TessarineResource::MDDChunkAnimation* GetChunkAnimation() const { return m_chunkHandle ? *m_chunkHandle : nullptr; }

private:
    std::string m_path;
    Fwd::ObjectLoaderHandler::MDDHandle m_mddHandle = nullptr;
    Fwd::ObjectLoaderHandler::ChunkAnimationHandle m_chunkHandle = nullptr;
    Fwd::ObjectLoaderHandler* m_loaderHandler = nullptr; // one reference
};

} // namespace Tessarine::FwdFX
