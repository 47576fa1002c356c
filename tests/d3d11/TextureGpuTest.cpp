// Two-dimensional textures on a headless device: creation and its refusals,
// views, CPU access, clears, mip chains and texture-to-texture loads.

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "support/LogCapture.h"

#include "TextureTestSupport.h"

using namespace TessTest;
using Tessarine::D3D11::Texture;

namespace {

using TextureGpuTest = TextureGpuFixture;

// Builds the packed bytes of a picture in one colour. The word is copied as it lies in memory, so
// on a little-endian machine 0xFF0000FF becomes FF 00 00 FF, which R8G8B8A8 reads as opaque red.
// R32_UINT texels compare against the same word without any channel order.
std::vector<uint8_t> Solid(uint32_t texels, uint32_t rgba)
{
    std::vector<uint8_t> bytes(size_t(texels) * 4);
    for (uint32_t i = 0; i < texels; ++i) std::memcpy(&bytes[size_t(i) * 4], &rgba, 4);
    return bytes;
}

} // namespace

TEST_F(TextureGpuTest, CreateUploadsAndASecondCreateIsRefused)
{
    std::vector<uint8_t> texels(8 * 4 * 4);
    // The 128 values i * 7 modulo 256 are all different, because 7 is odd. A row or texel that
    // lands in the wrong place therefore changes the comparison.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 7);
    Ref<Texture> texture(new Texture());
    // The pitch of 32 is 8 texels of 4 bytes. FORMAT_UNKNOWN for the view leaves the texture's own
    // format in force, which GetViewFormat confirms below.
    ASSERT_TRUE(texture->Create(8, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 32, Gpu::FORMAT_UNKNOWN,
                                false, Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(texture->GetDimensionKind(), 1);
    EXPECT_EQ(texture->GetName(), "");
    const Gpu::Texture2DDesc& desc = texture->GetDesc();
    EXPECT_EQ(desc.Usage, Gpu::USAGE_DEFAULT);
    EXPECT_EQ(desc.BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE));
    EXPECT_EQ(texture->GetViewFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(Read(texture->GetTexture()), texels);

    // Both pointers are kept only for comparison: a refused call must leave the same texture and
    // the same view in place, not equal ones made anew.
    Gpu::Texture2D* first = texture->GetTexture();
    Gpu::ShaderResourceView* firstView = texture->GetShaderResourceView();
    LogCapture log(true);
    // The ways of filling a texture run against one object that is already filled. Sizes, formats
    // and sources differ, yet each must fail on the same condition. The log is cleared after each
    // round, so a record left by an earlier form cannot satisfy a later one.
    for (int form = 0; form < 5; ++form) {
        SCOPED_TRACE(form);
        bool created = true;
        Gpu::Texture2DDesc again = desc;
        switch (form) {
        case 0: created = texture->Create(4, 4, 1, Gpu::FORMAT_R8_UNORM, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                                          Gpu::FORMAT_UNKNOWN); break;
        case 1: created = texture->CreateFromDesc(again, nullptr, 0, Gpu::FORMAT_UNKNOWN); break;
        case 2: created = texture->CreateStaging(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM); break;
        case 3: created = texture->CreateFromFileInMemory(texels.data(), uint32_t(texels.size())); break;
        case 4: created = texture->LoadFromFile("anything.png"); break;
        }
        EXPECT_FALSE(created);
        EXPECT_TRUE(HasRecord(log, "Texture", 2, "m_texture == 0", "texture already created"));
        log.Clear();
    }
    // This form stands outside the loop but follows the same rule. The loop's last step emptied
    // the log, so the record found next comes from this call.
    EXPECT_FALSE(texture->CreateWithMipRenderTargets(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "m_texture == 0", "texture already created"));
    EXPECT_EQ(texture->GetTexture(), first);
    EXPECT_EQ(texture->GetShaderResourceView(), firstView);
    EXPECT_EQ(Read(texture->GetTexture()), texels);
}

// Direct3D 11 does not allow unordered access on a dynamic texture. When both are asked for,
// unordered access wins: the usage falls back to default and the CPU write flag goes.
TEST_F(TextureGpuTest, DynamicWithUnorderedAccessBecomesDefaultWithAUavInTheViewFormat)
{
    Ref<Texture> texture(new Texture());
    // The storage is typeless and only the view format is typed. The UAV takes that view format
    // when its own is left unknown. With no view format either, the same storage would get
    // R32_UINT, as the table in TextureUnorderedAccessGpuTest.cpp expects.
    ASSERT_TRUE(texture->Create(16, 16, 1, Gpu::FORMAT_R8G8B8A8_TYPELESS, true, nullptr, 0,
                                Gpu::FORMAT_R8G8B8A8_UNORM, true, Gpu::FORMAT_UNKNOWN));
    const Gpu::Texture2DDesc& desc = texture->GetDesc();
    EXPECT_EQ(desc.Usage, Gpu::USAGE_DEFAULT);
    EXPECT_EQ(desc.CPUAccessFlags, 0u);
    EXPECT_EQ(desc.BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS));
    ASSERT_NE(texture->GetUnorderedAccessView(), nullptr);
    EXPECT_EQ(texture->GetUAVFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(texture->GetViewFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);

    // The clears reach every texel; without a UAV they are refused.
    EXPECT_TRUE(texture->ClearUnorderedAccessViewFloat(1.0f, 0.0f, 0.0f, 1.0f));
    // 16 x 16 gives the 256 texels. Red 1.0 fills the lowest byte and alpha 1.0 the highest, hence
    // 0xFF0000FF.
    EXPECT_EQ(Read(texture->GetTexture()), Solid(256, 0xFF0000FFu));
    LogCapture log(true);
    // Create has already made the view, so asking again counts as an error and does not replace
    // it.
    EXPECT_FALSE(texture->CreateUnorderedAccessView(Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "m_unorderedAccessView == 0", "uav already created"));

    Ref<Texture> counts(new Texture());
    ASSERT_TRUE(counts->Create(4, 4, 1, Gpu::FORMAT_R32_UINT, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, true,
                               Gpu::FORMAT_UNKNOWN));
    // The integer clear stores the bits without conversion. R32_UINT keeps them as given, so the
    // word can be compared exactly.
    EXPECT_TRUE(counts->ClearUnorderedAccessView(0xDEADBEEFu));
    EXPECT_EQ(Read(counts->GetTexture()), Solid(16, 0xDEADBEEFu));

    Ref<Texture> plain(new Texture());
    // The counterpart to the first texture: dynamic without unordered access keeps its usage and
    // the CPU write flag.
    ASSERT_TRUE(plain->Create(4, 4, 1, Gpu::FORMAT_R32_UINT, true, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                              Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(plain->GetDesc().Usage, Gpu::USAGE_DYNAMIC);
    EXPECT_EQ(plain->GetDesc().CPUAccessFlags, uint32_t(Gpu::CPU_ACCESS_WRITE));
    EXPECT_EQ(plain->GetUnorderedAccessView(), nullptr);
    EXPECT_FALSE(plain->ClearUnorderedAccessView(1));
    EXPECT_FALSE(plain->ClearUnorderedAccessViewFloat(1, 1, 1, 1));
    // Asking for a UAV on a texture not bound for one makes nothing.
    EXPECT_TRUE(plain->CreateUnorderedAccessView(Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(plain->GetUnorderedAccessView(), nullptr);
}

// A BC1 block covers 4x4 texels in 8 bytes, the size of one R32G32_UINT texel. One write through
// the view thus sets a whole block, and the 16x16 picture is a grid of 4x4 blocks to a shader.
TEST_F(TextureGpuTest, BlockCompressedUavIsWrittenAsTwoWords)
{
    Ref<Texture> texture(new Texture());
    ASSERT_TRUE(texture->Create(16, 16, 1, Gpu::FORMAT_BC1_UNORM, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, true,
                                Gpu::FORMAT_UNKNOWN));
    ASSERT_NE(texture->GetUnorderedAccessView(), nullptr);
    EXPECT_EQ(texture->GetUAVFormat(), Gpu::FORMAT_R32G32_UINT);
}

// A texture has one of two whole views: the ordinary one for a single sample or the multisample
// one for several. Code that binds a texture has to ask for the one that matches its sample count,
// since the other getter answers null.
TEST_F(TextureGpuTest, SampleCountDecidesWhichWholeViewExists)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 32;
    desc.Height = 32;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET;
    desc.SampleDesc.Count = 4;
    Ref<Texture> multi(new Texture());
    ASSERT_TRUE(multi->CreateFromDesc(desc, nullptr, 0, Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(multi->GetShaderResourceView(), nullptr);
    EXPECT_NE(multi->GetMultisampleView(), nullptr);
    EXPECT_EQ(multi->GetDesc().SampleDesc.Count, 4u);

    // Only the sample count changes between the two descriptions, so nothing else can explain the
    // different views.
    desc.SampleDesc.Count = 1;
    Ref<Texture> single(new Texture());
    ASSERT_TRUE(single->CreateFromDesc(desc, nullptr, 0, Gpu::FORMAT_UNKNOWN));
    EXPECT_NE(single->GetShaderResourceView(), nullptr);
    EXPECT_EQ(single->GetMultisampleView(), nullptr);

    // Without SHADER_RESOURCE no view is made and that is no failure.
    desc.BindFlags = Gpu::BIND_RENDER_TARGET;
    Ref<Texture> targetOnly(new Texture());
    ASSERT_TRUE(targetOnly->CreateFromDesc(desc, nullptr, 0, Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(targetOnly->GetShaderResourceView(), nullptr);
    // An explicit request behaves like the one made during creation: it succeeds and leaves the
    // view null. A true result therefore does not promise that a view exists; callers must check
    // the getter.
    EXPECT_TRUE(targetOnly->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));
}

// Views of single levels are kept in a list with one slot per mip level, filled only when the
// texture has more than one level. The test covers the filled list, a slot used twice, an index
// past the end, and the empty list of a texture with one level.
TEST_F(TextureGpuTest, LevelViewsExistOnlyForMipChains)
{
    // A chain of five levels with data for the top one only: one view per
    // level, and the data lands in level 0.
    const std::vector<uint8_t> top = Solid(16 * 16, 0x80402010u);
    Ref<Texture> chain(new Texture());
    // Five levels are the full chain of a 16x16 picture: 16, 8, 4, 2, 1. The pitch of 64 is 16
    // texels of 4 bytes and describes level 0 alone.
    ASSERT_TRUE(chain->Create(16, 16, 5, Gpu::FORMAT_R8G8B8A8_UNORM, false, top.data(), 64, Gpu::FORMAT_UNKNOWN,
                              false, Gpu::FORMAT_UNKNOWN));
    ASSERT_EQ(chain->GetLevelShaderViewCount(), 5u);
    for (uint32_t level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        Gpu::ShaderResourceView* view = chain->GetLevelShaderView(level);
        ASSERT_NE(view, nullptr);
        Gpu::ShaderResourceViewDesc viewDesc;
        view->GetDesc(&viewDesc);
        EXPECT_EQ(viewDesc.ViewDimension, Gpu::SRV_DIMENSION_TEXTURE2D);
        // Each view starts at its own level and spans exactly one, so a shader reading through it
        // sees that level as level 0 and cannot reach its neighbours.
        EXPECT_EQ(viewDesc.MostDetailedMip, level);
        EXPECT_EQ(viewDesc.MipLevels, 1u);
    }
    // Valid indices run from 0 to 4. The getter answers null for the first one past the end, so
    // callers may probe without checking the count.
    EXPECT_EQ(chain->GetLevelShaderView(5), nullptr);
    EXPECT_EQ(Read(chain->GetTexture(), 0), top);

    LogCapture log(true);
    EXPECT_FALSE(chain->CreateLevelShaderView(2, Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "m_levelShaderViews[level] == 0", "texture view already created"));
    // Level 5 does not exist in the texture at all. It is reported by a message of its own at
    // level 1, unlike the occupied slot above, which fails a condition at level 2.
    EXPECT_FALSE(chain->CreateLevelShaderView(5, Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "Texture", 1, "", "Invalid mip level for shader view."));
    EXPECT_FALSE(chain->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "m_textureView == 0", "texture view already created"));

    Ref<Texture> single(new Texture());
    ASSERT_TRUE(single->Create(16, 16, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                               Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(single->GetLevelShaderViewCount(), 0u);
    log.Clear();
    // Level 0 does exist in this texture, but its list of level views is empty, so the index fails
    // against the list's size. The refused call must not grow the list either, as the count
    // afterwards shows.
    EXPECT_FALSE(single->CreateLevelShaderView(0, Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "level < m_levelShaderViews.size()", ""));
    EXPECT_EQ(single->GetLevelShaderViewCount(), 0u);

    // Nothing to view before creation.
    Ref<Texture> empty(new Texture());
    EXPECT_FALSE(empty->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));
    EXPECT_FALSE(empty->CreateLevelShaderView(0, Gpu::FORMAT_UNKNOWN));
    EXPECT_FALSE(empty->CreateUnorderedAccessView(Gpu::FORMAT_UNKNOWN));
}

// Each level of the chain gets a render target of its own, whose width and height are those of the
// level and not of the whole texture.
TEST_F(TextureGpuTest, MipRenderTargetsHaveTheSizesOfTheirLevels)
{
    Ref<Texture> texture(new Texture());
    ASSERT_TRUE(texture->CreateWithMipRenderTargets(300, 20, 5, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    // GENERATE_MIPS needs both the shader resource and the render target binding in Direct3D 11,
    // so the two expectations belong together.
    EXPECT_EQ(texture->GetDesc().MiscFlags, uint32_t(Gpu::RESOURCE_MISC_GENERATE_MIPS));
    EXPECT_EQ(texture->GetDesc().BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET));
    // Each side is halved and rounded down: 75 x 5 becomes 37 x 2, then 18 x 1. A target that
    // rounded up would be larger than its level.
    const uint32_t sizes[5][2] = {{300, 20}, {150, 10}, {75, 5}, {37, 2}, {18, 1}};
    ASSERT_EQ(texture->GetLevelRenderTargetCount(), 5u);
    for (uint32_t level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        Tessarine::D3D11::RenderTarget* target = texture->GetLevelRenderTarget(level);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetWidth(), sizes[level][0]);
        EXPECT_EQ(target->GetHeight(), sizes[level][1]);
        EXPECT_EQ(target->GetViewDesc().MipSlice, level);
    }
    // Each target draws into its own level only.
    texture->GetLevelRenderTarget(3)->Clear(0.0f, 1.0f, 0.0f, 1.0f);
    // Level 3 is 37 x 2 texels, and green with full alpha reads back as 0xFF00FF00. Level 2 is
    // checked next because a target tied to the wrong slice would most easily hit a neighbour.
    EXPECT_EQ(Read(texture->GetTexture(), 3), Solid(37 * 2, 0xFF00FF00u));
    EXPECT_NE(Read(texture->GetTexture(), 2), Solid(75 * 5, 0xFF00FF00u));

    // A single level gets one target and no GENERATE_MIPS flag.
    Ref<Texture> single(new Texture());
    // With one level there is nothing to generate, yet the target list still has its entry for
    // level 0. Other tests rely on this to get a texture they can clear.
    ASSERT_TRUE(single->CreateWithMipRenderTargets(8, 8, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    EXPECT_EQ(single->GetDesc().MiscFlags, 0u);
    EXPECT_EQ(single->GetLevelRenderTargetCount(), 1u);
}

// Lock hands out mapped memory for writing. It works on dynamic textures, fails on default ones
// and refuses an object without a texture; each failure has its own record.
TEST_F(TextureGpuTest, LockWritesDynamicTexturesAndRefusesDefaultOnes)
{
    Ref<Texture> dynamic(new Texture());
    ASSERT_TRUE(dynamic->Create(4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, true, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                                Gpu::FORMAT_UNKNOWN));
    void* data = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(dynamic->Lock(0, &data, &pitch));
    ASSERT_NE(data, nullptr);
    // Four texels of 4 bytes need 16 bytes, but the device may pad rows. The pitch may be larger,
    // so the second row is found at y * pitch and not at byte 16.
    ASSERT_GE(pitch, 16u);
    for (uint32_t y = 0; y < 2; ++y) {
        const std::vector<uint8_t> row = Solid(4, y ? 0xFF00FFFFu : 0xFFFF0000u);
        std::memcpy(static_cast<uint8_t*>(data) + y * pitch, row.data(), row.size());
    }
    // The texture must be unlocked before it is read back, as the device cannot copy from a
    // resource that is still mapped.
    EXPECT_TRUE(dynamic->Unlock(0));
    // Read returns packed rows, so the expected bytes are the two 16-byte rows joined without the
    // padding of the mapping.
    std::vector<uint8_t> expected = Solid(4, 0xFFFF0000u);
    const std::vector<uint8_t> second = Solid(4, 0xFF00FFFFu);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Read(dynamic->GetTexture()), expected);

    LogCapture log(true);
    Ref<Texture> fixed(new Texture());
    ASSERT_TRUE(fixed->Create(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                              Gpu::FORMAT_UNKNOWN));
    // A default texture was made without CPU access, so the device refuses the mapping. Lock
    // passes that on as false plus a record.
    EXPECT_FALSE(fixed->Lock(0, &data, &pitch));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", "Texture.Lock: lock failed"));

    Ref<Texture> empty(new Texture());
    EXPECT_FALSE(empty->Lock(0, &data, &pitch));
    EXPECT_FALSE(empty->LockRead(0, &data, &pitch, true));
    // Lock and LockRead report a missing texture with the same text. Counting the records proves
    // that both calls reported, where HasRecord would be content with one.
    EXPECT_EQ(std::count_if(log.Records().begin(), log.Records().end(),
                            [](const LogRecord& r) { return r.message == "Texture.Lock: invalid texture"; }),
              2);
    EXPECT_FALSE(empty->Unlock(0));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", "Texture.Unlock: invalid texture"));
}

// Reading back is a three-step path: draw into a target, copy it to a staging texture, then map
// that. With the last argument false, LockRead returns false while the copy is still running, so a
// caller can try again later without stalling.
TEST_F(TextureGpuTest, LockReadPollsWithoutRecordsUntilTheCopyIsDone)
{
    Ref<Texture> target(new Texture());
    ASSERT_TRUE(target->CreateWithMipRenderTargets(64, 64, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    target->GetLevelRenderTarget(0)->Clear(0.0f, 0.0f, 1.0f, 1.0f);
    Ref<Texture> staging(new Texture());
    ASSERT_TRUE(staging->CreateStaging(64, 64, Gpu::FORMAT_R8G8B8A8_UNORM));
    // A staging texture cannot be bound to the pipeline, so it has no views; it exists to be
    // mapped by the CPU.
    EXPECT_EQ(staging->GetShaderResourceView(), nullptr);
    EXPECT_EQ(staging->GetDesc().Usage, Gpu::USAGE_STAGING);
    EXPECT_EQ(staging->GetDesc().CPUAccessFlags, uint32_t(Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE));

    LogCapture log(true);
    // CopyResource only queues the copy and needs equal sizes and compatible formats on both
    // sides, which is why both textures are 64 x 64 in one format.
    m_gpuContext->CopyResource(staging->GetTexture(), target->GetTexture());
    // The pointer starts as null so that the check after the loop tells a finished copy from one
    // that used up its polls.
    void* data = nullptr;
    uint32_t pitch = 0;
    // The counter bounds the wait: a copy that never completes ends in a failed check, not in a
    // test that hangs.
    int polls = 0;
    while (!staging->LockRead(0, &data, &pitch, false) && polls < 100000) ++polls;
    ASSERT_NE(data, nullptr);
    // Only the first texel is looked at: blue 1.0 and alpha 1.0 fill the two highest bytes, giving
    // 0xFFFF0000.
    EXPECT_EQ(Word(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 4), 0),
              0xFFFF0000u);
    EXPECT_TRUE(staging->Unlock(0));
    // A poll that finds the copy unfinished is a normal answer, not an error. If it left a record,
    // a caller polling each frame would fill the log.
    EXPECT_TRUE(log.Records().empty());

    // Waiting returns the data at once.
    target->GetLevelRenderTarget(0)->Clear(1.0f, 1.0f, 1.0f, 1.0f);
    m_gpuContext->CopyResource(staging->GetTexture(), target->GetTexture());
    // With the last argument true one call is enough, because it waits for the copy queued just
    // before.
    ASSERT_TRUE(staging->LockRead(0, &data, &pitch, true));
    // 64 texels of 4 bytes make 256, so the rows carry no padding here. That lets the next lines
    // take the mapped block in one piece and compare it with packed bytes.
    EXPECT_EQ(pitch, 256u);
    // The bytes are copied out while the texture is still mapped; the pointer is no longer valid
    // after Unlock.
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 64 * 256);
    EXPECT_EQ(bytes, Solid(64 * 64, 0xFFFFFFFFu));
    EXPECT_TRUE(staging->Unlock(0));
}

TEST_F(TextureGpuTest, FailedCreationsAreReportedWithSizeAndFormat)
{
    LogCapture log(true);
    Ref<Texture> staging(new Texture());
    EXPECT_FALSE(staging->CreateStaging(0, 8, Gpu::FORMAT_R8G8B8A8_UNORM));
    // The record prints the format as its number: 28 is R8G8B8A8_UNORM. The size is printed as it
    // was asked for, including the zero width that caused the failure.
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", "unable to create texture 0x8, fmt: 28"));
    EXPECT_EQ(staging->GetTexture(), nullptr);

    Gpu::Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    // The cast yields a value that names no format, so the description fails although its size is
    // fine.
    desc.Format = Gpu::Format(500);
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    Ref<Texture> bad(new Texture());
    EXPECT_FALSE(bad->CreateFromDesc(desc, nullptr, 0, Gpu::FORMAT_UNKNOWN));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", "unable to create texture 8x8, fmt: 500"));
    // The object stays usable.
    EXPECT_TRUE(bad->Create(8, 8, 1, Gpu::FORMAT_R8_UNORM, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                            Gpu::FORMAT_UNKNOWN));
}

TEST_F(TextureGpuTest, GenerateMipsBuildsAChainOnlyWhereItMay)
{
    // One colour throughout makes the filter irrelevant: averaging equal texels gives the same
    // texel, so every level can be compared exactly.
    const std::vector<uint8_t> colour = Solid(64 * 64, 0xFF3366CCu);
    Ref<Texture> texture(new Texture());
    ASSERT_TRUE(texture->Create(64, 64, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, colour.data(), 256,
                                Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
    // The argument is an upper limit, not a demand. A 64 x 64 picture could go down to 1 x 1 in
    // seven levels, but the chain ends at 4 x 4 and so has five.
    texture->GenerateMips(16);
    // Halved down to 4x4: 64, 32, 16, 8, 4.
    ASSERT_EQ(texture->GetDesc().MipLevels, 5u);
    EXPECT_EQ(texture->GetLevelShaderViewCount(), 5u);
    // Building the chain also sets up the views, so the whole view and one view per level must be
    // there afterwards.
    ASSERT_NE(texture->GetShaderResourceView(), nullptr);
    EXPECT_EQ(Read(texture->GetTexture(), 4), Solid(16, 0xFF3366CCu));
    EXPECT_EQ(Read(texture->GetTexture(), 0), colour);
    // A chain is never rebuilt.
    Gpu::Texture2D* chained = texture->GetTexture();
    texture->GenerateMips(16);
    // The unchanged pointer shows that the second call returned early and did not replace the
    // texture.
    EXPECT_EQ(texture->GetTexture(), chained);

    Ref<Texture> capped(new Texture());
    ASSERT_TRUE(capped->Create(64, 64, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, colour.data(), 256,
                               Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
    // Here the limit is what stops the chain: 64, 32, 16 are three levels, with two more possible.
    capped->GenerateMips(3);
    EXPECT_EQ(capped->GetDesc().MipLevels, 3u);

    struct Case {
        const char* name;
        uint32_t width, height;
        Gpu::Format format;
        bool uav;
    };
    // Each row holds one reason to leave the texture as it is. The narrow one is 256 high but
    // already 4 wide, so the short side alone rules out another level.
    const Case unchanged[] = {
        {"narrow", 4, 256, Gpu::FORMAT_R8G8B8A8_UNORM, false},
        {"with a UAV", 256, 256, Gpu::FORMAT_R8G8B8A8_UNORM, true},
        {"block compressed", 256, 256, Gpu::FORMAT_BC3_UNORM, false},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.name);
        Ref<Texture> t(new Texture());
        ASSERT_TRUE(t->Create(c.width, c.height, 1, c.format, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, c.uav,
                              Gpu::FORMAT_UNKNOWN));
        Gpu::Texture2D* before = t->GetTexture();
        LogCapture log(true);
        t->GenerateMips(16);
        EXPECT_EQ(t->GetTexture(), before);
        EXPECT_EQ(t->GetDesc().MipLevels, 1u);
        // Only the UAV row is reported with this message; for the other two the same message must
        // be absent.
        EXPECT_EQ(HasRecord(log, "Texture", 1, "", "GenerateMipMaps: can't generate mips for textures with UAVs."), c.uav);
    }
}

TEST_F(TextureGpuTest, LoadFromTextureScalesAndConverts)
{
    const std::vector<uint8_t> red = Solid(16 * 16, 0xFF0000FFu);
    Ref<Texture> source(new Texture());
    ASSERT_TRUE(source->Create(16, 16, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, red.data(), 64, Gpu::FORMAT_UNKNOWN,
                               false, Gpu::FORMAT_UNKNOWN));
    Ref<Texture> target(new Texture());
    // The target differs from the source in both size and format, so the load cannot be a plain
    // copy: it must scale 16 x 16 down to 4 x 4 and turn bytes into floats.
    ASSERT_TRUE(target->Create(4, 4, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, nullptr, 0, Gpu::FORMAT_UNKNOWN,
                               false, Gpu::FORMAT_UNKNOWN));
    ASSERT_TRUE(target->LoadFromTexture(source.Get()));
    const std::vector<uint8_t> texels = Read(target->GetTexture());
    // The 256 bytes are 4 x 4 texels of four 4-byte floats, which makes 64 floats.
    ASSERT_EQ(texels.size(), 16u * 16u);
    const float* values = reinterpret_cast<const float*>(texels.data());
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[1], 0.0f);
    // Index 63 is 15 * 4 + 3, the alpha of the last texel, so the load has to reach the far corner
    // too.
    EXPECT_FLOAT_EQ(values[63], 1.0f);

    LogCapture log(true);
    Ref<Texture> empty(new Texture());
    // An empty source, a null source and an empty target are each refused. The count of three
    // shows that every refusal leaves exactly one record at level 2.
    EXPECT_FALSE(target->LoadFromTexture(empty.Get()));
    EXPECT_FALSE(target->LoadFromTexture(nullptr));
    EXPECT_FALSE(empty->LoadFromTexture(source.Get()));
    EXPECT_EQ(log.Count(2), 3u);
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "false", "Texture.LoadFromTexture failed"));
}

TEST_F(TextureGpuTest, AdoptingAndReplacingTheDeviceTexture)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 4;
    desc.MipLevels = 1;
    desc.Format = Gpu::FORMAT_R16_FLOAT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* device = nullptr;
    ASSERT_EQ(m_gpu->CreateTexture2D(&desc, nullptr, &device), Gpu::S_OK);
    Ref<Texture> texture(new Texture());
    // Only the device texture is handed over, so the size and format checked next must come from
    // its own description.
    ASSERT_TRUE(texture->CreateFromResource(device));
    EXPECT_EQ(texture->GetTexture(), device);
    EXPECT_EQ(texture->GetDesc().Width, 8u);
    EXPECT_EQ(texture->GetDesc().Format, Gpu::FORMAT_R16_FLOAT);
    // Adopting makes no view even though the texture is bound as a shader resource; the caller
    // asks for one when it is needed.
    EXPECT_EQ(texture->GetShaderResourceView(), nullptr);
    ASSERT_TRUE(texture->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));

    // Dropping the picture empties the texture; a new one is installed with
    // the references the caller hands over.
    ASSERT_TRUE(texture->ReplaceResource(nullptr, nullptr));
    EXPECT_EQ(texture->GetTexture(), nullptr);
    EXPECT_EQ(texture->GetShaderResourceView(), nullptr);
    Gpu::Texture2D* next = nullptr;
    // A new width tells the two descriptions apart: 2 afterwards proves that the stored
    // description follows the new texture.
    desc.Width = 2;
    ASSERT_EQ(m_gpu->CreateTexture2D(&desc, nullptr, &next), Gpu::S_OK);
    // No view is passed along with the texture, so the slot stays empty and the request that
    // follows is not refused as a duplicate.
    ASSERT_TRUE(texture->ReplaceResource(next, nullptr));
    EXPECT_EQ(texture->GetDesc().Width, 2u);
    ASSERT_TRUE(texture->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN));
    EXPECT_NE(texture->GetShaderResourceView(), nullptr);

    // Level views still present are reported, then dropped.
    Ref<Texture> chain(new Texture());
    ASSERT_TRUE(chain->CreateWithMipRenderTargets(16, 16, 3, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_UNKNOWN));
    LogCapture log(true);
    // Leftover level views and targets are reported at level 2 but do not stop the replacement: it
    // returns true and both lists end up empty.
    EXPECT_TRUE(chain->ReplaceResource(nullptr, nullptr));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "m_levelShaderViews.size() == 0", ""));
    EXPECT_TRUE(HasRecord(log, "Texture", 2, "m_levelRenderTargetViews.size() == 0", ""));
    EXPECT_EQ(chain->GetLevelShaderViewCount(), 0u);
    EXPECT_EQ(chain->GetLevelRenderTargetCount(), 0u);
}
