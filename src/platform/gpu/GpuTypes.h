/*
 * Gives callers, device and context a shared vocabulary: a caller fills in a description, passes
 * it on and tests the HRESULT that comes back. Descriptions start from the defaults written at
 * their members, so only what differs has to be set. The enumerations are unscoped and have a
 * fixed width, so flags combine directly into the plain integer flag fields. Apart from the two
 * result tests nothing here runs or validates, and pointers in the descriptions own nothing.
 */
#pragma once
// Plain types of the GPU layer: result codes, enumerations and the
// descriptions passed to the device and the context. The shapes and the
// numbers follow Direct3D 11 and DXGI, so that engine code reads like the calls
// it was written against and stored format numbers keep their meaning.

#include <cstdint>

namespace Tessarine::Platform::Gpu {

// ---------------------------------------------------------------- results
using HRESULT = int32_t;
// Codes from 0x80000000 up turn negative in the cast to int32_t, and that sign is what FAILED
// tests: E_FAIL becomes -2147467259.
constexpr HRESULT S_OK = 0;
// This is a success code too: SUCCEEDED(S_FALSE) is true, so a caller that must tell it from S_OK
// has to compare the value.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT DXGI_ERROR_NOT_FOUND = int32_t(0x887A0002u);
constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = int32_t(0x887A0005u);
constexpr HRESULT DXGI_ERROR_DEVICE_HUNG = int32_t(0x887A0006u);
constexpr HRESULT DXGI_ERROR_DEVICE_RESET = int32_t(0x887A0007u);
constexpr HRESULT DXGI_ERROR_WAS_STILL_DRAWING = int32_t(0x887A000Au);
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = int32_t(0x887A0004u);
// The top bit is clear, so the value is positive and counts as success. A caller that tests only
// FAILED does not notice it.
constexpr HRESULT DXGI_STATUS_OCCLUDED = int32_t(0x087A0001u);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// ---------------------------------------------------------------- formats
// DXGI numbering.
enum Format : uint32_t {
    FORMAT_UNKNOWN = 0,
    // Names without a number count on from the last explicit one, so FORMAT_R32G32B32A32_SINT is
    // 4. The first name of each family restates its number, which confines a slip to one family; a
    // name inserted in the middle would shift those after it and change what stored numbers mean.
    FORMAT_R32G32B32A32_TYPELESS = 1, FORMAT_R32G32B32A32_FLOAT, FORMAT_R32G32B32A32_UINT, FORMAT_R32G32B32A32_SINT,
    FORMAT_R32G32B32_TYPELESS = 5, FORMAT_R32G32B32_FLOAT, FORMAT_R32G32B32_UINT, FORMAT_R32G32B32_SINT,
    FORMAT_R16G16B16A16_TYPELESS = 9, FORMAT_R16G16B16A16_FLOAT, FORMAT_R16G16B16A16_UNORM, FORMAT_R16G16B16A16_UINT,
    FORMAT_R16G16B16A16_SNORM, FORMAT_R16G16B16A16_SINT,
    FORMAT_R32G32_TYPELESS = 15, FORMAT_R32G32_FLOAT, FORMAT_R32G32_UINT, FORMAT_R32G32_SINT,
    // One storage layout has four names: the typeless one for the resource, the D32 one for
    // depth-stencil views, and two for shader reads of the depth part or the stencil part alone.
    // The R24G8 family below is built the same way.
    FORMAT_R32G8X24_TYPELESS = 19, FORMAT_D32_FLOAT_S8X24_UINT, FORMAT_R32_FLOAT_X8X24_TYPELESS, FORMAT_X32_TYPELESS_G8X24_UINT,
    FORMAT_R10G10B10A2_TYPELESS = 23, FORMAT_R10G10B10A2_UNORM, FORMAT_R10G10B10A2_UINT,
    FORMAT_R11G11B10_FLOAT = 26,
    FORMAT_R8G8B8A8_TYPELESS = 27, FORMAT_R8G8B8A8_UNORM, FORMAT_R8G8B8A8_UNORM_SRGB, FORMAT_R8G8B8A8_UINT,
    FORMAT_R8G8B8A8_SNORM, FORMAT_R8G8B8A8_SINT,
    FORMAT_R16G16_TYPELESS = 33, FORMAT_R16G16_FLOAT, FORMAT_R16G16_UNORM, FORMAT_R16G16_UINT, FORMAT_R16G16_SNORM,
    FORMAT_R16G16_SINT,
    FORMAT_R32_TYPELESS = 39, FORMAT_D32_FLOAT, FORMAT_R32_FLOAT, FORMAT_R32_UINT, FORMAT_R32_SINT,
    FORMAT_R24G8_TYPELESS = 44, FORMAT_D24_UNORM_S8_UINT, FORMAT_R24_UNORM_X8_TYPELESS, FORMAT_X24_TYPELESS_G8_UINT,
    FORMAT_R8G8_TYPELESS = 48, FORMAT_R8G8_UNORM, FORMAT_R8G8_UINT, FORMAT_R8G8_SNORM, FORMAT_R8G8_SINT,
    FORMAT_R16_TYPELESS = 53, FORMAT_R16_FLOAT, FORMAT_D16_UNORM, FORMAT_R16_UNORM, FORMAT_R16_UINT, FORMAT_R16_SNORM,
    FORMAT_R16_SINT,
    FORMAT_R8_TYPELESS = 60, FORMAT_R8_UNORM, FORMAT_R8_UINT, FORMAT_R8_SNORM, FORMAT_R8_SINT,
    FORMAT_A8_UNORM = 65, FORMAT_R1_UNORM, FORMAT_R9G9B9E5_SHAREDEXP, FORMAT_R8G8_B8G8_UNORM, FORMAT_G8R8_G8B8_UNORM,
    // The block-compressed formats are 70 to 84 and 94 to 99. A single range test from BC1 to BC7
    // would also take in 85 to 93, which hold uncompressed formats such as FORMAT_B8G8R8A8_UNORM
    // (87).
    FORMAT_BC1_TYPELESS = 70, FORMAT_BC1_UNORM, FORMAT_BC1_UNORM_SRGB,
    FORMAT_BC2_TYPELESS = 73, FORMAT_BC2_UNORM, FORMAT_BC2_UNORM_SRGB,
    FORMAT_BC3_TYPELESS = 76, FORMAT_BC3_UNORM, FORMAT_BC3_UNORM_SRGB,
    FORMAT_BC4_TYPELESS = 79, FORMAT_BC4_UNORM, FORMAT_BC4_SNORM,
    FORMAT_BC5_TYPELESS = 82, FORMAT_BC5_UNORM, FORMAT_BC5_SNORM,
    FORMAT_B5G6R5_UNORM = 85, FORMAT_B5G5R5A1_UNORM,
    FORMAT_B8G8R8A8_UNORM = 87, FORMAT_B8G8R8X8_UNORM, FORMAT_R10G10B10_XR_BIAS_A2_UNORM,
    FORMAT_B8G8R8A8_TYPELESS = 90, FORMAT_B8G8R8A8_UNORM_SRGB, FORMAT_B8G8R8X8_TYPELESS, FORMAT_B8G8R8X8_UNORM_SRGB,
    FORMAT_BC6H_TYPELESS = 94, FORMAT_BC6H_UF16, FORMAT_BC6H_SF16,
    FORMAT_BC7_TYPELESS = 97, FORMAT_BC7_UNORM, FORMAT_BC7_UNORM_SRGB,
};

// ---------------------------------------------------------------- resources
enum Usage : uint32_t { USAGE_DEFAULT = 0, USAGE_IMMUTABLE = 1, USAGE_DYNAMIC = 2, USAGE_STAGING = 3 };

// Each flag is one bit, so a buffer used both as vertex buffer and unordered access view has 0x1 |
// 0x80 = 0x81.
enum BindFlag : uint32_t {
    BIND_VERTEX_BUFFER = 0x1, BIND_INDEX_BUFFER = 0x2, BIND_CONSTANT_BUFFER = 0x4, BIND_SHADER_RESOURCE = 0x8,
    BIND_STREAM_OUTPUT = 0x10, BIND_RENDER_TARGET = 0x20, BIND_DEPTH_STENCIL = 0x40, BIND_UNORDERED_ACCESS = 0x80,
};

enum CpuAccessFlag : uint32_t { CPU_ACCESS_WRITE = 0x10000, CPU_ACCESS_READ = 0x20000 };

// The bits are not contiguous: 0x8 has no name here, so code that walks the flags must not assume
// a dense sequence.
enum ResourceMiscFlag : uint32_t {
    RESOURCE_MISC_GENERATE_MIPS = 0x1, RESOURCE_MISC_SHARED = 0x2, RESOURCE_MISC_TEXTURECUBE = 0x4,
    RESOURCE_MISC_DRAWINDIRECT_ARGS = 0x10, RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS = 0x20,
    RESOURCE_MISC_BUFFER_STRUCTURED = 0x40,
};

enum ResourceDimension : uint32_t {
    RESOURCE_DIMENSION_UNKNOWN = 0, RESOURCE_DIMENSION_BUFFER = 1, RESOURCE_DIMENSION_TEXTURE1D = 2,
    RESOURCE_DIMENSION_TEXTURE2D = 3, RESOURCE_DIMENSION_TEXTURE3D = 4,
};

// A count of 1 means no multisampling, so a description left at its defaults is single-sampled.
struct SampleDesc {
    uint32_t Count = 1;
    uint32_t Quality = 0;
};

struct BufferDesc {
    uint32_t ByteWidth = 0;
    // The type is written with its namespace because the member has the same name and hides it
    // inside the struct. The other descriptions with such members do the same.
    Gpu::Usage Usage = USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
    // Bytes per element of a structured buffer: a ByteWidth of 1024 with a stride of 16 holds 64
    // elements.
    uint32_t StructureByteStride = 0;
};

struct Texture1DDesc {
    uint32_t Width = 0;
    uint32_t MipLevels = 1;
    uint32_t ArraySize = 1;
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::Usage Usage = USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
};

struct Texture2DDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t MipLevels = 1;
    // Counts 2D slices, and a cube takes six of them: two cubes need 12 here, while a cube-array
    // view counts the same data as 2.
    uint32_t ArraySize = 1;
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::SampleDesc SampleDesc;
    Gpu::Usage Usage = USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
};

struct Texture3DDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    uint32_t MipLevels = 1;
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::Usage Usage = USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
};

// The memory is borrowed, so it must stay valid while the call that takes this reads it. The pitch
// is the distance in bytes from one row to the next, and for block-compressed formats from one row
// of blocks to the next: a BC1 level 64 texels wide has 16 blocks of 8 bytes, or 128.
struct SubresourceData {
    const void* pSysMem = nullptr;
    uint32_t SysMemPitch = 0;
    uint32_t SysMemSlicePitch = 0;
};

// RowPitch can be larger than the bytes of one row, so a copy has to advance by it for each row
// and not by width times texel size.
struct MappedSubresource {
    void* pData = nullptr;
    uint32_t RowPitch = 0;
    uint32_t DepthPitch = 0;
};

// These are separate modes, not bits to combine: MAP_WRITE_NO_OVERWRITE is 5, yet it is not
// MAP_WRITE_DISCARD with MAP_READ.
enum Map : uint32_t { MAP_READ = 1, MAP_WRITE = 2, MAP_READ_WRITE = 3, MAP_WRITE_DISCARD = 4, MAP_WRITE_NO_OVERWRITE = 5 };
enum MapFlag : uint32_t { MAP_FLAG_DO_NOT_WAIT = 0x100000 };

// The far edges are exclusive: left 4 and right 8 cover four texels. The default box is empty, and
// a flat 2D region needs back = 1 to have any depth.
struct Box {
    uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 0;
};

// ---------------------------------------------------------------- views
enum SrvDimension : uint32_t {
    SRV_DIMENSION_UNKNOWN = 0, SRV_DIMENSION_BUFFER = 1, SRV_DIMENSION_TEXTURE1D = 2, SRV_DIMENSION_TEXTURE1DARRAY = 3,
    SRV_DIMENSION_TEXTURE2D = 4, SRV_DIMENSION_TEXTURE2DARRAY = 5, SRV_DIMENSION_TEXTURE2DMS = 6,
    SRV_DIMENSION_TEXTURE2DMSARRAY = 7, SRV_DIMENSION_TEXTURE3D = 8, SRV_DIMENSION_TEXTURECUBE = 9,
    SRV_DIMENSION_TEXTURECUBEARRAY = 10, SRV_DIMENSION_BUFFEREX = 11,
};

enum BufferExSrvFlag : uint32_t { BUFFEREX_SRV_FLAG_RAW = 0x1 };

// One union-free record for every view dimension: the members that a
// dimension does not use are ignored. Mip and slice counts of -1 (as
// unsigned) mean "all remaining".
struct ShaderResourceViewDesc {
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::SrvDimension ViewDimension = SRV_DIMENSION_UNKNOWN;
    uint32_t MostDetailedMip = 0;  // textures
    // Replace the "all remaining" value with a real count before doing arithmetic: 2 + 0xFFFFFFFF
    // wraps to 1, so an end computed as first plus count would fall before the start.
    uint32_t MipLevels = uint32_t(-1);
    uint32_t FirstArraySlice = 0;  // arrays; First2DArrayFace for cube arrays
    uint32_t ArraySize = uint32_t(-1); // arrays; NumCubes for cube arrays
    uint32_t FirstElement = 0;     // buffers
    // Unlike the mip and slice counts, this defaults to 0 elements and not to all, so a buffer
    // view has to set it. It counts elements, not bytes.
    uint32_t NumElements = 0;
    uint32_t BufferExFlags = 0;    // BUFFEREX_SRV_FLAG_RAW
};

enum RtvDimension : uint32_t {
    RTV_DIMENSION_UNKNOWN = 0, RTV_DIMENSION_BUFFER = 1, RTV_DIMENSION_TEXTURE1D = 2, RTV_DIMENSION_TEXTURE1DARRAY = 3,
    RTV_DIMENSION_TEXTURE2D = 4, RTV_DIMENSION_TEXTURE2DARRAY = 5, RTV_DIMENSION_TEXTURE2DMS = 6,
    RTV_DIMENSION_TEXTURE2DMSARRAY = 7, RTV_DIMENSION_TEXTURE3D = 8,
};

struct RenderTargetViewDesc {
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::RtvDimension ViewDimension = RTV_DIMENSION_UNKNOWN;
    uint32_t MipSlice = 0;
    uint32_t FirstArraySlice = 0; // FirstWSlice for 3D
    uint32_t ArraySize = uint32_t(-1); // WSize for 3D
};

// The numbers are not those of the other view kinds: with no buffer entry the list is one lower,
// so a 2D texture is 3 here but 4 for SRVs and RTVs. Do not cast one dimension type to another.
enum DsvDimension : uint32_t {
    DSV_DIMENSION_UNKNOWN = 0, DSV_DIMENSION_TEXTURE1D = 1, DSV_DIMENSION_TEXTURE1DARRAY = 2,
    DSV_DIMENSION_TEXTURE2D = 3, DSV_DIMENSION_TEXTURE2DARRAY = 4, DSV_DIMENSION_TEXTURE2DMS = 5,
    DSV_DIMENSION_TEXTURE2DMSARRAY = 6,
};

enum DsvFlag : uint32_t { DSV_READ_ONLY_DEPTH = 0x1, DSV_READ_ONLY_STENCIL = 0x2 };

struct DepthStencilViewDesc {
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::DsvDimension ViewDimension = DSV_DIMENSION_UNKNOWN;
    uint32_t Flags = 0;
    uint32_t MipSlice = 0;
    uint32_t FirstArraySlice = 0;
    uint32_t ArraySize = uint32_t(-1);
};

// The jump from 5 to 8 leaves out the multisampled kinds and keeps TEXTURE3D at the number it has
// for SRVs and RTVs.
enum UavDimension : uint32_t {
    UAV_DIMENSION_UNKNOWN = 0, UAV_DIMENSION_BUFFER = 1, UAV_DIMENSION_TEXTURE1D = 2, UAV_DIMENSION_TEXTURE1DARRAY = 3,
    UAV_DIMENSION_TEXTURE2D = 4, UAV_DIMENSION_TEXTURE2DARRAY = 5, UAV_DIMENSION_TEXTURE3D = 8,
};

enum BufferUavFlag : uint32_t { BUFFER_UAV_FLAG_RAW = 0x1, BUFFER_UAV_FLAG_APPEND = 0x2, BUFFER_UAV_FLAG_COUNTER = 0x4 };

struct UnorderedAccessViewDesc {
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::UavDimension ViewDimension = UAV_DIMENSION_UNKNOWN;
    uint32_t MipSlice = 0;
    uint32_t FirstArraySlice = 0;  // FirstWSlice for 3D
    uint32_t ArraySize = uint32_t(-1); // WSize for 3D
    uint32_t FirstElement = 0;     // buffers
    uint32_t NumElements = 0;
    uint32_t Flags = 0;            // BufferUavFlag
};

// ---------------------------------------------------------------- states
enum Blend : uint32_t {
    // Zero is no valid factor, and 12 and 13 are unused. A lookup table indexed directly by this
    // enum needs 20 entries, with the gaps handled.
    BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRC_COLOR = 3, BLEND_INV_SRC_COLOR = 4, BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6, BLEND_DEST_ALPHA = 7, BLEND_INV_DEST_ALPHA = 8, BLEND_DEST_COLOR = 9,
    BLEND_INV_DEST_COLOR = 10, BLEND_SRC_ALPHA_SAT = 11, BLEND_BLEND_FACTOR = 14, BLEND_INV_BLEND_FACTOR = 15,
    BLEND_SRC1_COLOR = 16, BLEND_INV_SRC1_COLOR = 17, BLEND_SRC1_ALPHA = 18, BLEND_INV_SRC1_ALPHA = 19,
};
enum BlendOp : uint32_t { BLEND_OP_ADD = 1, BLEND_OP_SUBTRACT = 2, BLEND_OP_REV_SUBTRACT = 3, BLEND_OP_MIN = 4, BLEND_OP_MAX = 5 };
// One bit per channel: writing colour but keeping the target's alpha is 1 + 2 + 4 = 7. The type is
// a byte to match RenderTargetWriteMask.
enum ColorWriteEnable : uint8_t { COLOR_WRITE_ENABLE_RED = 1, COLOR_WRITE_ENABLE_GREEN = 2, COLOR_WRITE_ENABLE_BLUE = 4,
                                  COLOR_WRITE_ENABLE_ALPHA = 8, COLOR_WRITE_ENABLE_ALL = 15 };

// The defaults compute source * 1 + destination * 0, which is the source itself, so setting
// BlendEnable alone does not change the picture.
struct RenderTargetBlendDesc {
    bool BlendEnable = false;
    Gpu::Blend SrcBlend = BLEND_ONE;
    Gpu::Blend DestBlend = BLEND_ZERO;
    Gpu::BlendOp BlendOp = BLEND_OP_ADD;
    Gpu::Blend SrcBlendAlpha = BLEND_ONE;
    Gpu::Blend DestBlendAlpha = BLEND_ZERO;
    Gpu::BlendOp BlendOpAlpha = BLEND_OP_ADD;
    uint8_t RenderTargetWriteMask = COLOR_WRITE_ENABLE_ALL;
};

struct BlendDesc {
    bool AlphaToCoverageEnable = false;
    // While this is false, Direct3D applies RenderTarget[0] to every target and ignores the other
    // seven entries.
    bool IndependentBlendEnable = false;
    RenderTargetBlendDesc RenderTarget[8];
};

// The order is the same as OpenGL's, but it starts at 1: COMPARISON_LESS is 2, and GL_NEVER + 2 -
// 1 gives GL_LESS.
enum ComparisonFunc : uint32_t {
    COMPARISON_NEVER = 1, COMPARISON_LESS = 2, COMPARISON_EQUAL = 3, COMPARISON_LESS_EQUAL = 4,
    COMPARISON_GREATER = 5, COMPARISON_NOT_EQUAL = 6, COMPARISON_GREATER_EQUAL = 7, COMPARISON_ALWAYS = 8,
};
enum DepthWriteMask : uint32_t { DEPTH_WRITE_MASK_ZERO = 0, DEPTH_WRITE_MASK_ALL = 1 };
// The SAT operations stop at the ends of the range, while the plain ones wrap: 255 plus one stays
// 255 with INCR_SAT and becomes 0 with INCR. OpenGL's plain GL_INCR is the one that clamps, so
// matching by name would swap them.
enum StencilOp : uint32_t {
    STENCIL_OP_KEEP = 1, STENCIL_OP_ZERO = 2, STENCIL_OP_REPLACE = 3, STENCIL_OP_INCR_SAT = 4, STENCIL_OP_DECR_SAT = 5,
    STENCIL_OP_INVERT = 6, STENCIL_OP_INCR = 7, STENCIL_OP_DECR = 8,
};

// These defaults pass every pixel and keep the stored value, so turning on StencilEnable has no
// effect until a function or an operation is set.
struct DepthStencilOpDesc {
    Gpu::StencilOp StencilFailOp = STENCIL_OP_KEEP;
    Gpu::StencilOp StencilDepthFailOp = STENCIL_OP_KEEP;
    Gpu::StencilOp StencilPassOp = STENCIL_OP_KEEP;
    Gpu::ComparisonFunc StencilFunc = COMPARISON_ALWAYS;
};

// By default nearer pixels pass and write their depth, and stencil is off. Which of the two faces
// applies to a triangle depends on RasterizerDesc::FrontCounterClockwise.
struct DepthStencilDesc {
    bool DepthEnable = true;
    Gpu::DepthWriteMask DepthWriteMask = DEPTH_WRITE_MASK_ALL;
    Gpu::ComparisonFunc DepthFunc = COMPARISON_LESS;
    bool StencilEnable = false;
    uint8_t StencilReadMask = 0xFF;
    uint8_t StencilWriteMask = 0xFF;
    DepthStencilOpDesc FrontFace;
    DepthStencilOpDesc BackFace;
};

enum FillMode : uint32_t { FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum CullMode : uint32_t { CULL_NONE = 1, CULL_FRONT = 2, CULL_BACK = 3 };

struct RasterizerDesc {
    Gpu::FillMode FillMode = FILL_SOLID;
    Gpu::CullMode CullMode = CULL_BACK;
    // False makes clockwise triangles the front faces, the reverse of OpenGL's initial state, so
    // the winding has to be set explicitly there.
    bool FrontCounterClockwise = false;
    int32_t DepthBias = 0;
    float DepthBiasClamp = 0.0f;
    float SlopeScaledDepthBias = 0.0f;
    bool DepthClipEnable = true;
    bool ScissorEnable = false;
    bool MultisampleEnable = false;
    bool AntialiasedLineEnable = false;
};

// The value is built from bits: 0x1 linear between mips, 0x4 linear magnification, 0x10 linear
// minification, 0x40 anisotropic, 0x80 comparison. FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT is
// 0x80 + 0x10 + 0x4 = 0x94.
enum Filter : uint32_t {
    FILTER_MIN_MAG_MIP_POINT = 0, FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x1, FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x4,
    FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x5, FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11, FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    FILTER_MIN_MAG_MIP_LINEAR = 0x15, FILTER_ANISOTROPIC = 0x55,
    FILTER_COMPARISON_MIN_MAG_MIP_POINT = 0x80, FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT = 0x94,
    FILTER_COMPARISON_MIN_MAG_MIP_LINEAR = 0x95, FILTER_COMPARISON_ANISOTROPIC = 0xD5,
};
enum TextureAddressMode : uint32_t {
    TEXTURE_ADDRESS_WRAP = 1, TEXTURE_ADDRESS_MIRROR = 2, TEXTURE_ADDRESS_CLAMP = 3, TEXTURE_ADDRESS_BORDER = 4,
    TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

struct SamplerDesc {
    Gpu::Filter Filter = FILTER_MIN_MAG_MIP_LINEAR;
    Gpu::TextureAddressMode AddressU = TEXTURE_ADDRESS_CLAMP;
    Gpu::TextureAddressMode AddressV = TEXTURE_ADDRESS_CLAMP;
    Gpu::TextureAddressMode AddressW = TEXTURE_ADDRESS_CLAMP;
    float MipLODBias = 0.0f;
    uint32_t MaxAnisotropy = 1;
    Gpu::ComparisonFunc ComparisonFunc = COMPARISON_NEVER;
    float BorderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The two limits are the lowest and highest finite floats, so by default the level of detail
    // is not clamped.
    float MinLOD = -3.402823466e+38f;
    float MaxLOD = 3.402823466e+38f;
};

// ---------------------------------------------------------------- pipeline
enum PrimitiveTopology : uint32_t {
    PRIMITIVE_TOPOLOGY_UNDEFINED = 0, PRIMITIVE_TOPOLOGY_POINTLIST = 1, PRIMITIVE_TOPOLOGY_LINELIST = 2,
    PRIMITIVE_TOPOLOGY_LINESTRIP = 3, PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4, PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
    PRIMITIVE_TOPOLOGY_LINELIST_ADJ = 10, PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ = 11,
    PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ = 12, PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ = 13,
    // Patches of 1 to 32 control points for the hull and domain stages: 32 + n.
    PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST = 33, PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST = 35,
    PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST = 64,
};

enum InputClassification : uint32_t { INPUT_PER_VERTEX_DATA = 0, INPUT_PER_INSTANCE_DATA = 1 };
// A marker, not an offset: the element follows the previous one in its slot. After a
// FORMAT_R32G32B32_FLOAT at offset 0, the next element lands at 12.
constexpr uint32_t APPEND_ALIGNED_ELEMENT = 0xFFFFFFFFu;

struct InputElementDesc {
    // Borrowed text: the string has to outlive the use of this description.
    const char* SemanticName = nullptr;
    uint32_t SemanticIndex = 0;
    Gpu::Format Format = FORMAT_UNKNOWN;
    uint32_t InputSlot = 0;
    uint32_t AlignedByteOffset = APPEND_ALIGNED_ELEMENT;
    Gpu::InputClassification InputSlotClass = INPUT_PER_VERTEX_DATA;
    uint32_t InstanceDataStepRate = 0;
};

// The default has zero width and height, so a viewport must be sized before anything can show. The
// origin is the top left corner, whereas OpenGL counts from the bottom.
struct Viewport {
    float TopLeftX = 0.0f, TopLeftY = 0.0f, Width = 0.0f, Height = 0.0f, MinDepth = 0.0f, MaxDepth = 1.0f;
};

// Right and bottom are exclusive, so the width is right - left; the coordinates are signed because
// a display can lie left of or above the primary one.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum ClearFlag : uint32_t { CLEAR_DEPTH = 0x1, CLEAR_STENCIL = 0x2 };

// Shader stages, in the order the context keeps its per-stage tables.
enum ShaderStage : uint32_t {
    // STAGE_COUNT is the size of a table indexed by stage and not a stage itself; it has to grow
    // with the list.
    STAGE_VERTEX = 0, STAGE_HULL = 1, STAGE_DOMAIN = 2, STAGE_GEOMETRY = 3, STAGE_PIXEL = 4, STAGE_COMPUTE = 5,
    STAGE_COUNT = 6,
};

// Slot counts of one stage.
constexpr uint32_t kShaderResourceSlots = 128;
constexpr uint32_t kSamplerSlots = 16;
constexpr uint32_t kConstantBufferSlots = 14;
constexpr uint32_t kUnorderedAccessSlots = 8;
// BlendDesc::RenderTarget is declared with a literal 8, so the two have to change together.
constexpr uint32_t kRenderTargetSlots = 8;
constexpr uint32_t kVertexBufferSlots = 16;
constexpr uint32_t kViewportSlots = 16;

// ---------------------------------------------------------------- queries
enum QueryType : uint32_t {
    QUERY_EVENT = 0, QUERY_OCCLUSION = 1, QUERY_TIMESTAMP = 2, QUERY_TIMESTAMP_DISJOINT = 3,
};
enum AsyncGetDataFlag : uint32_t { ASYNC_GETDATA_DONOTFLUSH = 0x1 };

struct QueryDesc {
    Gpu::QueryType Query = QUERY_EVENT;
    uint32_t MiscFlags = 0;
};

// Frequency is in ticks per second: 2000000 ticks at 1000000000 are 2 ms. When Disjoint is not
// zero, the timestamps of that span cannot be compared.
struct QueryDataTimestampDisjoint {
    uint64_t Frequency = 0;
    int32_t Disjoint = 0;
};

// ---------------------------------------------------------------- swap chains
enum UsageFlag : uint32_t { USAGE_SHADER_INPUT = 0x10, USAGE_RENDER_TARGET_OUTPUT = 0x20 };

struct ModeDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    // The rate is a fraction, so 60000 / 1001 can express 59.94 Hz exactly. Both parts default to
    // 0, so check the denominator before dividing.
    uint32_t RefreshRateNumerator = 0;
    uint32_t RefreshRateDenominator = 0;
    Gpu::Format Format = FORMAT_R8G8B8A8_UNORM;
};

struct SwapChainDesc {
    // Despite its name this member is a ModeDesc, not the BufferDesc struct that describes buffer
    // resources.
    Gpu::ModeDesc BufferDesc;
    Gpu::SampleDesc SampleDesc;
    // Takes UsageFlag values, not BindFlag ones: 0x20 is the render target in both, but 0x10 is
    // shader input here and stream output there.
    uint32_t BufferUsage = USAGE_RENDER_TARGET_OUTPUT;
    uint32_t BufferCount = 2;
    void* OutputWindow = nullptr; // an SDL_Window* made with SDL_WINDOW_OPENGL
    bool Windowed = true;
    uint32_t SwapEffect = 0;
    uint32_t Flags = 0;
};

// Adapter::GetDesc1 fills in only Description, cut to 255 characters, so the ids and the memory
// size it returns are 0.
struct AdapterDesc {
    char Description[256] = {};
    uint32_t VendorId = 0;
    uint32_t DeviceId = 0;
    uint64_t DedicatedVideoMemory = 0;
};

// Adapter::EnumOutputs fills in the name and the coordinates and leaves AttachedToDesktop true,
// also for the headless output.
struct OutputDesc {
    char DeviceName[64] = {};
    Gpu::Rect DesktopCoordinates;
    bool AttachedToDesktop = true;
};

} // namespace Tessarine::Platform::Gpu
