// Shaders and material channels: the shader record and child lists, clones
// of shader trees, the bitmap shader's file on disk, and channels that keep
// the reader in step.

#include "MaterialFiles.h"

#include "sdk/c4dfile/BlendLayers.h"
#include "sdk/c4dfile/SceneElements.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace C4DMaterialTest;

namespace
{

// A shader with two children, the second with a child of its own.
BaseShader* ShTree()
{
    // Children are handed to their parent when they are inserted, so the caller has only the
    // returned top shader to delete or pass on.
    BaseShader* top = NewShader(1011100, "Top");
    top->InsertChildLast(NewShader(kShaderBitmap, "A"));
    BaseShader* b = NewShader(1012161, "B");
    b->InsertChildLast(NewShader(kShaderBitmap, "B1"));
    top->InsertChildLast(b);
    return top;
}

// "name(children)" of a shader tree.
std::string ShText(const BaseShader* shader)
{
    // Goes down the tree by calling itself for each child, so one string comparison covers names,
    // types, order and nesting. The tree above gives "Top:1011100(A:5833 B:1012161(B1:5833))".
    std::string text = NameOf(*shader) + ":" + std::to_string(shader->GetType());
    // A shader without children gets no parentheses, which tells a clone made without its children
    // from a full one.
    if (shader->GetFirstChildShader() == nullptr) return text;
    text += "(";
    for (BaseShader* child = shader->GetFirstChildShader(); child != nullptr; child = child->GetNextShader()) {
        // Each child has to name the list it hangs in as its owner. A wrong owner fails the
        // calling test, but the text is still completed.
        EXPECT_EQ(child->GetOwnerList(), shader->GetChildShaders()) << NameOf(*child);
        text += ShText(child) + (child->GetNextShader() ? " " : "");
    }
    return text + ")";
}

} // namespace

TEST(C4DShader, NewShaderIsABitmapShaderWithoutFile)
{
    BaseShader shader;
    EXPECT_EQ(shader.GetType(), kShaderBitmap);
    EXPECT_EQ(shader.GetStoredType(), kShaderBitmap);
    ASSERT_NE(shader.GetChildShaders(), nullptr);
    EXPECT_TRUE(shader.GetChildShaders()->IsEmpty());
    EXPECT_FALSE(shader.GetBitmapFilename().GetName().HasContent());
    EXPECT_EQ(shader.GetBitmapDiskPath(), "");
    // The fallback -1.0 tells an absent entry from a stored zero.
    EXPECT_DOUBLE_EQ(shader.GetDataContainer().GetFloat(1001068, -1.0), 0.0);
    EXPECT_DOUBLE_EQ(shader.GetDataContainer().GetFloat(1001069, -1.0), 0.0);
}

TEST(C4DShader, ShaderTreesReadBackWithTheirRecordsAndOwners)
{
    RootShader list;
    list.InsertLast(ShTree());
    // A second shader without children follows the tree, so the reader has to find the end of the
    // nested lists to reach it.
    list.InsertLast(NewShader(1012166, "Level6"));
    const Bytes bytes = WriteInChunk(list);
    RootShader again;
    ASSERT_EQ(ReadFromChunk(again, bytes), 0);
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(ShText(NthMember<BaseShader>(again, 0)), "Top:1011100(A:5833 B:1012161(B1:5833))");
    EXPECT_EQ(ShText(NthMember<BaseShader>(again, 1)), "Level6:1012166");
    EXPECT_EQ(WriteInChunk(again), bytes);
}

TEST(C4DShader, ClonesCopyChildrenUnlessAskedNotTo)
{
    struct Case
    {
        int32_t flags;
        const char* tree;
    };
    const Case cases[] = {{0, "Top:1011100(A:5833 B:1012161(B1:5833))"}, {kCopyNoChildShaders, "Top:1011100"}};
    // The tree belongs to the test until it is inserted into the material below, so it is not
    // deleted here.
    BaseShader* tree = ShTree();
    for (const Case& c : cases) {
        BaseList2D* clone = tree->Clone(c.flags, nullptr);
        ASSERT_NE(dynamic_cast<BaseShader*>(clone), nullptr) << c.flags;
        EXPECT_EQ(ShText(static_cast<BaseShader*>(clone)), c.tree) << c.flags;
        // The clone is deleted while the original is used again in the next round, so the two must
        // not share children.
        delete clone;
    }
    // A material's shader list clones whole trees.
    Material material;
    material.GetShaders().InsertLast(tree);
    // Flags of 0 ask for everything, so the clone's shader has to give the same text as the full
    // tree in the first case.
    BaseList2D* copy = material.Clone(0, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetFirstShader(), nullptr);
    EXPECT_EQ(ShText(static_cast<BaseShader*>(copy->GetFirstShader())), cases[0].tree);
    delete copy;
}

TEST(C4DShader, BitmapFileIsFoundThroughThePathLayer)
{
    TessTest::TempFolder folder;
    folder.Write("Maps/Wood Grain.JPG", "x");
    BaseShader bitmap;
    // Written on another machine: a drive, backslashes, other case.
    SetBitmapFile(bitmap, folder.Engine("maps/wood grain.jpg"));
    // The result has the spelling found on disk, not the one stored in the shader; where file
    // names are case sensitive, the stored spelling would not open the file.
    EXPECT_EQ(bitmap.GetBitmapDiskPath(), folder.Disk("Maps/Wood Grain.JPG"));

    // Only the bitmap shader names a file.
    BaseShader gradient;
    // The type is set before the file, because it decides whether the shader takes a file name at
    // all.
    gradient.SetType(1011100);
    SetBitmapFile(gradient, folder.Engine("Maps/Wood Grain.JPG"));
    EXPECT_FALSE(gradient.GetBitmapFilename().GetName().HasContent());
    EXPECT_EQ(gradient.GetBitmapDiskPath(), "");
}

TEST(C4DShader, ChannelsWriteAnEmptyChunkAndSkipMemberChunksWhole)
{
    BaseChannel channel;
    const Bytes written = WriteFile([&](HyperFile& file) { channel.Write(&file); });
    // The expected bytes are made by hand with the same file writer, so the comparison covers
    // everything the channel writes.
    const Bytes expected = WriteFile([](HyperFile& file) {
        file.WriteChunkStart(5899, 0);
        file.WriteChunkEnd();
    });
    EXPECT_EQ(written, expected);

    // A channel chunk holding member chunks with values and nested chunks,
    // and a legacy channel record, followed by a sibling chunk: the reader
    // comes out right before the sibling.
    const Bytes bytes = WriteFile([](HyperFile& file) {
        file.WriteChunkStart(5899, 0);
        for (int32_t id : {5706, 5707}) {
            file.WriteChunkStart(id, 0);
            file.WriteInt32(7);
            // The nested chunk stands behind a plain value, so skipping has to deal with both and
            // must not take the inner chunk's end for the end of the member chunk.
            file.WriteChunkStart(110050, 0);
            file.WriteString(Text("inside"));
            file.WriteChunkEnd();
            file.WriteChunkEnd();
        }
        // The legacy record has level 1 and a fixed order of values without ids. Their types
        // follow one another as written here, so changing the order gives another record.
        file.WriteChunkStart(5704, 1);
        file.WriteVector(GeVector(1, 2, 3));
        file.WriteReal(0.5);
        file.WriteString(Text("old"));
        file.WriteReal(0.25);
        file.WriteInt32(1);
        file.WriteInt32(2);
        file.WriteVector(GeVector());
        file.WriteReal(1.0);
        file.WriteReal(2.0);
        file.WriteBool(1);
        file.WriteBool(0);
        file.WriteFilename(GeFilename());
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkStart(4242, 0);
        file.WriteInt32(99);
        file.WriteChunkEnd();
    });
    HyperFile file;
    ASSERT_TRUE(C4DElementTest::OpenRead(file, bytes));
    // The test reads no header beforehand: with true, the channel reads the start of its 5899
    // chunk itself and then everything up to its end.
    EXPECT_TRUE(channel.ReadObject(&file, true));
    EXPECT_EQ(file.GetError(), 0);
    int32_t tag = 0;
    int32_t id = 0;
    int32_t level = 0;
    // The next thing in the file has to be the start of chunk 4242. A reader that stopped early
    // would leave a value or a chunk end here, and one that went too far would have passed the
    // header.
    ASSERT_TRUE(file.ReadValueTag(tag));
    EXPECT_EQ(tag, HF_TAG_CHUNK_START);
    ASSERT_TRUE(file.ReadChunkHeader(id, level));
    EXPECT_EQ(id, 4242);
}

TEST(C4DShader, LayerShaderBlendStacksAreRead)
{
    RootMaterial list;
    ASSERT_EQ(ReadOwnVersion(list, PythonFixture("blend")), 0);
    auto* material = NthMember<Material>(list, 0);
    ASSERT_NE(material, nullptr);
    auto* layer = static_cast<BaseShader*>(material->GetFirstShader());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetType(), 1011123);
    ASSERT_NE(layer->GetFirstChildShader(), nullptr);
    EXPECT_EQ(NameOf(*layer->GetFirstChildShader()), "Below");
    const GeValue& value = layer->GetDataContainer().GetValue(2000);
    // A null here means that no raw copy of the custom data was kept, so the stack below comes
    // from the parsed form.
    EXPECT_EQ(value.GetKeptCustomData(), nullptr) << "the stack is read, not kept as bytes";
    const auto* stack = static_cast<const BlendData*>(value.GetCustomData(kBlendDataId));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->version, 2);
    ASSERT_EQ(stack->layers.GetCount(), 1);
    // The cast checks the concrete class of the layer, since the stack hands out its layers by a
    // common base type.
    const auto* bc = dynamic_cast<const BlendEffectBC*>(stack->layers.GetLayer(0));
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->brightness, 0.5);
    EXPECT_EQ(bc->gamma, 1.0);

    // Written and read again, the stack writes the same bytes.
    const Bytes written = WriteInChunk(list);
    RootMaterial again;
    ASSERT_EQ(ReadFromChunk(again, written), 0);
    auto* layerAgain = static_cast<BaseShader*>(again.GetFirst()->GetFirstShader());
    ASSERT_NE(layerAgain, nullptr);
    // The reference still points into the first list, which has to stay alive until this
    // comparison.
    EXPECT_TRUE(layerAgain->GetDataContainer().GetValue(2000).IsEqual(value));
    EXPECT_EQ(WriteInChunk(again), written);
}
