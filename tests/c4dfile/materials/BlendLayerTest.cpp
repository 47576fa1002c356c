// Blend layer stacks of layered shaders: stacks written by the independent
// Python writer (tests/tools/c4d_blend.py) at every list level, the
// library's stacks as the Python reader sees them, write-read-write
// identity, refused records, channel clamping, copies and comparisons,
// names of shader layers and releasing a linked shader.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/BaseShader.h"
#include "sdk/c4dfile/BlendLayers.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GradientData.h"
#include "sdk/c4dfile/Material.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace C4DElementTest;

namespace
{

// The command up to the subcommand: BlFixture appends "fixtures" and a folder, BlDescribe appends
// "describe" and a file.
const std::string kBlTool = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_blend.py";

// Both statics are set on the first call, so the script runs once per process however many
// fixtures are asked for. The folder has to be declared before the status, because the command
// that yields the status names it, and it stays in place for the reads of later calls.
Bytes BlFixture(const std::string& name)
{
    static const TessTest::TempFolder folder;
    static const int status = TessTest::ShellStatus(kBlTool + " fixtures " + folder.Disk());
    // Checked on each call although the script ran once, so a failed run shows up in each test
    // that asks for a fixture and not just in the first.
    EXPECT_EQ(status, 0);
    return TessTest::ReadBytes(folder.Disk(name + ".c4d"));
}

// The folder is local: the returned text is complete before the folder object is destroyed, so the
// script still finds its file, and separate calls can use the same file name.
std::string BlDescribe(const Bytes& bytes)
{
    TessTest::TempFolder folder;
    TessTest::WriteBytes(folder.Disk("stack.c4d"), bytes);
    return TessTest::ShellOutput(kBlTool + " describe " + folder.Disk("stack.c4d"));
}

// The container of a stack file (chunk 1000 holding one container); the
// file's error.
int32_t BlReadContainer(const Bytes& bytes, GeContainer& container)
{
    HyperFile file;
    // -1 stands for a file that could not even be opened, so callers comparing with 0 see that as
    // a failure too.
    if (!OpenRead(file, bytes)) return -1;
    int32_t id = 0;
    int32_t level = 0;
    // The order follows the file: start tag, then chunk id and level, then the container. The &&
    // stops at the first part that fails, which leaves the container as it was passed in. The id
    // and level are read to get past them and are not compared with 1000 and 0.
    if (file.ExpectValueTag(HF_TAG_CHUNK_START) && file.ReadChunkHeader(id, level)) file.ReadContainer(container, true);
    return file.GetError();
}

// Writes the same frame that BlReadContainer takes apart, so its bytes can go straight back into
// that function. The two must change together.
Bytes BlWriteContainer(const GeContainer& container)
{
    return WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteContainer(container);
        file.WriteChunkEnd();
    });
}

// Narrows each character to one char, which is enough for the plain ASCII names used in these
// tests; other characters would not survive.
std::string BlText(const GeString& s)
{
    std::string text;
    for (int32_t i = 0; i < s.GetLength(); ++i) text += char(s.GetChar(i));
    return text;
}

// Lets one comparison serve floats and whole numbers: a stored mode 4 comes back as 4.0. An id the
// layer refuses gives -12345.0, a value no test here expects, so a missing parameter fails the
// comparison instead of passing as 0.
double BlNumber(const BlendLayer& layer, int32_t id)
{
    GeValue value;
    if (!layer.GetParameter(id, value)) return -12345.0;
    return value.GetType() == ValueFloat ? value.GetFloat() : double(value.GetInt32());
}

} // namespace

// The same eight layers are read from lists of level 0 to 3. Lower levels lack some fields, so the
// expectations that depend on the level say which default takes their place.
TEST(C4DBlendLayers, StacksFromPythonAtEveryLevel)
{
    for (int32_t level = 0; level <= 3; ++level) {
        SCOPED_TRACE("list level " + std::to_string(level));
        GeContainer container;
        ASSERT_EQ(BlReadContainer(BlFixture("blend-level" + std::to_string(level)), container), 0);
        const auto* stack = static_cast<const BlendData*>(container.GetValue(2000).GetCustomData(kBlendDataId));
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->version, 2);
        const CBlendLayers& layers = stack->layers;
        ASSERT_EQ(layers.GetCount(), 8);
        // Types in list order. The casts further down rely on these positions: index 0 is the
        // folder, 3 the colorize effect, 6 the distorter and 7 the transform.
        const int32_t types[] = {1, 2, 5, 6, 7, 8, 9, 10};
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(layers.GetLayer(i)->GetType(), types[i]) << i;
            // A layer points back to the list holding it, so reading must set the owner as well as
            // the contents. For the folder's own list the matching check is GetFolder.
            EXPECT_EQ(layers.GetLayer(i)->GetOwner(), &layers) << i;
            EXPECT_EQ(layers.GetLayer(i)->GetState(), 1) << i;
        }
        // The folder's children are read with their own list's level.
        const auto* folder = dynamic_cast<const BlendFolder*>(layers.GetLayer(0));
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->GetStamp(), 11);
        EXPECT_EQ(folder->GetOpacity(), 0.75);
        ASSERT_EQ(folder->GetChildren().GetCount(), 2);
        EXPECT_EQ(folder->GetChildren().GetLayer(0)->GetStamp(), 3);
        EXPECT_EQ(BlNumber(*folder->GetChildren().GetLayer(1), 2000), 90.0);
        EXPECT_EQ(BlNumber(*folder->GetChildren().GetLayer(1), 2003), 1.0);
        EXPECT_EQ(folder->GetChildren().GetFolder(), folder);
        // Below level 2 no trailing flag is read: it is 1.
        EXPECT_EQ(BlNumber(*layers.GetLayer(7), kBlendLayerEnabled), level >= 2 ? 0.0 : 1.0);
        EXPECT_EQ(BlText(layers.GetLayer(5)->GetStoredName()), "MyClip");
        const auto* colorize = dynamic_cast<const BlendEffectColorize*>(layers.GetLayer(3));
        ASSERT_NE(colorize, nullptr);
        // This flag is absent at level 0 and then reads as 0; from level 1 on the stored 1 is
        // expected. The input after it must be 4 at each level, which would fail if the reader
        // took a flag that is not there.
        EXPECT_EQ(colorize->flag2003, level > 0 ? 1 : 0);
        EXPECT_EQ(colorize->input, 4);
        const auto* gradient = static_cast<const GradientData*>(colorize->gradient.GetCustomData(kGradientDataId));
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(gradient->KnotCount(), 2);
        // Distort stores 2006 before 2005.
        const auto* distort = dynamic_cast<const BlendEffectDistorter*>(layers.GetLayer(6));
        ASSERT_NE(distort, nullptr);
        EXPECT_EQ(distort->mode, 2);
        EXPECT_EQ(distort->wrap, 1);
        EXPECT_EQ(distort->speed, 0.5);
        EXPECT_EQ(BlNumber(*distort, kBlendLayerMode1002), 4.0);
        // The transform's vectors come from level 3 on; below, the defaults.
        const auto* transform = dynamic_cast<const BlendEffectTransform*>(layers.GetLayer(7));
        ASSERT_NE(transform, nullptr);
        EXPECT_TRUE(IsEqual(transform->scale, level >= 3 ? GeVector(2, 3, 1) : GeVector(1, 1, 1)));
        EXPECT_TRUE(IsEqual(transform->move, level >= 3 ? GeVector(0.25, 0, -1) : GeVector(0, 0, 0)));

        // Written by the library (level 3 throughout), read and written again.
        const Bytes written = BlWriteContainer(container);
        GeContainer back;
        ASSERT_EQ(BlReadContainer(written, back), 0);
        // Compares bytes, so a field that is written but not read back, or read into the wrong
        // place, shows up here. The value comparison after it covers the step from the fixture's
        // level to level 3: defaults filled in by the first read must come back as stored values.
        EXPECT_EQ(BlWriteContainer(back), written);
        EXPECT_TRUE(back.GetValue(2000).IsEqual(container.GetValue(2000)));
        // The lower fixtures lack fields that the library writes, so the Python descriptions are
        // compared for level 3 alone. Both sides go through the same reader, which makes this a
        // check against the independent writer.
        if (level == 3) {
            EXPECT_EQ(BlDescribe(written), BlDescribe(BlFixture("blend-level3")))
                << "the library writes the stack the Python writer wrote";
        }
    }
}

TEST(C4DBlendLayers, RecordsOfUnknownTypesFailTheList)
{
    GeContainer container;
    EXPECT_NE(BlReadContainer(BlFixture("blend-type11"), container), 0);

    // Read on its own, the list keeps the layer read before the bad record.
    const Bytes bytes = WriteFile([](HyperFile& file) {
        // The list head is the number of layers, here two, followed by the list level, also 2.
        // WriteRecord gets the same level, because the layout of a record depends on the level of
        // its list.
        file.WriteInt32(2);
        file.WriteInt32(2);
        BlendEffectBC bc;
        bc.WriteRecord(file, 2);
        // The second record has an ordinary beginning with type 11 in front, so the type is what
        // stops the reader.
        file.WriteInt32(11);
        file.WriteBool(0);
        file.WriteString(GeString("X", EncodingCodePage));
        file.WriteInt32(0);
        file.WriteInt32(0);
    });
    HyperFile file;
    ASSERT_TRUE(OpenRead(file, bytes));
    CBlendLayers list;
    // Reading reports failure but does not empty the list: of the two announced layers, the first
    // is still there. A caller must go by the result and not by the count.
    EXPECT_FALSE(list.Read(file, true));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(CBlendLayers::CreateLayer(11), nullptr);
    EXPECT_EQ(CBlendLayers::CreateLayer(0), nullptr);

    // Folders in folders: as deep as a file may nest, and no deeper.
    for (const auto& [depth, reads] : {std::pair{100, true}, std::pair{5000, false}}) {
        // The init-capture makes a plain copy, since before C++20 a lambda cannot capture a
        // structured binding by name.
        const Bytes nested = WriteFile([depth = depth](HyperFile& out) {
            for (int32_t i = 0; i < depth; ++i) {
                // Each round opens a list of one layer at level 3 and writes the folder record up
                // to the point where its children follow. The next round is therefore the inside
                // of this folder.
                out.WriteInt32(1);
                out.WriteInt32(3);
                out.WriteInt32(kBlendFolder);
                out.WriteBool(0);
                out.WriteString(GeString("F", EncodingCodePage));
                out.WriteInt32(i);
                out.WriteInt32(0);
                out.WriteInt32(1);
                out.WriteReal(1.0);
                out.WriteBool(1);
            }
            // The innermost folder holds an empty list, which ends the nesting.
            out.WriteInt32(0);
            out.WriteInt32(3);
            // A folder's trailing flag comes after its children, so the flags of the open folders
            // pile up at the end, one for each, innermost first. Without them the file of depth
            // 100 would be too short to read.
            for (int32_t i = 0; i < depth; ++i) out.WriteBool(1);
        });
        HyperFile in;
        ASSERT_TRUE(OpenRead(in, nested));
        CBlendLayers deep;
        EXPECT_EQ(deep.Read(in, true), reads) << depth;
        EXPECT_EQ(in.GetError(), reads ? 0 : C4D_FILE_BAD_DATA) << depth;
    }
}

TEST(C4DBlendLayers, ChannelWritesClampParameterWritesDoNot)
{
    // One channel write and what must be found afterwards. Channel numbers and parameter ids do
    // not always run in parallel, so the id to read back is given separately: posterize channel 1
    // lands in 2000 and channel 0 in 2001.
    struct Case
    {
        int32_t type;
        // Parameter 2003 chooses the HSL ranges, so it has to be set before the channel is
        // written. With 1, an input of 400 stops at 360 and -0.5 at 0; with 0, -200 stops at -180
        // and -2 at -1.
        int32_t preset2003; // -1: leave
        int32_t channel;
        double in;
        int32_t readId;
        double stored;
        // False for a channel the layer does not have. The flags then stay 0, and the value in
        // stored is the untouched default: 5.0 sent to channel 3 of the BC effect leaves 2000 at
        // 0.0.
        bool handled;
    };
    const Case cases[] = {
        {kBlendEffectBC, -1, 2, 20.0, 2002, 10.0, true},
        {kBlendEffectBC, -1, 2, 0.0, 2002, 0.1, true},
        {kBlendEffectBC, -1, 0, -3.0, 2000, -1.0, true},
        {kBlendEffectBC, -1, 3, 5.0, 2000, 0.0, false},
        {kBlendEffectHSL, 1, 0, 400.0, 2000, 360.0, true},
        {kBlendEffectHSL, 1, 1, -0.5, 2001, 0.0, true},
        {kBlendEffectHSL, 0, 0, -200.0, 2000, -180.0, true},
        {kBlendEffectHSL, 0, 1, -2.0, 2001, -1.0, true},
        {kBlendEffectHSL, 0, 3, 7.0, 2003, 7.0, true},
        {kBlendEffectPosterize, -1, 1, 0.0, 2000, 1.0, true},
        {kBlendEffectPosterize, -1, 1, 300.0, 2000, 255.0, true},
        {kBlendEffectPosterize, -1, 0, 2.0, 2001, 1.0, true},
        {kBlendEffectColorize, -1, 0, 9.0, 2000, 6.0, true},
        {kBlendEffectColorize, -1, 0, -3.0, 2000, 0.0, true},
        {kBlendEffectClamp, -1, 1, 2000.0, 2001, 1000.0, true},
        {kBlendEffectClip, -1, 0, -1.0, 2000, 0.0, true},
        {kBlendEffectDistorter, -1, 0, 5.0, 2001, 1.0, true},
        {kBlendEffectDistorter, -1, 1, 25.0, 2002, 20.0, true},
        {kBlendEffectDistorter, -1, 2, 100.0, 2003, 100.0, true},
        {kBlendEffectTransform, -1, 0, 720.0, 2000, 720.0, true},
        {kBlendFolder, -1, 0, 1.5, 2001, 1.0, true},
        {kBlendShader, -1, 0, -1.0, 2001, 0.0, true},
        {kBlendShader, -1, 1, 0.5, 2001, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " channel " + std::to_string(c.channel));
        // A layer from CreateLayer is in no list yet, so the test has to delete it itself.
        std::unique_ptr<BlendLayer> layer(CBlendLayers::CreateLayer(c.type));
        ASSERT_NE(layer, nullptr);
        if (c.preset2003 >= 0) {
            ASSERT_TRUE(layer->SetParameter(2003, GeValue(c.preset2003)));
        }
        // Cleared for each case, so a handled bit can come from this call alone.
        int32_t flags = 0;
        layer->SetChannel(c.channel, ParameterId(), GeValue(c.in), flags);
        EXPECT_EQ(flags, c.handled ? kBlendChannelHandled : 0);
        EXPECT_DOUBLE_EQ(BlNumber(*layer, c.readId), c.stored);
        if (c.handled) {
            GeValue out;
            int32_t readFlags = 0;
            layer->GetChannel(c.channel, ParameterId(), out, readFlags);
            EXPECT_EQ(readFlags, kBlendChannelHandled);
        }
    }

    // Parameters store what they are given; bools as 0 or 1.
    BlendEffectBC bc;
    // The same 20.0 that channel 2 cut to 10.0 above is kept whole here, so code that sets
    // parameters directly has to watch the range itself.
    EXPECT_TRUE(bc.SetParameter(2002, GeValue(20.0)));
    EXPECT_EQ(bc.gamma, 20.0);
    EXPECT_TRUE(bc.SetParameter(kBlendLayerEnabled, GeValue(int32_t(7))));
    EXPECT_EQ(BlNumber(bc, kBlendLayerEnabled), 1.0);
    EXPECT_FALSE(bc.SetParameter(2004, GeValue(1.0)));

    // Transform vectors: whole, one component, or an address that changes
    // nothing but is still handled.
    BlendEffectTransform transform;
    int32_t flags = 0;
    transform.SetChannel(3, ParameterId(), GeValue(GeVector(5, 6, 7)), flags);
    EXPECT_TRUE(IsEqual(transform.scale, GeVector(5, 6, 7)));
    // Ids 1001 and 1002 address the second and third component. Writing 2.5 to 1001 turns the
    // default move (0, 0, 0) into (0, 2.5, 0), and reading 1002 of the scale (5, 6, 7) below gives
    // 7.
    transform.SetChannel(4, ParameterId(1001, ValueFloat), GeValue(2.5), flags);
    EXPECT_TRUE(IsEqual(transform.move, GeVector(0, 2.5, 0)));
    // The earlier writes left the handled bit set; without clearing it the check below would prove
    // nothing about address 1003.
    flags = 0;
    transform.SetChannel(4, ParameterId(1003, ValueFloat), GeValue(9.0), flags);
    EXPECT_TRUE(IsEqual(transform.move, GeVector(0, 2.5, 0)));
    EXPECT_EQ(flags, kBlendChannelHandled);
    GeValue out;
    transform.GetChannel(3, ParameterId(1002, ValueFloat), out, flags);
    EXPECT_EQ(out.GetFloat(), 7.0);

    // The colorize gradient: only gradients are taken.
    BlendEffectColorize colorize;
    const GeValue before = colorize.gradient;
    EXPECT_FALSE(colorize.SetParameter(2001, GeValue(1.0)));
    EXPECT_TRUE(colorize.gradient.IsEqual(before));
    GeValue gradient;
    ASSERT_TRUE(colorize.GetParameter(2001, gradient));
    EXPECT_EQ(gradient.GetType(), kGradientDataId);
    // Channel 1 is the whole gradient, through a container holding it.
    GeValue other = GeValue::OfType(kGradientDataId);
    // Makes this gradient differ from the default one, and the next assertion confirms it.
    // Otherwise the comparison after SetChannel would hold even if the channel did nothing.
    ASSERT_TRUE(static_cast<GradientData*>(other.GetCustomData(kGradientDataId))->SetParameter(1002, GeValue(int32_t(2))));
    ASSERT_FALSE(other.IsEqual(before));
    flags = 0;
    colorize.SetChannel(1, ParameterId(), other, flags);
    EXPECT_EQ(flags, kBlendChannelHandled);
    EXPECT_TRUE(colorize.gradient.IsEqual(other));
    GeValue whole;
    colorize.GetChannel(1, ParameterId(), whole, flags);
    EXPECT_TRUE(whole.IsEqual(other));
    colorize.SetChannel(1, ParameterId(), GeValue(0.5), flags);
    EXPECT_TRUE(colorize.gradient.IsEqual(other)) << "a value that is no gradient changes nothing";
}

TEST(C4DBlendLayers, CopiesComparisonsAndShaderLayers)
{
    CBlendLayers source;
    auto* folder = dynamic_cast<BlendFolder*>(source.AddLayer(kBlendFolder));
    ASSERT_NE(folder, nullptr);
    folder->SetStamp(40);
    // The list keeps the layers it adds, so these pointers are borrowed and must not be deleted
    // here.
    BlendLayer* children[] = {folder->GetChildren().AddLayer(kBlendEffectBC),
                              folder->GetChildren().AddLayer(kBlendEffectClip),
                              folder->GetChildren().AddLayer(kBlendEffectTransform)};
    // The children differ from fresh layers in different ways: a stamp, a number with a name, and
    // a vector. A copy that drops one of these is caught in the loop below.
    children[0]->SetStamp(41);
    children[1]->SetParameter(2001, GeValue(0.25));
    children[1]->SetName(GeString("Edge", EncodingCodePage));
    children[2]->SetParameter(2003, GeValue(GeVector(2, 2, 2)));
    GeValue first;
    ASSERT_TRUE(folder->GetParameter(2003, first));
    EXPECT_EQ(first.GetType(), ValuePointer);

    CBlendLayers copy;
    ASSERT_TRUE(source.CopyTo(copy, nullptr));
    ASSERT_EQ(copy.GetCount(), 1);
    auto* copiedFolder = dynamic_cast<BlendFolder*>(copy.GetLayer(0));
    ASSERT_NE(copiedFolder, nullptr);
    EXPECT_EQ(copiedFolder->GetStamp(), 40);
    ASSERT_EQ(copiedFolder->GetChildren().GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const BlendLayer* c = copiedFolder->GetChildren().GetLayer(i);
        EXPECT_EQ(c->GetType(), children[i]->GetType()) << i;
        EXPECT_EQ(BlText(c->GetStoredName()), BlText(children[i]->GetStoredName())) << i;
        EXPECT_EQ(c->GetStamp(), children[i]->GetStamp()) << i;
        EXPECT_FALSE(c->IsDifferent(children[i])) << i;
    }
    EXPECT_EQ(BlNumber(*copiedFolder->GetChildren().GetLayer(1), 2001), 0.25);
    EXPECT_FALSE(copy.IsDifferent(&source));
    EXPECT_TRUE(copy.IsSame(&source, 0));
    // A changed setting makes the stacks different but still the same
    // layers; a changed name makes them not the same.
    copiedFolder->GetChildren().GetLayer(2)->SetParameter(2000, GeValue(10.0));
    EXPECT_TRUE(copy.IsDifferent(&source));
    EXPECT_TRUE(copy.IsSame(&source, 0));
    copiedFolder->GetChildren().GetLayer(1)->SetName(GeString("Other", EncodingCodePage));
    EXPECT_FALSE(copy.IsSame(&source, 0));
    EXPECT_TRUE(copy.IsDifferent(nullptr));

    // Effects copy only into their own type.
    BlendEffectRange clip(kBlendEffectClip);
    BlendEffectRange clamp(kBlendEffectClamp);
    EXPECT_FALSE(clip.CopyTo(&clamp, nullptr));
    EXPECT_FALSE(folder->CopyTo(&clip, nullptr));

    // Shader layers: named after their shader, compared by whether their
    // links reach shaders, not by which.
    Material material;
    auto* wood = new BaseShader;
    auto* noise = new BaseShader;
    wood->SetName(GeString("Wood", EncodingCodePage));
    noise->SetName(GeString("Noise", EncodingCodePage));
    material.GetShaders().InsertLast(wood);
    material.GetShaders().InsertLast(noise);
    BlendShader a;
    BlendShader b;
    EXPECT_FALSE(a.IsDifferent(&b)) << "neither link resolves";
    a.GetLink().SetLink(wood);
    EXPECT_TRUE(a.IsDifferent(&b)) << "only one resolves";
    b.GetLink().SetLink(noise);
    EXPECT_FALSE(a.IsDifferent(&b)) << "both reach shaders";
    // With both links resolved the layers counted as equal, so the difference now comes from the
    // stamp.
    b.SetShaderStamp(5);
    EXPECT_TRUE(a.IsDifferent(&b));
    BlendShader unlinked;
    // Without a shader to ask, GetName falls back to a fixed text.
    EXPECT_EQ(BlText(unlinked.GetName()), "BlendShader");
    EXPECT_EQ(BlText(a.GetName()), "Wood");
    EXPECT_EQ(BlText(b.GetName()), "Noise");
    wood->SetName(GeString("Oak", EncodingCodePage));
    EXPECT_EQ(BlText(a.GetName()), "Oak") << "the name follows the shader";

    // Stacks as values: copies compare equal; another version does not.
    GeValue stack;
    ASSERT_TRUE(stack.InitType(kBlendDataId));
    auto* data = static_cast<BlendData*>(stack.GetCustomData(kBlendDataId));
    ASSERT_TRUE(source.CopyTo(data->layers, nullptr));
    GeValue copied = stack;
    EXPECT_TRUE(copied.IsEqual(stack));
    // Changes the copy alone. If the two values still shared one BlendData, the version would
    // change in both and they would go on comparing equal.
    static_cast<BlendData*>(copied.GetCustomData(kBlendDataId))->version = 3;
    EXPECT_FALSE(copied.IsEqual(stack));
}

TEST(C4DBlendLayers, ReleasingALinkedShaderTakesItOutOfItsList)
{
    // The shader belongs to the material's shader list: releasing it through
    // a layer (in a folder) leaves a sound list without it.
    Material material;
    // This shader stands before the one released, so removal has to mend the end of the list: the
    // count drops from 2 to 1 and the remaining shader must have no successor.
    auto* kept = new BaseShader;
    auto* linked = new BaseShader;
    kept->SetName(GeString("Kept", EncodingCodePage));
    material.GetShaders().InsertLast(kept);
    material.GetShaders().InsertLast(linked);
    CBlendLayers stack;
    auto* folder = dynamic_cast<BlendFolder*>(stack.AddLayer(kBlendFolder));
    auto* layer = dynamic_cast<BlendShader*>(folder->GetChildren().AddLayer(kBlendShader));
    ASSERT_NE(layer, nullptr);
    layer->GetLink().SetLink(linked);
    // Called on the outer stack, while the link sits in a layer inside the folder, so the call has
    // to go down into child lists. The pointer to the released shader must not be used from here
    // on.
    stack.ReleaseLinked(nullptr, nullptr);
    // The link has to be empty afterwards, or the second release below would reach for a shader
    // that is gone.
    EXPECT_EQ(layer->GetLink().GetLink(), nullptr);
    EXPECT_EQ(material.GetShaders().GetCount(), 1);
    EXPECT_EQ(material.GetFirstShader(), kept);
    EXPECT_EQ(kept->GetNext(), nullptr);
    // A second release finds nothing to free.
    stack.ReleaseLinked(nullptr, nullptr);
    EXPECT_EQ(material.GetShaders().GetCount(), 1);
}
