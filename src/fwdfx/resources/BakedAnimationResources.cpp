/*
 * Loads baked particle, meshing and lightmap animations from disk into resources. An importer's
 * CreateResource asks its engine class for an empty resource, then Load opens the file and
 * ReadData hands the stream to that kind's data object. The kinds differ only in a small
 * descriptor, a data type and a file extension, so the steps themselves are written once in the
 * shared base classes. When a load fails, the new resource is dropped and the caller gets null.
 */
#include "fwdfx/resources/BakedAnimationResources.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "resource/BakedLightmapAnimation.h"
#include "resource/BakedParticleAnimation.h"
#include "resource/BakedSurfaceNet.h"

namespace Tessarine::FXBase {

namespace {

const char* const kSource = "Resource\\BakedAnimationImporter";
const char kAllFiles[] = "All Files (*.*)\0*.*\0";

// Builds the dialog filter as a label and a pattern, each closed by a null: ".pba" gives the
// label, a null, "*.pba" and a null. The nulls are appended as characters because a C string would
// end at the first one.
FwdFX::FileResourceImporter::Kind ImporterKind(const char* extension, const char* filter, const char* title)
{
    FwdFX::FileResourceImporter::Kind kind;
    kind.m_extensions = FwdFX::Extensions({extension});
    kind.m_dialogFilter = std::string(filter) + '\0' + "*" + extension + '\0';
    kind.m_dialogTitle = title;
    return kind;
}

} // namespace

// ---- resources -----------------------------------------------------------------

BakedAnimationResource::BakedAnimationResource(ResourceImporter* importer, const BakedAnimationKind& kind)
    : Resource(importer), m_kind(kind)
{
}

BakedAnimationResource::~BakedAnimationResource() = default;

std::string BakedAnimationResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool BakedAnimationResource::Load(const std::string& path)
{
    // Stored before the file is opened, so GetName and GetPath name the requested file even after
    // a failure.
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const bool read = ReadData(file);
    file.Close();
    return read;
}

const BakedAnimationKind BakedParticleAnimation::kKind = {"A01BF4A7-0A35-4F2B-8484-B6D412A381CC",
                                                          "Baked Particle Animation", 7};
const BakedAnimationKind BakedMeshingAnimation::kKind = {"C7F48E4B-72A0-4EB3-B073-0DB1AF6E28AD",
                                                         "Baked Meshing Animation", 0};
const BakedAnimationKind BakedLightmapAnimation::kKind = {"8FDF082E-029A-4EA9-9906-7E04CC03D0B0",
                                                          "Baked Lightmap Animation", 0};

template <class Data>
BakedAnimationOf<Data>::BakedAnimationOf(ResourceImporter* importer, const BakedAnimationKind& kind)
    : BakedAnimationResource(importer, kind)
{
}

// Defined here because destroying the unique_ptr needs the complete Data type, which the header
// only forward-declares.
template <class Data> BakedAnimationOf<Data>::~BakedAnimationOf() = default;

// Keeps the data object only when it read whole.
template <class Data> bool BakedAnimationOf<Data>::ReadData(Core::Stream& stream)
{
    auto data = std::make_unique<Data>();
    if (!data->Load(stream)) return false;
    m_data = std::move(data);
    return true;
}

// The template's members are defined in this source file, so each data type must be instantiated
// here; a new kind without its line would not link.
template class BakedAnimationOf<TessarineResource::BakedParticleAnimation>;
template class BakedAnimationOf<TessarineResource::BakedSurfaceNet>;
template class BakedAnimationOf<TessarineResource::BakedLightmapAnimation>;

// ---- importers -----------------------------------------------------------------

BakedAnimationImporter::BakedAnimationImporter(Kind kind) : FileResourceImporter(std::move(kind))
{
    FinishProperties();
}

bool BakedAnimationImporter::ShowOpenDialog(void* ownerWindow, Resource* /*currentResource*/, void* /*reserved*/)
{
    // sizeof is 21 here; less 1 drops the implicit terminator and keeps both written nulls, where
    // a plain C-string conversion would stop at the first.
    const std::string filter = GetKind().m_dialogFilter + std::string(kAllFiles, sizeof(kAllFiles) - 1);
    return ShowFileOpenDialog(ownerWindow, nullptr, filter, GetKind().m_dialogTitle, true);
}

bool BakedAnimationImporter::CreateResource(Resource** resource)
{
    if (!resource) {
        TESS_LOG(2, kSource, "resource != 0") << "invalid resource ptr";
        return false;
    }
    *resource = nullptr;
    // A missing document is only logged; creation goes on without it.
    if (!Document::GetCurrentDocument()) TESS_LOG(2, kSource, "doc != 0") << "invalid doc";
    BakedAnimationResource* created = CreateResourceObject();
    if (!created) return false;
    const std::string path = GetFilenameProperty();
    // On failure the new resource's one reference is released here; on success it passes to the
    // caller.
    if (path.empty() || !created->Load(path)) {
        created->Release();
        return false;
    }
    *resource = created;
    return true;
}

bool BakedAnimationImporter::LoadResource(Resource* resource, const std::string& path)
{
    // CreateResource above calls Load itself, so this only serves the base class's load hook. The
    // dynamic_cast turns null or a resource of another class into a plain false.
    auto* baked = dynamic_cast<BakedAnimationResource*>(resource);
    return baked && baked->Load(path);
}

LoadBakedParticleAnimation::LoadBakedParticleAnimation()
    : BakedAnimationImporter(ImporterKind(".pba", "Baked Particle Animation Files (*.pba)", "Load Baked Particle Animation"))
{
}

LoadBakedMeshingAnimation::LoadBakedMeshingAnimation()
    : BakedAnimationImporter(ImporterKind(".mba", "Baked Meshing Animation Files (*.mba)", "Load Baked Meshing Animation"))
{
}

LoadBakedLightmapAnimation::LoadBakedLightmapAnimation()
    : BakedAnimationImporter(
              ImporterKind(".bla", "Baked Lightmap Animation Files (*.bla)", "Load Baked Lightmap Animation"))
{
}

} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

FXBase::BakedAnimationResource* LoadBakedParticleAnimation::CreateResourceObject()
{
    // The unqualified name finds the FwdFX class derived from FXBase's; the other two kinds create
    // the FXBase class directly.
    return new BakedParticleAnimation(this);
}

FXBase::BakedAnimationResource* LoadBakedMeshingAnimation::CreateResourceObject()
{
    return new FXBase::BakedMeshingAnimation(this);
}

FXBase::BakedAnimationResource* LoadBakedLightmapAnimation::CreateResourceObject()
{
    return new FXBase::BakedLightmapAnimation(this);
}

} // namespace Tessarine::FwdFX
