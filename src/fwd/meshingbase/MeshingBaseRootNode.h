#pragma once
// The root of a procedural meshing tree: the node under which the author
// places modelling nodes, and the base of every node that turns such a tree
// into something visible. It owns the tree's shader generator, the template
// effects (the document's, else the class's), a geometry without vertex
// streams whose counts subclasses set before drawing, and a reference on a
// unit quad shared by every root.
//
// The tree is the root's children in child order that are non-null and
// enabled; time ranges do not remove a node (it is switched off by a value
// each frame).

#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "scenegraph/Node.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::Scenegraph {
class NodeInput;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class MeshingBaseRootNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 601;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    MeshingBaseRootNode();
    ~MeshingBaseRootNode() override;
    MeshingBaseRootNode(const MeshingBaseRootNode&) = delete;
    MeshingBaseRootNode& operator=(const MeshingBaseRootNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }

    // Hands a compiled effect the document stored to the generator.
    void SetPrecompiledShader(const char* text, const void* bytes, size_t size);
    // ReleaseGridResources on every direct child that is a meshing node,
    // enabled or not, in child order.
    void ReleaseChildResources();
    // The per-frame compile step of a root: the document's template (the
    // class's when the document chose none) recompiled into the generator
    // when the tree changed. Returns the generated shader to render with,
    // null when there is nothing to render. The tree is that of `root`
    // (null: this root's own).
    BaseShader* PrepareGeneratedShader(bool octree, bool worldSpaceInput, Scenegraph::BaseNode* root = nullptr);
    // PrepareGridResources on every direct meshing child in range at the
    // context's time.
    void PrepareChildResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                               int32_t height, int32_t depth, int32_t flag0, int32_t flag1);

    // The root whose children form the tree of a root with a "Procedural
    // Root" input: the linked root when it is enabled and another meshing
    // root, else this one.
    MeshingBaseRootNode* LinkedRootOrThis(const Scenegraph::NodeInput& proceduralRoot) const;
    // The world of the node linked to a "Bounding Box" input, else this
    // node's own.
    Core::Matrix44 BoxWorldOrOwn(const Scenegraph::NodeInput& boundingBox) const;

    ProceduralShaderGenerator& GetGenerator() { return m_generator; }
    // Sets the document's template effect (null: the class's is used).
    void SetDocumentShader(BaseShader* shader);
    BaseShader* GetDocumentShader() const { return m_documentShader.Get(); }
    BaseShader* GetClassShader() const { return m_classShader.Get(); }
    BaseGeometry* GetQuadGeometry() const { return m_quadGeometry; }
    BaseGeometry* GetGeometry() const { return m_geometry.Get(); }

protected:
    Core::Ref<BaseShader> m_documentShader;
    Core::Ref<BaseShader> m_classShader;
    BaseGeometry* m_quadGeometry = nullptr; // one reference on the shared quad
    Core::Ref<BaseGeometry> m_geometry;
    ProceduralShaderGenerator m_generator;
};

} // namespace Tessarine::Fwd
