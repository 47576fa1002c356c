#pragma once
// Camera node-type tests: the node-type document, each text parsed into it
// as one more scene, and the nodes of a type in the first layer of the
// scene parsed last.
#include "NodeTypeDocumentTest.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"

#include <string>
#include <vector>

namespace TessTest {

class CameraDocumentTest : public NodeTypeDocumentTest {
protected:
    Tessarine::FXBase::Document& GetDocument() { return m_engine->Get(); }
    // The first layer of the scene parsed last (null before any).
    Tessarine::FXBase::Layer* LastLayer()
    {
        Tessarine::FXBase::Document& document = GetDocument();
        if (document.GetNumScenes() < 1) return nullptr;
        Tessarine::FXBase::Scene* scene = document.GetScene(document.GetNumScenes() - 1);
        return scene->GetNumLayers() > 0 ? scene->GetLayer(0) : nullptr;
    }
    // That layer's nodes of the type, in layer order.
    template <class T> std::vector<T*> Nodes()
    {
        std::vector<T*> nodes;
        if (Tessarine::FXBase::Layer* layer = LastLayer())
            for (int32_t i = 0; i < int32_t(layer->GetNumNodes()); ++i)
                if (auto* node = dynamic_cast<T*>(layer->GetNode(i))) nodes.push_back(node);
        return nodes;
    }
    // The text parsed (expected to succeed), then Nodes<T>().
    template <class T> std::vector<T*> Load(const std::string& text)
    {
        EXPECT_TRUE(m_engine->Parse(text));
        return Nodes<T>();
    }
};

} // namespace TessTest
