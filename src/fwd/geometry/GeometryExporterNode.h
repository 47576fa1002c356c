#pragma once
// Writes the geometry of the first object linked to its "Geometry" input as
// a Wavefront OBJ file while the document runs an export: once per export
// (the first exported frame), or once per frame into a file numbered by the
// frame ("mesh.obj" becomes "mesh0.obj", "mesh1.obj", ...). The document
// node starts an export with ResetFrameCounter and m_exportEnabled and ends
// it by clearing the flag. The write runs as a pre-render job, before the
// frame's passes, and waits for the GPU copies it reads back.

#include "core/system/Ref.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class GeometryExporterNode;
class RenderContext;

class GeometryExporterRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 100000;

    explicit GeometryExporterRenderJob(GeometryExporterNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    GeometryExporterNode* m_node; // not owned
};

class GeometryExporterNode : public Scenegraph::BaseNode {
public:
    GeometryExporterNode();
    ~GeometryExporterNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void ResetFrameCounter() { m_frameCounter = 0; }
    // Writes this execution's file when one is due; counts the execution.
    void ExportFrame(RenderContext* context);
    // Reads the linked geometry back and writes one file; false (with a
    // record) when nothing is linked, the geometry has no positions or
    // indices, or the file cannot be written.
    bool ExportToFile(RenderContext* context, const std::string& path);
    // The file of the execution with the given number.
    std::string GetNumberedPath(uint32_t frame) const;

    bool m_exportEnabled = false;
    bool m_appendFrameNumber = false;
    std::string m_filename;
    uint32_t m_frameCounter = 0;
    Core::Ref<GeometryExporterRenderJob> m_renderJob;
    Core::Ref<D3D11::StructuredBuffer> m_positionReadback;
    Core::Ref<D3D11::StructuredBuffer> m_texCoordReadback;
    Core::Ref<D3D11::StructuredBuffer> m_indexReadback;
    Core::Ref<D3D11::StructuredBuffer> m_countReadback;
    ObjectNodeInput m_geometryInput{"Geometry", Scenegraph::NodeInput::kMaxLinks};

private:
    // The first uint the GPU count buffer holds; false when unreadable.
    bool ReadCount(D3D11::StructuredBuffer* countBuffer, uint32_t& value);
};

} // namespace Tessarine::Fwd
