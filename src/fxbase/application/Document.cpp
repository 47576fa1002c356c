#include "fxbase/application/Document.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Scene.h"

namespace Tessarine::FXBase {

static const char* const kSource = "Application\\Document";

Document* Document::s_currentDocument = nullptr;

Document::Document()
{
    s_currentDocument = this;
}

Document::~Document()
{
    for (Scene* scene : m_scenes) {
        // A scene that outlives its document must not point at it.
        if (scene->GetRefCount() > 1) scene->SetDocument(nullptr);
        scene->Release();
    }
    m_scenes.clear();
    s_currentDocument = nullptr;
}

void Document::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    for (Scene* scene : m_scenes) scene->Accept(iterator);
}

bool Document::AddScene(Scene* scene)
{
    if (!scene) {
        TESS_LOG(2, kSource, "scene != 0") << "invalid scene";
        return false;
    }
    scene->SetDocument(this);
    scene->AddRef();
    m_scenes.push_back(scene);
    return true;
}

Scene* Document::GetScene(int32_t index) const
{
    if (index < 0 || index >= GetNumScenes()) {
        TESS_LOG(2, kSource, "index < GetNumScenes()") << "index out of bounds";
        return nullptr;
    }
    return m_scenes[size_t(index)];
}

} // namespace Tessarine::FXBase
