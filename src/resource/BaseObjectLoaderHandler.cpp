/*
 * Fills objects from model files and gives scene readers plain default nodes and do-nothing hooks
 * that a renderer's handler can override. FillObject tries a ".dob" beside the path first, then
 * picks a reader by extension, and keeps the reason when loading fails. The texture functions
 * build on one another: ResolveTexturePath calls FindTextureFile for two spellings of a name, and
 * that walks the folders around the object, testing each candidate with IsResolvedFile.
 * MissingTextureReport uses the same search to tell an absent texture from one that exists but
 * failed to load.
 */
#include "resource/BaseObjectLoaderHandler.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fbx/FBXFile.h"
#include "resource/MDDFile.h"
#include "resource/MDDNode.h"
#include "resource/MorphNode.h"
#include "resource/Object.h"
#include "resource/SplineDeformerNode.h"
#include "resource/lightwave/LwsScene.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::TessarineResource {

bool BaseObjectLoaderHandler::FillObject(Object* object, const std::string& path)
{
    // Cleared first, so a reason from an earlier object cannot survive into this call. A null
    // object therefore fails with an empty reason.
    m_lastLoadFailure.clear();
    if (!object) return false;
    std::string drive, folder, name, extension;
    Core::SplitPath(path, drive, folder, name, extension);
    std::string dobPath;
    Core::MakePath(dobPath, drive, folder, name, ".dob");
    // A ".dob" that fails to load is no error in itself; the source file is tried next.
    if (object->LoadDOB(dobPath, this)) return true;

    const auto load = [&] {
        switch (ObjectFormatOf(path)) {
        case ObjectFormat::Obj: return object->LoadOBJ(path, this);
        case ObjectFormat::Cinema4D: return object->LoadCinema4D(path, this);
        case ObjectFormat::Fbx: return object->LoadFBX(path, this);
        case ObjectFormat::Svg: return object->LoadSVG(path, this);
        case ObjectFormat::LightWave: break;
        }
        // Every other file goes to the LightWave reader, which reads any
        // bytes as chunks: what is no LightWave object is refused here.
        m_lastLoadFailure = RefuseAsLightWave(path);
        return m_lastLoadFailure.empty() && object->LoadLightWave(path, this);
    };
    if (load()) return true;
    // A refusal by RefuseAsLightWave is kept, since in that case the object's reader never ran and
    // has no reason of its own to give.
    if (m_lastLoadFailure.empty()) m_lastLoadFailure = object->GetLoadFailure();
    return false;
}

std::string RefuseAsLightWave(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return "the file cannot be opened";
    // An IFF file starts with "FORM", four bytes of size and four of type, hence the type at
    // offset 8. The size is not checked. A file shorter than 12 bytes fails the length test and
    // counts as no LightWave object.
    char head[12] = {};
    const uint64_t read = file.Read(head, sizeof head);
    file.Close();
    const bool form = read == sizeof head && std::memcmp(head, "FORM", 4) == 0;
    if (form && std::memcmp(head + 8, "LWO2", 4) == 0) return std::string();
    std::string why = form && std::memcmp(head + 8, "LWOB", 4) == 0
                              ? "it is a LightWave 5 object (\"FORM\" of type \"LWOB\"), which the LightWave reader does not read"
                              : "it is no LightWave object (its first 12 bytes are no \"FORM\" of type \"LWO2\")";
    const std::string extension = Core::ToLower(Core::GetExtension(path));
    // The extension already fits this reader, so advice about another one would not help.
    if (extension == ".lwo") return why;
    const char* road = extension == ".lws" || extension == ".lwc" ? "Lightwave Scene"
                       : TessarineFBX::FBXFile::ReadsExtension(extension) ? "FBX Scene"
                                                                         : nullptr;
    if (road) return why + "; \"" + road + "\" reads \"" + extension + "\" files";
    return why + "; \"3D Object\" reads \".lwo\", \".obj\", \".svg\", \".fbx\" and \".c4d\" files";
}

ObjectFormat ObjectFormatOf(const std::string& path)
{
    const std::string kind = Core::ToLower(Core::GetExtension(path));
    if (kind == ".obj") return ObjectFormat::Obj;
    if (kind == ".c4d") return ObjectFormat::Cinema4D;
    if (kind == ".fbx") return ObjectFormat::Fbx;
    if (kind == ".svg") return ObjectFormat::Svg;
    // Unknown and missing extensions land here too; FillObject then relies on RefuseAsLightWave to
    // look at the content.
    return ObjectFormat::LightWave;
}

const char* ObjectFormatName(ObjectFormat format)
{
    switch (format) {
    case ObjectFormat::Obj: return "OBJ";
    case ObjectFormat::Cinema4D: return "Cinema 4D";
    case ObjectFormat::Fbx: return "FBX";
    case ObjectFormat::Svg: return "SVG";
    case ObjectFormat::LightWave: break;
    }
    return "Lightwave LWO";
}

std::string GetPathDrive(const std::string& path) { return Core::GetDrive(path); }

std::string GetPathFolder(const std::string& path) { return Core::GetDirectory(path); }

std::string GetParentFolder(const std::string& folder)
{
    std::vector<std::string> pieces;
    Core::Tokenizer tokenizer(folder, "\\");
    std::string piece;
    while (tokenizer.NextToken(piece)) pieces.push_back(piece);
    std::string parent = "\\";
    // Adding 1 to i, rather than taking 1 from the size, keeps the loop from running when there
    // are no pieces, where the unsigned size would wrap.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) parent += pieces[i] + "\\";
    return parent;
}

bool IsResolvedFile(const std::string& path)
{
    // A bare name is turned down before any open, so FindTextureFile accepts a texture name as
    // written only when it carries a folder.
    if (GetPathFolder(path).empty()) return false;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    file.Close();
    return true;
}

std::string FindTextureFile(const std::string& texturePath, const std::string& objectPath)
{
    std::string drive, folder, name, extension;
    Core::SplitPath(texturePath, drive, folder, name, extension);
    const std::string nameWithExtension = name + extension;
    const std::string objectDrive = GetPathDrive(objectPath);
    const std::string objectFolder = GetPathFolder(objectPath);
    std::string parent = GetParentFolder(objectFolder);

    // The order decides which of several files with the same name wins. For "skin.png" and an
    // object in "\proj\obj\", the object's folder comes first, then "\proj\", then the "tex",
    // "texture" and "textures" folders below the object's.
    const std::string candidates[] = {
        texturePath,
        objectDrive + objectFolder + texturePath,
        objectDrive + parent + texturePath,
        objectDrive + objectFolder + "tex\\" + nameWithExtension,
        objectDrive + objectFolder + "texture\\" + nameWithExtension,
        objectDrive + objectFolder + "textures\\" + nameWithExtension,
    };
    for (const std::string& candidate : candidates)
        if (IsResolvedFile(candidate)) return candidate;
    // Climbs from the grandparent up to the root: the parent is shortened before the test, so "\"
    // itself is still tried before the loop ends. If the parent was "\" from the start, the third
    // candidate has already covered it.
    while (!parent.empty() && parent != "\\") {
        parent = GetParentFolder(parent);
        const std::string candidate = objectDrive + parent + texturePath;
        if (IsResolvedFile(candidate)) return candidate;
    }
    // Helps when the texture name has folders of its own, which the candidates above kept:
    // "maps\skin.png" is at last looked for as "skin.png" right beside the object.
    const std::string last = objectDrive + objectFolder + nameWithExtension;
    return IsResolvedFile(last) ? last : std::string();
}

std::string ResolveTexturePath(const std::string& texturePath, const std::string& objectPath,
                               const std::string& replacementExtension)
{
    std::string drive, folder, name, extension;
    Core::SplitPath(texturePath, drive, folder, name, extension);
    const std::string asWritten = FindTextureFile(texturePath, objectPath);
    // The replacement wins wherever it is found: with ".dds", a "skin.dds" several folders up is
    // taken over a "skin.png" beside the object.
    const std::string replaced = FindTextureFile(drive + folder + name + replacementExtension, objectPath);
    return replaced.empty() ? asWritten : replaced;
}

void MissingTextureReport::Failed(const std::string& texturePath)
{
    if (texturePath.empty() || std::find(m_named.begin(), m_named.end(), texturePath) != m_named.end()) return;
    if (!ResolveTexturePath(texturePath, m_objectPath, ".dds").empty()) return; // there, but unreadable: said already
    // Only names that were reported are remembered; one whose file exists is searched for again on
    // each call.
    m_named.push_back(texturePath);
    TESS_LOG(Core::LogLevel::Warning, "ObjectLoaderHandler", "")
        << "Model \"" << m_objectPath << "\": material \"" << m_materialName << "\" names the texture \""
        << texturePath << "\", which the project does not hold; the material is drawn without it";
}

Object* BaseObjectLoaderHandler::LoadObject(const LwsSceneObject& record, const std::vector<SceneLayerBones>&)
{
    return LoadObject(record.m_resolvedName);
}

MorphNode* BaseObjectLoaderHandler::CreateMorphNode()
{
    return new MorphNode();
}

SplineDeformerNode* BaseObjectLoaderHandler::CreateSplineDeformerNode()
{
    return new SplineDeformerNode();
}

Scenegraph::Node* BaseObjectLoaderHandler::CreateSceneNode(uint32_t typeId)
{
    if (typeId == MDDNode::kTypeId) return new MDDNode();
    // Goes through the virtual makers, so a handler that overrides just those also gets its own
    // node kinds here.
    if (typeId == MorphNode::kTypeId) return CreateMorphNode();
    if (typeId == SplineDeformerNode::kTypeId) return CreateSplineDeformerNode();
    return nullptr;
}

// Scene readers can call these hooks on any handler; those without such nodes simply ignore the
// settings.
void BaseObjectLoaderHandler::SetSceneNodeObject(Scenegraph::Node*, Object*, int32_t) {}

void BaseObjectLoaderHandler::SetSceneNodeSkeletonRoot(Scenegraph::Node*, Scenegraph::Node*) {}

void BaseObjectLoaderHandler::SetSceneNodeStoredBindMatrices(Scenegraph::Node*, bool) {}

bool BaseObjectLoaderHandler::IsSceneEffectorNode(const Scenegraph::Node*) const { return false; }

void BaseObjectLoaderHandler::SetSceneEffectorValues(Scenegraph::Node*, const SceneEffectorValues&) {}

void BaseObjectLoaderHandler::SetSceneClonerValues(Scenegraph::Node*, const SceneClonerValues&) {}

MDDFile* BaseObjectLoaderHandler::FindLoadedMDD(const std::string&) { return nullptr; }

MDDFile* BaseObjectLoaderHandler::LoadMDD(const std::string& path)
{
    auto* file = new MDDFile();
    if (file->Load(path)) return file;
    // The file is reference counted, so a failed load gives back its first reference instead of
    // deleting it.
    file->Release();
    return nullptr;
}

void BaseObjectLoaderHandler::ReleaseMDD(MDDFile* file)
{
    if (file) file->Release();
}

void BaseObjectLoaderHandler::SetSceneNodeMDD(MDDNode*, MDDFile*) {}

Scenegraph::Envelope* BaseObjectLoaderHandler::AddSceneMorphTarget(Scenegraph::Node* morphNode,
                                                                   const std::string& name)
{
    // The kind check must come before the static_cast, which checks nothing itself.
    if (!morphNode || !morphNode->IsKindOf(MorphNode::kTypeId)) return nullptr;
    auto* morph = static_cast<MorphNode*>(morphNode);
    // Looking first keeps a name that occurs twice in a scene from adding a second target; both
    // uses share one envelope.
    if (Scenegraph::Envelope* existing = morph->FindMorphEnvelope(name.c_str())) return existing;
    morph->AddMorphTarget(name.c_str());
    return morph->FindMorphEnvelope(name.c_str());
}

void BaseObjectLoaderHandler::SetSceneSplineControls(Scenegraph::Node* deformer, const LwsSplineEntry* entries,
                                                     uint32_t count, int32_t lengthMode)
{
    if (!deformer || !deformer->IsKindOf(SplineDeformerNode::kTypeId)) return;
    auto* spline = static_cast<SplineDeformerNode*>(deformer);
    // Emptied first, so a repeated call replaces the points instead of appending to them. Null
    // entries leave the node without points, though the length mode is still set.
    spline->m_controlPoints.SetCount(0);
    for (uint32_t i = 0; i < count && entries; ++i) {
        SplineControlPoint point;
        point.m_nodeNumber = entries[i].m_splineItemId;
        point.m_node = entries[i].m_splineNode;
        for (int k = 0; k < 3; ++k) point.m_values[k] = entries[i].m_values[k];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) point.m_matrix.m[r][c] = entries[i].m_matrix[3 * r + c];
        spline->AddControlPoint(point);
    }
    spline->m_lengthMode = lengthMode;
}

} // namespace Tessarine::TessarineResource
