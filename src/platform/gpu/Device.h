#pragma once
// The device: makes resources, views, shaders, input layouts, state objects
// and queries, and owns the immediate context. Backed by one OpenGL 4.5 core
// context, headless (EGL surfaceless) or on an SDL2 window.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/DispatchRecord.h"
#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tessarine::Platform::Gpu {

class Buffer;
class Context;
class GlContext;
class Resource;
class Texture;
class Texture1D;
class Texture2D;
class Texture3D;
class ShaderResourceView;
class RenderTargetView;
class DepthStencilView;
class UnorderedAccessView;
class Shader;
class VertexShader;
class HullShader;
class DomainShader;
class GeometryShader;
class PixelShader;
class ComputeShader;
class InputLayout;
class BlendState;
class DepthStencilState;
class RasterizerState;
class SamplerState;
class Query;
class ProgramWorker;
struct ShaderBinding;

constexpr uint32_t FEATURE_LEVEL_11_0 = 0xB000;

struct DeviceCreateParams {
    // An SDL_Window* made with SDL_WINDOW_OPENGL: the device's context is made
    // on it and its swap chains present there. Null: headless (EGL).
    void* Window = nullptr;
};

// Creates the device and its immediate context. With both out pointers null
// it only probes: the feature level tells whether a device can be made.
HRESULT CreateDevice(const DeviceCreateParams* params, Device** device, uint32_t* featureLevel, Context** context);

class Device final : public GpuObject {
public:
    HRESULT CreateBuffer(const BufferDesc* desc, const SubresourceData* initialData, Buffer** buffer);
    HRESULT CreateTexture1D(const Texture1DDesc* desc, const SubresourceData* initialData, Texture1D** texture);
    HRESULT CreateTexture2D(const Texture2DDesc* desc, const SubresourceData* initialData, Texture2D** texture);
    HRESULT CreateTexture3D(const Texture3DDesc* desc, const SubresourceData* initialData, Texture3D** texture);

    // A null description views the whole resource in its own format.
    HRESULT CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc, ShaderResourceView** view);
    HRESULT CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** view);
    HRESULT CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** view);
    HRESULT CreateUnorderedAccessView(Resource* resource, const UnorderedAccessViewDesc* desc, UnorderedAccessView** view);

    // Shaders take a shader blob (ShaderBlob.h); Direct3D bytecode is refused.
    HRESULT CreateVertexShader(const void* blob, size_t size, VertexShader** shader);
    HRESULT CreateHullShader(const void* blob, size_t size, HullShader** shader);
    HRESULT CreateDomainShader(const void* blob, size_t size, DomainShader** shader);
    HRESULT CreateGeometryShader(const void* blob, size_t size, GeometryShader** shader);
    HRESULT CreatePixelShader(const void* blob, size_t size, PixelShader** shader);
    HRESULT CreateComputeShader(const void* blob, size_t size, ComputeShader** shader);
    HRESULT CreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* vertexShaderBlob,
                              size_t blobSize, InputLayout** layout);

    HRESULT CreateBlendState(const BlendDesc* desc, BlendState** state);
    HRESULT CreateDepthStencilState(const DepthStencilDesc* desc, DepthStencilState** state);
    HRESULT CreateRasterizerState(const RasterizerDesc* desc, RasterizerState** state);
    HRESULT CreateSamplerState(const SamplerDesc* desc, SamplerState** state);
    HRESULT CreateQuery(const QueryDesc* desc, Query** query);

    // Quality levels: 1 for the sample counts this device renders (1, 2, 4
    // here), 0 otherwise.
    HRESULT CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* qualityLevels) const;

    void GetImmediateContext(Context** context);
    uint32_t GetFeatureLevel() const { return FEATURE_LEVEL_11_0; }
    // S_OK, or DXGI_ERROR_DEVICE_RESET / _REMOVED / _HUNG from GL's reset status.
    HRESULT GetDeviceRemovedReason();
    const std::string& GetRendererName() const { return m_renderer; }
    // Mesa's CPU rasterizers (llvmpipe, softpipe).
    bool IsSoftwareRasterizer() const;
    // Whether the process keeps its freed heap between frames (a software
    // rasterizer's device has drawn: DriverWorkarounds).
    static bool FreedHeapKept();

    // Layer internals.
    Context* m_context = nullptr;
    bool m_removed = false;
    HRESULT m_removedReason = S_OK;
    std::string m_renderer;
    uint32_t m_maxSamples = 4;
    uint32_t m_storageBufferAlignment = 16;
    uint64_t m_maxStorageBufferSize = 128u << 20;
    // Vertex stages read their readonly storage blocks of plain elements as
    // buffer textures (a software rasterizer's vertex stage: see LinkProgram).
    bool m_vertexStorageAsTexels = false;
    bool m_toldVertexTexels = false; // logged once, at the first such shader
    bool m_toldHiddenFaces = false; // a draw left out a closed surface's hidden faces, logged
    // A software rasterizer's first draw keeps the freed heap from then on
    // (KeepFreedHeap): what the loads before it free goes back as it would.
    bool m_keepFreedHeapAtDraw = false;
    // State objects by description.
    std::unordered_map<std::string, DeviceChild*> m_stateCache;
    size_t m_liveObjects = 0;
    // Every live child, so that the destructor can orphan those that outlive
    // the device.
    DeviceChild* m_children = nullptr;

    explicit Device(GlContext* context);
    bool Initialise();
    void ForgetState(DeviceChild* state);
    // The shaders made, by the bytes of their blobs (CreateShader).
    std::unordered_map<std::string, Shader*> m_shaders;
    bool m_shareShaders = true;
    uint32_t m_sharedShaders = 0;
    void ForgetShader(const Shader& shader);
    bool MakeCurrent();
    // Switches the shader to the program whose image format qualifiers are
    // the given ones (one per image binding; null or empty keeps the
    // declared one), linking it on first use.
    bool SelectShaderVariant(Shader& shader, const std::string& key);
    void KeepFreedHeap();
    // Hands the shader blob's program to the context that links programs
    // on a thread of its own (made on first use; none when the platform
    // gives no shared context or TESSARINE_WORKER_CONTEXT is 0: then
    // nothing is done), so that a shader made from the same blob later
    // takes it linked instead of linking it on this thread. Nothing is
    // reported here: a blob that does not parse or link is reported when a
    // shader is made from it.
    void PrelinkShader(const void* blob, size_t size);
    // Whether PrelinkShader hands programs over (makes the worker when it
    // was not asked for yet).
    bool CanPrelink();
    // Sleeps until every program handed over so far is linked, and the
    // code of every compute program made ahead (none: at once).
    void FinishPrelinks();
    // Programs made from a link of the worker (0 without one).
    uint32_t GetPrelinkedCount() const;
    // Compute programs whose code the worker made for the driver's shader
    // cache (0 without a worker, or with the driver's cache off).
    uint32_t GetPreparedCount() const;
    // The shaders asked for with the blob of a live one, which were given
    // that one (CreateShader).
    uint32_t GetSharedShaderCount() const { return m_sharedShaders; }
    // Pairs of programs whose code the worker made with a draw.
    uint32_t GetPreparedDrawCount() const;
    // The context dispatches the compute shader for the first time, with
    // what it binds described (gl/BoundState.h; empty when it cannot be).
    void FirstDispatch(const Shader& shader, const std::string& bound);
    // The compute programs whose code the worker makes ahead, in the order
    // a start first dispatched them (GetFirstDispatches of that start);
    // none when not given. Its kUnbound records are texts left to their
    // first bind (GetUnboundTexts), given before their shaders are made.
    void SetFirstDispatchOrder(const std::vector<DispatchRecord>& dispatches);
    // A context binds the shader for the first time: a program whose link
    // was left to its first bind is linked now.
    void ShaderBound(Shader& shader);
    // The texts this device linked and no context ever bound, as records of
    // the start (DispatchRecord::kUnbound, by their hashes in turn): a
    // later start given them (SetFirstDispatchOrder) links each when it is
    // first bound, not when its shader is made, and offers it to no worker.
    std::vector<DispatchRecord> GetUnboundTexts() const;
    // Shaders made with their link left to their first bind, and those of
    // them bound since (and so linked).
    uint32_t GetLeftToBindCount() const { return m_leftToBind; }
    uint32_t GetLinkedAtBindCount() const { return m_linkedAtBind; }
    // The context draws with the pair of shaders for the first time, with
    // the draw's state and what each shader binds described
    // (gl/BoundState.h); recorded among the first dispatches, by the hash
    // of the two programs' texts' hashes.
    void FirstDraw(const Shader& vertex, const Shader& pixel, const std::vector<uint32_t>& state,
                   const std::string& vertexBound, const std::string& pixelBound);
    // The compute programs that bind no texture, sampler or image, those
    // that do with what they bound, and the pairs of programs drawn with
    // (FirstDraw), in the order they were first used.
    const std::vector<DispatchRecord>& GetFirstDispatches() const { return m_firstDispatches; }
    // The driver the bindings' descriptions hold for.
    std::string GetDriverTag() const;

private:
    friend struct GlAccess;
    GlContext* m_gl = nullptr;

    ~Device() override;
    template <class T, class Desc>
    HRESULT CreateCachedState(const Desc& desc, const std::string& key, T** state);
    HRESULT CreateShader(ShaderStage stage, const void* blob, size_t size, Shader** shader);
    bool LinkProgram(Shader& shader, const std::string& source);
    // Links the shader's program from its own text, as its first variant.
    bool LinkShader(Shader& shader);
    // The text the program of a stage is linked from: the given one, with a
    // software vertex stage's storage blocks of plain elements read as
    // buffer textures (their formats by block name in texelBlocks).
    std::string ProgramText(ShaderStage stage, const std::vector<ShaderBinding>& bindings, const std::string& text,
                            std::map<std::string, uint32_t>& texelBlocks) const;
    std::unique_ptr<ProgramWorker> m_linker;
    int m_linkerState = 0; // 0 not asked yet, 1 made, -1 none
    std::vector<DispatchRecord> m_dispatchOrder, m_firstDispatches;
    // Texts left to their first bind (SetFirstDispatchOrder), and those
    // linked here with whether a context bound them, by their hashes.
    std::unordered_set<uint64_t> m_linkAtBind;
    std::map<uint64_t, bool> m_textsBound;
    uint32_t m_leftToBind = 0, m_linkedAtBind = 0;
    // The image formats a start made programs of other formats with, by
    // the hash of the text they were made from.
    std::unordered_map<uint64_t, std::vector<std::string>> m_variantKeys;
    // The text of a program of other image formats: `key` a format
    // qualifier (or none) and a ',' for each image binding in turn. False
    // when the key or the text does not allow it.
    static bool VariantText(const std::string& text, const std::vector<ShaderBinding>& bindings,
                            const std::string& key, std::string& variant);
    // Offers the worker the programs of other formats a start made from
    // the compute text.
    void OfferVariants(const std::vector<ShaderBinding>& bindings, const std::string& text);
    HRESULT CreateTexture(Texture* texture, const SubresourceData* initialData);
    friend class GpuObject;
    friend class DeviceChild;
};

} // namespace Tessarine::Platform::Gpu
