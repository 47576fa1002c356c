/*
 * Exports linked geometry from GPU buffers to an OBJ file. Render only queues a job; when the job
 * is executed it calls ExportFrame, which decides by m_frameCounter whether a file is due and
 * under which name. ExportToFile then copies the buffers into staging buffers kept on the node,
 * settles the vertex and triangle counts, locks the copies and hands their pointers to WriteObj.
 * The order matters: the counts are clamped before anything is read through the pointers, and the
 * locks must outlast the write.
 */
#include "fwd/geometry/GeometryExporterNode.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/geometry/ObjWriter.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstdio>

namespace Tessarine::Fwd {

namespace {

const char* const kGeometryExporterSource = "Fwd\\GeometryExporterNode";

// A staging buffer of the given shape, made again when the shape changed.
bool EnsureReadback(Core::Ref<D3D11::StructuredBuffer>& buffer, uint32_t elements, uint32_t elementSize)
{
    // With an unchanged shape the old staging buffer is reused, so exporting a mesh of constant
    // size frame after frame allocates nothing here. CopyResource needs source and target of equal
    // size, so a merely larger buffer would not do.
    if (buffer && buffer->GetElementCount() == elements && buffer->GetElementSize() == elementSize) return true;
    buffer.Reset(new D3D11::StructuredBuffer());
    if (buffer->CreateStaging(elements, elementSize)) return true;
    // Emptied after a failure so that the next call tries again instead of testing a buffer that
    // was never made.
    buffer.Reset();
    return false;
}

// Unlocks the buffers it was given when the export ends, however it ends.
class ReadbackLocks {
public:
    ~ReadbackLocks()
    {
        for (D3D11::StructuredBuffer* buffer : m_locked) buffer->Unlock();
    }
    const void* Lock(D3D11::StructuredBuffer* buffer)
    {
        const void* data = buffer->LockRead(true);
        // Only buffers whose lock succeeded are remembered for unlocking. The pointers are not
        // owned; the node's references keep the buffers alive.
        if (data) m_locked.push_back(buffer);
        return data;
    }

private:
    std::vector<D3D11::StructuredBuffer*> m_locked;
};

} // namespace

void GeometryExporterRenderJob::Execute(RenderContext* context, RenderManager*)
{
    if (m_node) m_node->ExportFrame(context);
}

GeometryExporterNode::GeometryExporterNode() : m_renderJob(new GeometryExporterRenderJob(this))
{
    m_geometryInput.SetFlag(1);
}

GeometryExporterNode::~GeometryExporterNode()
{
    // The job is reference counted and can outlive the node; with the pointer cleared, its Execute
    // does nothing.
    if (m_renderJob) m_renderJob->m_node = nullptr;
}

void GeometryExporterNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (m_enabled && m_exportEnabled && manager) manager->AddPreRenderOperation(m_renderJob.Get());
}

int32_t GeometryExporterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_geometryInput);
    return 1 + BaseNode::GetNodeInputs(out);
}

std::string GeometryExporterNode::GetNumberedPath(uint32_t frame) const
{
    std::string drive, directory, name, extension;
    Core::SplitPath(m_filename, drive, directory, name, extension);
    // The number is not padded: frame 12 of "mesh.obj" gives "mesh12.obj", the extension bringing
    // its own dot.
    return drive + directory + name + std::to_string(frame) + extension;
}

void GeometryExporterNode::ExportFrame(RenderContext* context)
{
    if (context && (m_appendFrameNumber || m_frameCounter == 0))
        ExportToFile(context, m_appendFrameNumber ? GetNumberedPath(m_frameCounter) : m_filename);
    // Failed executions count too: a single export that fails is not tried again until
    // ResetFrameCounter, and a failed frame of a numbered export leaves a gap in the numbers.
    ++m_frameCounter;
}

// Writes value only on success, so on failure the caller keeps the count it already had.
bool GeometryExporterNode::ReadCount(D3D11::StructuredBuffer* countBuffer, uint32_t& value)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || !countBuffer || !countBuffer->GetBuffer()) return false;
    if (!m_countReadback) {
        m_countReadback.Reset(new D3D11::StructuredBuffer());
        if (!m_countReadback->CreateStaging(4, 4)) {
            m_countReadback.Reset();
            return false;
        }
    }
    TESS_GUARD_FALSE(countBuffer->GetElementCount() * countBuffer->GetElementSize() >= 4, Warning, kGeometryExporterSource,
                     "count buffer", "a count buffer without a count");
    // Only the first word counts.
    Platform::Gpu::Box firstWord;
    // For a buffer the box is measured in bytes, so 4 ends the copy after one uint. Height and
    // depth must be 1, or the box counts as empty and nothing is copied. CopyResource would not
    // do, as it needs a count buffer of exactly the staging buffer's size.
    firstWord.right = 4;
    firstWord.bottom = 1;
    firstWord.back = 1;
    gpu->CopySubresourceRegion(m_countReadback->GetBuffer(), 0, 0, 0, 0, countBuffer->GetBuffer(), 0, &firstWord);
    const auto* words = static_cast<const uint32_t*>(m_countReadback->LockRead(true));
    if (!words) return false;
    value = words[0];
    m_countReadback->Unlock();
    return true;
}

bool GeometryExporterNode::ExportToFile(RenderContext* context, const std::string& path)
{
    ObjectInstanceData instance;
    bool found = false;
    // The first link that yields an instance wins; links that yield none are passed over.
    for (uint32_t i = 0; i < m_geometryInput.GetNumLinks() && !found; ++i)
        found = m_geometryInput.GetObjectInstance(instance, *context, true, i);
    TESS_GUARD_FALSE(found, Warning, kGeometryExporterSource, "instance", "no linked geometry to export to " << path);
    TESS_GUARD_FALSE(instance.m_vertexBuffer && instance.m_triangleIndexBuffer, Warning, kGeometryExporterSource,
                     "positions && indices", "the linked geometry has no positions or indices to export");
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    TESS_GUARD_FALSE(gpu, Warning, kGeometryExporterSource, "device", "no render device to read the geometry back");

    D3D11::StructuredBuffer* positions = instance.m_vertexBuffer;
    D3D11::StructuredBuffer* indices = instance.m_triangleIndexBuffer;
    // Coordinates per triangle corner take precedence over those per vertex; perCorner records the
    // choice, since it changes how many are needed.
    D3D11::StructuredBuffer* texCoords = instance.m_uvBuffer ? instance.m_uvBuffer : instance.m_vertexUVBuffer;
    const bool perCorner = instance.m_uvBuffer != nullptr;
    const uint32_t positionElements = positions->GetElementCount();
    const uint32_t indexElements = indices->GetElementCount();
    const uint32_t texCoordElements = texCoords ? texCoords->GetElementCount() : 0;
    TESS_GUARD_FALSE(positions->GetElementSize() == 16 && indices->GetElementSize() == 4, Warning, kGeometryExporterSource,
                     "element sizes", "the linked geometry's buffers have unexpected element sizes");

    // Texture coordinates are optional: without any, or with elements that are not 8 bytes, the
    // last test passes without a buffer and the mesh is exported without them.
    const bool buffers = EnsureReadback(m_positionReadback, positionElements, 16) &&
                         EnsureReadback(m_indexReadback, indexElements, 4) &&
                         (texCoordElements == 0 || texCoords->GetElementSize() != 8 ||
                          EnsureReadback(m_texCoordReadback, texCoordElements, 8));
    TESS_GUARD_FALSE(buffers, Warning, kGeometryExporterSource, "readback", "unable to create the geometry's read-back buffers");
    gpu->CopyResource(m_positionReadback->GetBuffer(), positions->GetBuffer());
    gpu->CopyResource(m_indexReadback->GetBuffer(), indices->GetBuffer());
    const bool withTexCoords = texCoordElements != 0 && texCoords->GetElementSize() == 8;
    if (withTexCoords) gpu->CopyResource(m_texCoordReadback->GetBuffer(), texCoords->GetBuffer());

    // The best known count wins: buffer capacity, then the instance's count if not zero, then the
    // GPU's count. With 600 indices, an instance count of 150 and a GPU count of 120, 120
    // triangles are written. A GPU count of zero is taken as it stands.
    uint32_t vertexCount = instance.m_vertexCount ? instance.m_vertexCount : positionElements;
    uint32_t triangleCount = instance.m_triangleCount ? instance.m_triangleCount : indexElements / 3;
    uint32_t gpuCount = 0;
    if (instance.m_vertexCountBuffer && ReadCount(instance.m_vertexCountBuffer, gpuCount)) vertexCount = gpuCount;
    if (instance.m_triangleCountBuffer && ReadCount(instance.m_triangleCountBuffer, gpuCount)) triangleCount = gpuCount;
    // Counts never reach past what was read back.
    if (vertexCount > positionElements || triangleCount > indexElements / 3)
        TESS_LOG(Core::LogLevel::Warning, kGeometryExporterSource, "counts")
            << "geometry counts " << vertexCount << " vertices, " << triangleCount << " triangles exceed its buffers ("
            << positionElements << ", " << indexElements / 3 << "); clamped";
    vertexCount = std::min(vertexCount, positionElements);
    triangleCount = std::min(triangleCount, indexElements / 3);
    // Texture coordinates are written only when there is one for each.
    const uint32_t texCoordsNeeded = perCorner ? triangleCount * 3 : vertexCount;

    ReadbackLocks locks;
    const auto* positionData = static_cast<const float*>(locks.Lock(m_positionReadback.Get()));
    const auto* indexData = static_cast<const uint32_t*>(locks.Lock(m_indexReadback.Get()));
    const float* texCoordData = nullptr;
    // For 100 triangles, 300 corner coordinates are needed. Too few of them, or a failed lock,
    // costs the file its coordinates but not the export.
    if (withTexCoords && texCoordElements >= texCoordsNeeded)
        texCoordData = static_cast<const float*>(locks.Lock(m_texCoordReadback.Get()));
    TESS_GUARD_FALSE(positionData && indexData, Warning, kGeometryExporterSource, "lock", "unable to read the geometry back");

    Core::FileStream file;
    TESS_GUARD_FALSE(file.Create(path, true, false), Warning, kGeometryExporterSource, "create", "unable to create " << path);
    ObjMeshData mesh;
    mesh.m_objectName = "Kinect Mesh";
    // The mesh borrows the locked memory, so it must not be used once the locks are gone.
    mesh.m_positions = positionData;
    mesh.m_vertexCount = vertexCount;
    mesh.m_texCoords = texCoordData;
    mesh.m_texCoordsPerCorner = perCorner && texCoordData;
    mesh.m_indices = indexData;
    mesh.m_triangleCount = triangleCount;
    const bool written = WriteObj(file, mesh);
    // Closed before the result is tested, so that both outcomes pass through it.
    file.Close();
    TESS_GUARD_FALSE(written, Warning, kGeometryExporterSource, "write", "unable to write " << path);
    return true;
}

} // namespace Tessarine::Fwd
