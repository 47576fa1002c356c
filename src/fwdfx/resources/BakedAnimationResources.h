#pragma once
// Baked animations: what the GPU particle system, the marching-cubes
// meshing root and the light-map baker record over their time range, so a
// project replays it without simulating again. Three kinds, built alike:
//
//   kind      file   data object                                 category
//   particle  .pba   TessarineResource::BakedParticleAnimation   7
//   meshing   .mba   TessarineResource::BakedSurfaceNet          0
//   lightmap  .bla   TessarineResource::BakedLightmapAnimation   0
//
// Each has an engine-independent importer and resource (FXBase) and a thin
// engine importer (FwdFX) that names the resource class it creates. The
// resource reads the whole file when it is made and keeps the data object;
// nothing stays open. A missing file, another version or a file that does
// not hold what its header promises gives no resource.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {
class BakedLightmapAnimation;
class BakedParticleAnimation;
class BakedSurfaceNet;
} // namespace Tessarine::TessarineResource

namespace Tessarine::FXBase {

// What tells the three kinds apart.
struct BakedAnimationKind {
    const char* m_typeId;
    const char* m_typeName;
    int32_t m_category;
};

class BakedAnimationResource : public Resource {
public:
    BakedAnimationResource(ResourceImporter* importer, const BakedAnimationKind& kind);
    ~BakedAnimationResource() override;

    std::string GetTypeId() const override { return m_kind.m_typeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return m_kind.m_typeName; }
    int32_t GetCategory() const override { return m_kind.m_category; }

    // Reads the whole file through the engine's file system; false when it
    // cannot be opened or its data do not read (the data object is kept
    // only on success).
    virtual bool Load(const std::string& path);
    const std::string& GetPath() const { return m_path; }

protected:
    virtual bool ReadData(Core::Stream& stream) = 0;

private:
    BakedAnimationKind m_kind;
    std::string m_path;
};

// A resource holding the data object its kind's reader fills.
template <class Data> class BakedAnimationOf : public BakedAnimationResource {
public:
    BakedAnimationOf(ResourceImporter* importer, const BakedAnimationKind& kind);
    ~BakedAnimationOf() override;
    Data* GetData() const { return m_data.get(); }

protected:
    bool ReadData(Core::Stream& stream) override;

private:
    std::unique_ptr<Data> m_data;
};

class BakedParticleAnimation : public BakedAnimationOf<TessarineResource::BakedParticleAnimation> {
public:
    static const BakedAnimationKind kKind;
    explicit BakedParticleAnimation(ResourceImporter* importer) : BakedAnimationOf(importer, kKind) {}
};

class BakedMeshingAnimation : public BakedAnimationOf<TessarineResource::BakedSurfaceNet> {
public:
    static const BakedAnimationKind kKind;
    explicit BakedMeshingAnimation(ResourceImporter* importer) : BakedAnimationOf(importer, kKind) {}
};

class BakedLightmapAnimation : public BakedAnimationOf<TessarineResource::BakedLightmapAnimation> {
public:
    static const BakedAnimationKind kKind;
    explicit BakedLightmapAnimation(ResourceImporter* importer) : BakedAnimationOf(importer, kKind) {}
};

// The importers: "Filename" and no options. Unlike the other file
// importers they hand out no resource for an empty "Filename", log nothing
// of their own when a file does not load (the document loader reports the
// resource) and open the dialog in the document's import folder.
class BakedAnimationImporter : public FwdFX::FileResourceImporter {
public:
    explicit BakedAnimationImporter(Kind kind);
    bool ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* reserved) override;
    bool CreateResource(Resource** resource) override;
    // A new, empty resource of the engine's class (one reference).
    virtual BakedAnimationResource* CreateResourceObject() = 0;

protected:
    Resource* NewResource() override { return CreateResourceObject(); }
    bool LoadResource(Resource* resource, const std::string& path) override;
};

class LoadBakedParticleAnimation : public BakedAnimationImporter {
public:
    LoadBakedParticleAnimation();
};

class LoadBakedMeshingAnimation : public BakedAnimationImporter {
public:
    LoadBakedMeshingAnimation();
};

class LoadBakedLightmapAnimation : public BakedAnimationImporter {
public:
    LoadBakedLightmapAnimation();
};

} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

class BakedParticleAnimation : public FXBase::BakedParticleAnimation {
public:
    using FXBase::BakedParticleAnimation::BakedParticleAnimation;
};

class LoadBakedParticleAnimation : public FXBase::LoadBakedParticleAnimation {
public:
    FXBase::BakedAnimationResource* CreateResourceObject() override;
};

class LoadBakedMeshingAnimation : public FXBase::LoadBakedMeshingAnimation {
public:
    FXBase::BakedAnimationResource* CreateResourceObject() override;
};

class LoadBakedLightmapAnimation : public FXBase::LoadBakedLightmapAnimation {
public:
    FXBase::BakedAnimationResource* CreateResourceObject() override;
};

} // namespace Tessarine::FwdFX
