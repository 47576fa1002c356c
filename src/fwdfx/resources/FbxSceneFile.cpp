// The FBX scene resource's parsed file: the engine's FBX file (the bridge's
// reader, the engine object and the scene nodes built from it) behind the
// scene-file interface. The FBX library reads COLLADA, 3DS, BVH and Alembic
// files as well, chosen by the file's extension, so an "FBX Scene" may name
// any of them.

#include "fwdfx/resources/FwdSceneFileResource.h"

#include "resource/FBXFile.h"
#include "resource/Object.h"

namespace Tessarine::FwdFX {

namespace {

class FbxSceneFile : public ParsedSceneFile {
public:
    bool Parse(const std::string& path, Core::Stream& stream, bool triangulate) override
    {
        return m_file.Open(path, stream, triangulate);
    }
    bool Build(Fwd::ObjectLoaderHandler* handler) override { return m_file.ImportScene(handler); }

    Fwd::ObjectLoaderHandler::ObjectHandle GetObjectHandle() const override
    {
        return m_file.IsObjectRegistered() ? FindRegisteredObjectHandle(m_file.GetRegisteringHandler(), m_file.GetObject())
                                           : nullptr;
    }
    void GiveUpObjectHandle() override { m_file.GiveUpObjectRegistration(); }
    void GetTextureNames(std::vector<std::string>& names) const override { m_file.GetTextureFiles(names); }
    double GetEndTime() const override { return m_file.GetEndTime(); }
    double GetFrameRate() const override { return m_file.GetFrameRate(); }
    Scenegraph::Node* GetRootNode() override { return &m_file.GetRootNode(); }
    std::string GetFailure() const override { return m_file.GetRefusal(); }
    void GetAnimationSetNames(std::vector<std::string>& names) const override
    {
        const std::vector<std::string>& takes = m_file.GetTakeNames();
        names.insert(names.end(), takes.begin(), takes.end());
    }

private:
    TessarineResource::FBXFile m_file;
};

} // namespace

std::unique_ptr<ParsedSceneFile> MakeFbxSceneFile()
{
    return std::make_unique<FbxSceneFile>();
}

} // namespace Tessarine::FwdFX
