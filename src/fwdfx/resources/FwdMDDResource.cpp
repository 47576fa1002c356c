/*
 * Loads point cache files through a shared ObjectLoaderHandler, and writes optimised caches and
 * per-layer chunk animations from them. Load picks one of two handle kinds by the file's
 * extension, and the resource gives its handles back to the same handler before it loads again or
 * is destroyed. The optimise action and ApplyToResource both work on what GetMDDFile returns and
 * do nothing when that is null.
 */
#include "fwdfx/resources/FwdMDDResource.h"

#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "core/system/StringUtils.h"
#include "fwd/objects/MDDFile.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "resource/MDDFile.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kMDDSource = "Resource\\FwdMDDResource";

FileResourceImporter::Kind MDDKind()
{
    static const char kFilter[] = "MDD Files (*.mdd; *.mddchk; *.mddopt)\0*.mdd;*.mddchk;*.mddopt\0";
    FileResourceImporter::Kind kind;
    // The optimised and chunk forms open through the dialog or a saved
    // document only.
    kind.m_extensions = Extensions({".mdd"});
    kind.m_failureText = "unable to load MDD file: ";
    kind.m_dialogFilter = std::string(kFilter, sizeof(kFilter) - 1);
    kind.m_dialogTitle = "Load MDD Object";
    return kind;
}

// Lower-cases the path's extension but not the argument, so callers must pass lower case with the
// dot: "A.MDDCHK" matches ".mddchk".
bool HasExtension(const std::string& path, const char* extension)
{
    std::string drive, directory, name, found;
    Core::SplitPath(path, drive, directory, name, found);
    return Core::ToLower(found) == extension;
}

} // namespace

// ---- importer ----------------------------------------------------------------

LoadFwdMDD::LoadFwdMDD() : FileResourceImporter(MDDKind())
{
    FinishProperties();
}

FXBase::Resource* LoadFwdMDD::NewResource()
{
    return new FwdMDDResource(this);
}

bool LoadFwdMDD::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    // A resource of another class, or null, counts as a failed load.
    auto* mdd = dynamic_cast<FwdMDDResource*>(resource);
    return mdd && mdd->Load(path);
}

// ---- resource ----------------------------------------------------------------

const char* const FwdMDDResource::kTypeId = "31D98DFC-A85D-4742-A3C5-E3D32E81C5F9";
const char* const FwdMDDResource::kNodeClassId = "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9";

FwdMDDResource::FwdMDDResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

FwdMDDResource::~FwdMDDResource()
{
    // The handles go back before the handler's own reference is released, since the handler is
    // what releases them.
    if (m_loaderHandler) {
        if (m_mddHandle) m_loaderHandler->ReleaseMDDFile(m_mddHandle);
        if (m_chunkHandle) m_loaderHandler->ReleaseMDDChunkAnimation(m_chunkHandle);
        m_loaderHandler->Release();
    }
    m_mddHandle = nullptr;
    m_chunkHandle = nullptr;
    m_loaderHandler = nullptr;
}

std::string FwdMDDResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdMDDResource::Load(const std::string& path)
{
    m_path = path;
    // Acquired once and kept for later loads, so the single Release in the destructor balances it.
    if (!m_loaderHandler) m_loaderHandler = Fwd::ObjectLoaderHandler::Acquire();
    if (!m_loaderHandler) return false;
    // Clears what earlier loads recorded, so that errors found afterwards belong to this one.
    m_loaderHandler->ClearLoadErrors();
    // A second load replaces what the resource held.
    if (m_mddHandle) m_loaderHandler->ReleaseMDDFile(m_mddHandle);
    if (m_chunkHandle) m_loaderHandler->ReleaseMDDChunkAnimation(m_chunkHandle);
    // Both are cleared before the new load, so after a failure the resource holds neither handle,
    // and after a success exactly one.
    m_mddHandle = nullptr;
    m_chunkHandle = nullptr;
    // Every other extension, ".mddopt" included, takes the LoadMDDFile path below.
    if (HasExtension(path, ".mddchk")) {
        m_chunkHandle = m_loaderHandler->LoadMDDChunkAnimation(path);
        return m_chunkHandle != nullptr;
    }
    m_mddHandle = m_loaderHandler->LoadMDDFile(path);
    return m_mddHandle != nullptr;
}

void FwdMDDResource::ConfigureNode(FXBase::Node* node)
{
    // Nodes without an "MDD File" property are left alone.
    if (!node || node->IsInstance() || !node->FindProperty("Attributes", "MDD File")) return;
    FXBase::SetNodePropertyText(node, "Attributes", "MDD File", std::to_string(GetReferenceNumber(this)));
}

void FwdMDDResource::ListActions(std::vector<FXBase::ResourceAction>& actions)
{
    // RunAction compares against this same text, so the two must change together.
    actions.push_back({"Optimise MDD", 1});
}

void FwdMDDResource::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != "Optimise MDD" || !GetMDDFile()) return;
    // This filter goes straight to the save dialog, so it spells out its "All Files" pair itself.
    static const char kFilter[] = "Optimised MDD Files (*.mddopt)\0*.mddopt\0All Files (*.*)\0*.*\0";
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, std::string(kFilter, sizeof(kFilter) - 1),
                                            "Optimised MDD Files", "mddopt", path))
        return;
    OptimiseTo(path);
}

bool FwdMDDResource::OptimiseTo(const std::string& path)
{
    Fwd::MDDFile* cache = GetMDDFile();
    if (!cache) return false;
    // Every holder of the shared cache plays the optimised frames from now.
    if (cache->Optimise(kOptimiseTolerance)) cache->CreateGPUData();
    return cache->SaveOptimised(path);
}

// Writes a chunk animation file for the layers of an object resource that fit the cache; the
// object itself is read, not changed. The answer is true once at least one save succeeded, and a
// later failure is logged without taking that back.
bool FwdMDDResource::ApplyToResource(FXBase::Resource* resource)
{
    const Fwd::MDDFile* cache = GetMDDFile();
    // The type id must match exactly, so a resource with another id is refused before the cast is
    // tried.
    if (!cache || !resource || resource->GetTypeId() != FXBase::BaseObjectResource::kTypeId) return false;
    const auto* objectResource = dynamic_cast<const FXBase::BaseObjectResource*>(resource);
    const TessarineResource::Object* object = objectResource ? objectResource->GetObject() : nullptr;
    if (!object) return false;
    bool saved = false;
    for (const auto& layer : object->m_layers) {
        // Both counts must equal the cache's: with 100 cache points, a layer of 100 points whose
        // m_pointSkin has 80 entries is skipped.
        if (!layer || layer->m_pointSkin.size() != size_t(cache->m_numPoints) || layer->m_numPoints != cache->m_numPoints)
            continue;
        Core::Ref<TessarineResource::MDDChunkAnimation> animation(new TessarineResource::MDDChunkAnimation());
        cache->BuildChunkAnimation(*animation, *layer);
        // The suffix is appended to the whole path, so "a.mdd" gives "a.mddchk", the extension
        // Load treats as a chunk animation.
        if (animation->Save(m_path + "chk")) saved = true;
        else TESS_LOG(2, kMDDSource, "") << "unable to write chunk animation: " << m_path << "chk";
    }
    return saved;
}

} // namespace Tessarine::FwdFX
