/*
 * Lets an object load run without a graphics device: the loader asks RecordingHandler for its
 * objects, meshes, buffers and textures, and gets classes that keep their data in plain memory or
 * do nothing. Creators that go through Record add their name to m_calls, texture loads add their
 * path, and load errors gather in m_errors, so a test runs a load and then reads these lists. New
 * objects belong to the caller, while the two default textures are shared by reference count.
 * WaitingMeshesHandler also gives out buffer makers, whose work leaves no trace in m_calls.
 */
#pragma once
// Test support: a loader handler that builds CPU-only stand-ins of the
// renderer's classes and records what it was asked for.

#include "core/renderer/BaseIndexBuffer.h"
#include "core/renderer/BaseTexture.h"
#include "core/renderer/BaseVertexBuffer.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Material.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/PointLevelAnimation.h"
#include "resource/SubMaterial.h"
#include "resource/SubdivisionLevel.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TessTest {

using namespace Tessarine;
using namespace Tessarine::TessarineResource;

class CpuVertexBuffer : public Core::BaseVertexBuffer {
public:
    CpuVertexBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count, uint32_t stride) : m_count(count), m_stride(stride)
    {
        // release() gives the array up to the base class, whose m_data then holds it; the
        // unique_ptr must not free it as well.
        SetData(data.release(), true);
    }
    uint32_t GetSize() override { return m_count * m_stride; }
    // Steps by sizeof(T), not by m_stride, so vertex i is reached only if T is exactly one vertex
    // in size. The index is not checked against m_count.
    template <typename T>
    const T& At(uint32_t i) const { return reinterpret_cast<const T*>(m_data)[i]; }
    uint32_t m_count;
    uint32_t m_stride;
};

class CpuIndexBuffer : public Core::BaseIndexBuffer {
public:
    CpuIndexBuffer(std::unique_ptr<uint8_t[]> indices, uint32_t count) : m_count(count) { SetData(indices.release()); }
    uint32_t GetSize() override { return m_count * 4; }
    uint32_t Index(uint32_t i) const { return reinterpret_cast<const uint32_t*>(m_data)[i]; }
    std::vector<uint32_t> Indices() const
    {
        return std::vector<uint32_t>(reinterpret_cast<const uint32_t*>(m_data),
                                     reinterpret_cast<const uint32_t*>(m_data) + m_count);
    }
    uint32_t m_count;
};

class TestTexture : public Core::BaseTexture {
public:
    explicit TestTexture(const std::string& name) { SetName(name); }
    int32_t GetDimensionKind() override { return kDimension2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

class TestLayer : public ObjectLayer {
public:
    using ObjectLayer::ObjectLayer;
    void Draw(void*, void*, void*) override {}
};

// Counts the calls instead of building anything, so a test can see that a block's geometry is made
// again: 2 for a block whose streams came after the load.
class TestGeometry : public MeshGeometry {
public:
    void CreateGeometry() override { ++m_createCalls; }
    int m_createCalls = 0;
};

class TestMorph : public BaseMorph {
public:
    void Upload() override {}
};

class RecordingHandler : public BaseObjectLoaderHandler {
public:
    RecordingHandler()
    {
        // The base class gets the address of the member, so a test can set fields of m_properties
        // after the handler is made and before the load.
        SetImportProperties(&m_properties);
        m_defaultTexture = new TestTexture("_generated_default_texture_");
        m_defaultNormalMap = new TestTexture("_generated_default_normalmap_");
    }
    ~RecordingHandler() override
    {
        // Gives back the handler's own reference; a texture handed out earlier lives until its
        // other holders release theirs too.
        m_defaultTexture->Release();
        m_defaultNormalMap->Release();
    }

    Object* CreateObject() override { return Record("CreateObject", new Object()); }
    ObjectLayer* CreateObjectLayer(Object* object) override { return Record("CreateObjectLayer", new TestLayer(object)); }
    Mesh* CreateMesh(ObjectLayer* layer) override { return Record("CreateMesh", new Mesh(layer)); }
    SubdivisionLevel* CreateSubdivisionLevel() override { return Record("CreateSubdivisionLevel", new SubdivisionLevel()); }
    MeshGeometry* CreateMeshGeometry(Mesh*, SubdivisionLevel*) override
    {
        return Record("CreateMeshGeometry", new TestGeometry());
    }
    Material* CreateMaterial() override { return Record("CreateMaterial", new Material()); }
    SubMaterial* CreateSubMaterial() override { return Record("CreateSubMaterial", new SubMaterial()); }
    BaseMorph* CreateMorph() override { return Record("CreateMorph", new TestMorph()); }
    Core::BaseIndexBuffer* CreateIndexBuffer(std::unique_ptr<uint8_t[]> indices, uint32_t count) override
    {
        return Record("CreateIndexBuffer", new CpuIndexBuffer(std::move(indices), count));
    }
    Core::BaseVertexBuffer* CreateVertexBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count, uint32_t stride) override
    {
        return Record("CreateVertexBuffer", new CpuVertexBuffer(std::move(data), count, stride));
    }
    Core::BaseTexture* GetDefaultTexture() override
    {
        // Each call adds a reference that the caller must release. Without it, the caller's
        // Release would use up the handler's own and leave m_defaultTexture dangling.
        m_defaultTexture->AddRef();
        return m_defaultTexture;
    }
    Core::BaseTexture* GetDefaultNormalMap() override
    {
        m_defaultNormalMap->AddRef();
        return m_defaultNormalMap;
    }
    Core::BaseTexture* LoadObjectTexture(const std::string& name, bool, const std::string&) override
    {
        return LoadTexture(name);
    }
    Core::BaseTexture* LoadTexture(const std::string& path) override
    {
        m_calls.push_back("LoadTexture " + path);
        // An empty path and the generated names lead to the shared textures. Another path gets a
        // new texture with each call, carrying just the name: no file is opened, and the same path
        // twice gives two objects.
        if (path.empty() || path == m_defaultTexture->GetName()) return GetDefaultTexture();
        if (path == m_defaultNormalMap->GetName()) return GetDefaultNormalMap();
        return new TestTexture(path);
    }
    // Answers null even for a path loaded before, as AddLoadedObject keeps nothing.
    Object* FindLoadedObject(const std::string&) override { return nullptr; }
    Object* LoadObject(const std::string& path) override
    {
        Object* object = CreateObject();
        // On failure the object is released here, so the caller gets either an object it owns or
        // null.
        if (FillObject(object, path)) return object;
        object->Release();
        return nullptr;
    }
    void AddLoadedObject(Object*, const std::string&) override {}
    void ReleaseLoadedObject(Object*) override {}
    PointLevelAnimation* CreatePointLevelAnimation() override { return new PointLevelAnimation(); }
    void AddLoadError(const std::string& text) override { m_errors.push_back(text); }
    void ClearLoadErrors() override { m_errors.clear(); }

    int Count(const std::string& call) const
    {
        int n = 0;
        // Whole strings are compared: "CreateMesh" does not count "CreateMeshGeometry", and a
        // texture load needs its path too, as in "LoadTexture a.png".
        for (const std::string& c : m_calls) n += c == call;
        return n;
    }

    ObjectImportProperties m_properties;
    TestTexture* m_defaultTexture;
    TestTexture* m_defaultNormalMap;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_errors;

private:
    template <typename T>
    T* Record(const char* call, T* made)
    {
        m_calls.push_back(call);
        return made;
    }
};

// The recorder as the renderer's handler is for a scene layer's render
// meshes: it gives makers of their buffers, so that those meshes wait for
// their first reader (ObjectLayer::MakeDeferredMeshes).
class WaitingMeshesHandler : public RecordingHandler {
public:
    MeshBufferMakers GetMeshBufferMakers() const override
    {
        // The lambdas capture nothing, so they hold no pointer to the handler and can be called
        // after it is gone.
        return {[](std::unique_ptr<uint8_t[]> indices, uint32_t count) -> Core::BaseIndexBuffer* {
                    return new CpuIndexBuffer(std::move(indices), count);
                },
                [](std::unique_ptr<uint8_t[]> data, uint32_t count, uint32_t stride) -> Core::BaseVertexBuffer* {
                    return new CpuVertexBuffer(std::move(data), count, stride);
                }};
    }
};

} // namespace TessTest
