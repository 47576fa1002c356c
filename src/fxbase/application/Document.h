#pragma once
// Minimal document: only the registry of the current document and the scene
// list that scenes, layers and nodes consult. The full document (resources,
// settings, references, loading and saving) replaces this file.

#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

class Scene;

class Document : public TreeNode {
public:
    Document();
    virtual ~Document();

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    int GetTreeNodeType() const override { return TREENODE_DOCUMENT; }
    void Accept(TreeNodeIterator* iterator) override;

    static Document* GetCurrentDocument() { return s_currentDocument; }
    static void SetCurrentDocument(Document* document) { s_currentDocument = document; }

    // Takes a reference and makes this document the scene's owner.
    bool AddScene(Scene* scene);
    int32_t GetNumScenes() const { return int32_t(m_scenes.size()); }
    Scene* GetScene(int32_t index) const;

private:
    std::vector<Scene*> m_scenes;
    static Document* s_currentDocument;
};

} // namespace Tessarine::FXBase
