// The Cinema 4D scene resource's parsed file: the engine's Cinema 4D file
// (the bridge's document, the engine object and the scene nodes built from
// it) behind the scene-file interface.

#include "fwdfx/resources/FwdSceneFileResource.h"

#include "c4d/C4DFile.h"
#include "resource/C4DFile.h"
#include "resource/Object.h"

namespace Tessarine::FwdFX {

namespace {

class Cinema4DSceneFile : public ParsedSceneFile {
public:
    bool Parse(const std::string& path, Core::Stream& stream, bool) override { return m_file.Open(path, stream); }
    bool Build(Fwd::ObjectLoaderHandler* handler) override { return m_file.ImportScene(handler); }
    std::string GetFailure() const override { return m_file.GetRefusal(); }

    Fwd::ObjectLoaderHandler::ObjectHandle GetObjectHandle() const override
    {
        return m_file.IsObjectRegistered() ? FindRegisteredObjectHandle(m_file.GetRegisteringHandler(), m_file.GetObject())
                                           : nullptr;
    }
    void GiveUpObjectHandle() override { m_file.GiveUpObjectRegistration(); }
    void GetTextureNames(std::vector<std::string>& names) const override { m_file.GetTextureFiles(names); }
    double GetEndTime() const override { return m_file.GetEndTime(); }
    double GetFrameRate() const override
    {
        return m_file.GetDocument() ? double(m_file.GetDocument()->GetFramesPerSecond()) : 0.0;
    }
    Scenegraph::Node* GetRootNode() override { return &m_file.GetRootNode(); }

private:
    TessarineResource::C4DFile m_file;
};

} // namespace

std::unique_ptr<ParsedSceneFile> MakeCinema4DSceneFile()
{
    return std::make_unique<Cinema4DSceneFile>();
}

} // namespace Tessarine::FwdFX
