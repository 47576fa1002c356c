/*
 * Exercises how a layer container creates, stores, queries, copies, serializes and frees layers
 * and their typed elements. Each test gets a manager and a container; the container registers the
 * elements, and the layers' slots point at them. The diffuse UV element sits in two slots at once,
 * and several tests follow that pair through dropping, writing, counting and copying. A second
 * fixture hangs the container under a node, because material lookups and Index-mode texture counts
 * draw on the node's objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FbxLayerTestSupport.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "support/FbxFailedReallocation.h"

using namespace Tessarine::fbx;
using namespace LayerTest;

namespace {

// The manager is a member, so it goes with the fixture object, after TearDown has destroyed the
// container that was made from it.
class GeometryLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        container = FbxLayerContainer::Create(manager.Get(), "container");
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use the
        // container without checking it again.
        ASSERT_NE(container, nullptr);
    }
    void TearDown() override { container->Destroy(); }

    LayerManager manager;
    FbxLayerContainer* container = nullptr;
};

// One record of a layer's content as it was written: its type, presence and where the element's content starts.
struct LayerRecordRow {
    int32_t type;
    bool present;
};

// Walks a layer's content; the element content is that of a Direct element without indices of the given size.
std::vector<LayerRecordRow> LayerRecordsOf(const std::vector<uint8_t>& bytes, size_t valueSize)
{
    std::vector<LayerRecordRow> rows;
    size_t at = 0;
    // A record begins with five bytes, a 4-byte type and a presence byte. A shorter tail ends the
    // loop and then shows up as a mismatch in the size check after it.
    while (at + 5 <= bytes.size()) {
        LayerRecordRow row{};
        // The one-byte flags leave later fields at unaligned offsets, so values are copied out
        // instead of being read through a cast pointer.
        std::memcpy(&row.type, bytes.data() + at, 4);
        row.present = bytes[at + 4] == 1;
        at += 5;
        if (row.present) {
            int32_t n = 0;
            std::memcpy(&n, bytes.data() + at, 4);
            // For two normals of 32 bytes this skips 4 + 2 * 32 + 4 + 8 = 80 bytes, from the value
            // count up to the name length.
            at += 4 + n * valueSize + 4 + 8; // direct, index count 0, modes
            int32_t nameLength = 0;
            std::memcpy(&nameLength, bytes.data() + at, 4);
            at += 4 + static_cast<size_t>(nameLength);
        }
        rows.push_back(row);
    }
    // An element with indices or with another value size puts the walk out of step, so a caller
    // may pass only content whose present elements share valueSize.
    EXPECT_EQ(at, bytes.size());
    return rows;
}

TEST_F(GeometryLayerTest, AnElementComesBackOwnedByItsContainerOrNotAtAll)
{
    // Each reallocation of adding layers and their normal elements fails in turn. The container frees the elements
    // it registered; one it could not register must not be handed out (nothing would free it).
    constexpr int kLayers = 6;
    // The counting pass and the failing passes run these same steps, so reallocation n of the
    // count is the one that fails in pass n.
    const auto add = [](FbxLayerContainer* into, int64_t n) {
        for (int i = 0; i < kLayers; ++i) {
            // A layer that could not be made does not end the pass, so the container is also used
            // after the failure.
            if (into->CreateLayer() < 0) continue;
            // An element handed out is among the container's (one that failed half-way may be there too, freed
            // with the rest).
            const int32_t before = into->GetRegisteredElementCount();
            FbxLayerChannel* element = into->AddElementOfType(kFbxLayerNormal);
            if (element != nullptr) {
                // The check is "greater", not "one more", because AddElementOfType fills each
                // layer that lacks the type and can register several elements in one call.
                EXPECT_GT(into->GetRegisteredElementCount(), before) << "reallocation " << n << ", layer " << i;
                EXPECT_EQ(element->GetOwner(), into) << "reallocation " << n;
            }
        }
    };
    int64_t made = 0;
    {
        // This pass supplies the number of reallocations, which bounds n in the loop below.
        TessTest::FbxFailedReallocation counting(0);
        add(container, 0);
        made = counting.Made();
    }
    // With a count of zero the loop would run no pass and the test would prove nothing.
    ASSERT_GT(made, 0);
    for (int64_t n = 1; n <= made; ++n) {
        // A new container for each n starts from the same state as the counted one, so what an
        // earlier failure left behind cannot shift the count.
        FbxLayerContainer* target = FbxLayerContainer::Create(manager.Get(), "target");
        ASSERT_NE(target, nullptr);
        {
            // The inner scope ends the guard before Destroy, so freeing the elements runs outside
            // the forced failure.
            TessTest::FbxFailedReallocation failing(n);
            add(target, n);
        }
        target->Destroy();
    }
}

TEST_F(GeometryLayerTest, AddElementOfTypeFillsEveryLayerLacking)
{
    for (int i = 0; i < 3; ++i) ASSERT_EQ(container->CreateLayer(), i);
    // None of the three layers has normals yet, so this one call makes three elements and returns
    // the one of the last layer.
    FbxLayerChannel* third = container->AddElementOfType(kFbxLayerNormal);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(container->GetLayerCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(container->GetLayer(i)->GetNormals(), nullptr) << i;
    EXPECT_EQ(container->GetLayer(2)->GetNormals(), third);
    EXPECT_EQ(container->ElementCountOfType(kFbxLayerNormal), 3);

    // Every layer has normals now: a fourth layer gets them.
    FbxLayerChannel* fourth = container->AddElementOfType(kFbxLayerNormal);
    EXPECT_EQ(container->GetLayerCount(), 4);
    EXPECT_EQ(container->GetLayer(3)->GetNormals(), fourth);
    EXPECT_EQ(container->NthElementOfType(kFbxLayerNormal, 3), fourth);
    // The four normals elements have the indices 0 to 3, so 4 is one past the end.
    EXPECT_EQ(container->NthElementOfType(kFbxLayerNormal, 4), nullptr);

    // User data cannot be made without fields: an empty layer and null.
    EXPECT_EQ(container->AddElementOfType(kFbxLayerUserData), nullptr);
    EXPECT_EQ(container->GetLayerCount(), 5);
    // Types 0 and 31 lie outside the range 1 to 30 and are turned away before a layer is added.
    // The count stays 5, while the user data call above did add its layer.
    EXPECT_EQ(container->AddElementOfType(0), nullptr);
    EXPECT_EQ(container->AddElementOfType(31), nullptr);
    EXPECT_EQ(container->GetLayerCount(), 5);

    // Queries across layers.
    container->GetLayer(1)->StoreNormalElement(nullptr);
    EXPECT_EQ(container->GetLayerCountOfType(kFbxLayerNormal), 3);
    EXPECT_EQ(container->LayerIndexOfType(1, kFbxLayerNormal), 2);
    EXPECT_EQ(container->TypedIndexOfLayer(3, kFbxLayerNormal), 2);
    // A layer without the type and a layer index that does not exist give the same answer, -1.
    EXPECT_EQ(container->TypedIndexOfLayer(1, kFbxLayerNormal), -1);
    EXPECT_EQ(container->TypedIndexOfLayer(9, kFbxLayerNormal), -1);
    EXPECT_EQ(container->GetLayerOfType(2, kFbxLayerNormal), container->GetLayer(3));
    EXPECT_TRUE(container->DropElementOfType(kFbxLayerNormal, fourth));
    // The first drop emptied the slot, so the same pointer is no longer found.
    EXPECT_FALSE(container->DropElementOfType(kFbxLayerNormal, fourth));
    EXPECT_EQ(container->GetLayer(-1), nullptr);
}

TEST_F(GeometryLayerTest, DiffuseUVsMirrorTypeSixAndSlotsKeepTheirClass)
{
    FbxGeometryLayer* layer = container->GetLayer(container->CreateLayer());
    FbxUVChannel* diffuse = FbxUVChannel::Create(container, "diffuse");
    FbxUVChannel* factor = FbxUVChannel::Create(container, "factor");
    // Storing at the diffuse channel also fills type 6, so the look-up by kFbxLayerUV returns this
    // pointer without a store of its own. The factor channel has no such mirror and leaves type 6
    // alone.
    layer->StoreUVElement(diffuse, kFbxLayerTextureDiffuse);
    layer->StoreUVElement(factor, kFbxLayerTextureDiffuseFactor);
    EXPECT_EQ(layer->ElementOfType(kFbxLayerUV), diffuse);
    EXPECT_EQ(layer->GetUVs(), diffuse);
    EXPECT_EQ(layer->GetUVs(kFbxLayerTextureDiffuseFactor), factor);
    // 13 is below the first texture channel, 14, so it names no UV slot.
    EXPECT_EQ(layer->GetUVs(13), nullptr);
    // The mirrored slot is not a set of its own: three slots are filled, but the count and the
    // channel list have two entries.
    EXPECT_EQ(layer->UVSetCount(), 2);
    FbxDynArray<int32_t> channels;
    layer->UVChannelList(channels);
    ASSERT_EQ(channels.GetCount(), 2);
    EXPECT_EQ(channels[1], kFbxLayerTextureDiffuseFactor);
    EXPECT_EQ(container->FindUVElementByName("factor"), factor);
    // Names are compared with their case.
    EXPECT_EQ(container->FindUVElementByName("Factor"), nullptr);

    // A slot refuses an element of another class; the typed getters never see one.
    layer->StoreElementOfType(diffuse, kFbxLayerNormal);
    EXPECT_EQ(layer->GetNormals(), nullptr);
    // Dropping the diffuse UVs empties type 6 as well.
    EXPECT_TRUE(container->DropElementOfType(kFbxLayerTextureDiffuse, diffuse));
    EXPECT_EQ(layer->ElementOfType(kFbxLayerUV), nullptr);
    // Texture elements take a reference and the channel's data type when stored.
    FbxLayerChannel* texture = layer->CreateElementOfType(kFbxLayerTextureBump, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetChannelClass(), FbxLayerChannelClass::Texture);
    EXPECT_EQ(texture->GetRefCount(), 0);
    layer->SetTextures(kFbxLayerTextureBump, static_cast<FbxTextureChannel*>(texture));
    // Storing takes the reference, not creating: the count was 0 until SetTextures.
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_STREQ(texture->GetDataType().GetName(), "Bump");
    EXPECT_EQ(layer->CreateElementOfType(kFbxLayerUserData), nullptr);
    EXPECT_EQ(layer->CreateElementOfType(40), nullptr);
}

TEST_F(GeometryLayerTest, ContentWritesFortySevenRecords)
{
    FbxGeometryLayer* layer = container->GetLayer(container->CreateLayer());
    FbxVec4dChannel* normals = static_cast<FbxVec4dChannel*>(layer->CreateElementOfType(kFbxLayerNormal));
    const FbxVec4d n(0, 0, 1, 0);
    normals->GetDirectArray()->Add(&n, 0);
    normals->GetDirectArray()->Add(&n, 0);
    LayerStream stream;
    ASSERT_TRUE(layer->WriteContent(&stream));
    // The normals are the one element present, so the walk can use the 32 bytes of a four-double
    // vector as its value size.
    const std::vector<LayerRecordRow> rows = LayerRecordsOf(stream.Bytes(), 32);
    // Types 1 to 30 take one record each, and the 17 texture channels 14 to 30 take a second one,
    // since each can hold both a texture and a UV element.
    ASSERT_EQ(rows.size(), 30u + 17u);
    int present = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows 0 to 13 carry types 1 to 14, then the pairs complete: row 14 gives 14 + 1 / 2 = 14,
        // rows 15 and 16 give 15, and row 46 gives 14 + 33 / 2 = 30.
        const int32_t expected = i < 14 ? static_cast<int32_t>(i) + 1 : 14 + static_cast<int32_t>(i - 13) / 2;
        EXPECT_EQ(rows[i].type, expected) << i;
        present += rows[i].present ? 1 : 0;
    }
    EXPECT_EQ(present, 1);
    EXPECT_TRUE(rows[0].present);

    // The diffuse UVs are written twice (type 6 and channel 14) and read back into one element.
    FbxUVChannel* uvs = static_cast<FbxUVChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse, true));
    const FbxVec2d uv(0.5, 0.25);
    uvs->GetDirectArray()->Add(&uv, 0);
    uvs->SetName("map");
    LayerStream full;
    ASSERT_TRUE(layer->WriteContent(&full));
    FbxGeometryLayer* copy = container->GetLayer(container->CreateLayer());
    full.Rewind();
    ASSERT_TRUE(copy->ReadContent(&full));
    ASSERT_NE(copy->GetUVs(), nullptr);
    // Comparing pointers shows that the two records became one shared element, not two equal ones.
    EXPECT_EQ(copy->ElementOfType(kFbxLayerUV), copy->GetUVs());
    EXPECT_STREQ(copy->GetUVs()->GetName(), "map");
    EXPECT_EQ(copy->GetUVs()->GetDirectArray()->GetVec2dAt(0).y, 0.25);
    EXPECT_EQ(copy->GetNormals()->GetDirectArray()->GetCount(), 2);
    // Every truncation fails; a narrow stream fails the write.
    for (size_t cut = 0; cut < full.Bytes().size(); cut += 7) {
        LayerStream shortStream(std::vector<uint8_t>(full.Bytes().begin(), full.Bytes().begin() + cut));
        EXPECT_FALSE(copy->ReadContent(&shortStream)) << cut;
    }
    LayerStream narrow;
    // Even 47 records without content take 47 * 5 = 235 bytes, so a limit of 100 must run out.
    narrow.SetWriteLimit(100);
    EXPECT_FALSE(layer->WriteContent(&narrow));
}

TEST_F(GeometryLayerTest, MemoryUsageCountsEverySlot)
{
    FbxGeometryLayer* layer = container->GetLayer(container->CreateLayer());
    // A layer with no elements already reports 196, the base of the sums below.
    EXPECT_EQ(layer->MemoryUsage(), 196);
    auto* normals = static_cast<FbxVec4dChannel*>(layer->CreateElementOfType(kFbxLayerNormal));
    const FbxVec4d n(0, 0, 1, 0);
    for (int i = 0; i < 3; ++i) normals->GetDirectArray()->Add(&n, 0);
    const int32_t zero = 0;
    normals->GetIndexArray()->Add(&zero, 0);
    // Three normals of 32 bytes and one 4-byte index add 100, which makes 296.
    EXPECT_EQ(layer->MemoryUsage(), 196 + 3 * 32 + 4);
    // The diffuse UV element counts in slot 6 and slot 14.
    auto* uvs = static_cast<FbxUVChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse, true));
    const FbxVec2d uv;
    uvs->GetDirectArray()->Add(&uv, 0);
    // The texture element has the same channel type as the UV element but a slot of its own, so
    // neither replaces the other.
    auto* texture = static_cast<FbxTextureChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse, false));
    // The 100 is the normals from above, the UV value of 16 bytes counts twice, and the texture
    // element adds 12: 340 in total.
    EXPECT_EQ(layer->MemoryUsage(), 196 + 100 + 2 * 16 + 12);
    EXPECT_EQ(texture->ContentSize(), 12);
}

TEST_F(GeometryLayerTest, TexturesAndMaterialsJoinLayers)
{
    FbxObject* texture = FbxObject::Create(manager.Get(), "wood");
    FbxObject* other = FbxObject::Create(manager.Get(), "stone");
    EXPECT_EQ(container->AddTextureToLayer(texture, -1, kFbxLayerTextureDiffuse), -1);
    // The missing layers 0 to 2 are made on the way. The result is the texture's position within
    // the element, not a layer index.
    EXPECT_EQ(container->AddTextureToLayer(texture, 2, kFbxLayerTextureDiffuse), 0);
    EXPECT_EQ(container->GetLayerCount(), 3);
    // Adding the same texture again returns its existing position and stores nothing new, which is
    // why the next texture gets position 1.
    EXPECT_EQ(container->AddTextureToLayer(texture, 2, kFbxLayerTextureDiffuse), 0);
    EXPECT_EQ(container->AddTextureToLayer(other, 2, kFbxLayerTextureDiffuse), 1);
    FbxTextureChannel* element = container->GetLayer(2)->GetTextures(kFbxLayerTextureDiffuse);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetRefCount(), 1);
    EXPECT_EQ(container->TextureIndexByName("stone", 2, kFbxLayerTextureDiffuse), 1);
    EXPECT_EQ(container->TextureIndexByName("glass", 2, kFbxLayerTextureDiffuse), -1);
    // Layer 1 exists, but it was only filled in on the way to layer 2 and has no texture element.
    EXPECT_EQ(container->TextureIndexByName("stone", 1, kFbxLayerTextureDiffuse), -1);
    EXPECT_EQ(container->CountReferencedValues(2, kFbxLayerTextureDiffuse), 2);
    EXPECT_EQ(container->ReferencedTexture(1, 2, kFbxLayerTextureDiffuse), other);
    EXPECT_EQ(container->ReferencedTexture(2, 2, kFbxLayerTextureDiffuse), nullptr);
    // "Index" mode counts the distinct indices, capped by the node's textures: none without a node.
    element->SetReferenceMode(FbxLayerChannel::eIndex);
    // These are three distinct indices, 0, 2 and 5, but the cap without a node is 0. The two
    // textures still held in the direct array no longer count in this mode.
    for (int32_t i : {0, 2, 2, 5}) element->GetIndexArray()->Add(&i, 0);
    EXPECT_EQ(container->CountReferencedValues(2, kFbxLayerTextureDiffuse), 0);
    EXPECT_EQ(container->ReferencedTexture(0, 2, kFbxLayerTextureDiffuse), nullptr);

    // Materials into layers: a duplicate is refused; a second material ends "AllSame".
    FbxObject* red = FbxObject::Create(manager.Get(), "red");
    FbxObject* blue = FbxObject::Create(manager.Get(), "blue");
    EXPECT_EQ(container->AddMaterialToLayer(red, 0, nullptr, false), -1); // no node
    // With the last argument true the material goes into the layer's own element, which needs no
    // node.
    EXPECT_EQ(container->AddMaterialToLayer(red, 0, nullptr, true), 0);
    FbxMaterialChannel* materials = container->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    // A repeated material gives -1, unlike a repeated texture, which gives its existing position.
    EXPECT_EQ(container->AddMaterialToLayer(red, 0, nullptr, true), -1);
    materials->SetMappingMode(FbxLayerChannel::eAllSame);
    EXPECT_EQ(container->AddMaterialToLayer(blue, 0, nullptr, true), 1);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerChannel::eByPolygon);
    // These three queries look at the node's materials, so the two in the layer element do not
    // show up.
    EXPECT_EQ(container->MaterialCount(), 0);
    EXPECT_EQ(container->MaterialAt(0), nullptr);
    EXPECT_EQ(container->MaterialIndexByName("red"), -1);

    EXPECT_TRUE(container->ConvertMaterialsToIndexToDirect(0));
    EXPECT_EQ(materials->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    // The conversion writes one index per material in order, here 0 and 1, so the materials keep
    // their assignment.
    ASSERT_EQ(materials->GetIndexArray()->GetCount(), 2);
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(1), 1);
    // The first refusal is for an element that is already converted, the second for a layer
    // without a material element.
    EXPECT_FALSE(container->ConvertMaterialsToIndexToDirect(0));
    EXPECT_FALSE(container->ConvertMaterialsToIndexToDirect(1));
}

TEST_F(GeometryLayerTest, CopyLayersGivesIndependentElements)
{
    FbxGeometryLayer* layer = container->GetLayer(container->CreateLayer());
    auto* colors = static_cast<FbxColorChannel*>(layer->CreateElementOfType(kFbxLayerVertexColor));
    colors->SetName("paint");
    colors->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    const FbxRgbaValue red(1, 0, 0, 1);
    colors->GetDirectArray()->Add(&red, 0);
    auto* creases = static_cast<FbxDoubleChannel*>(layer->CreateElementOfType(kFbxLayerEdgeCrease));
    const double c = 0.5;
    creases->GetDirectArray()->Add(&c, 0);
    FbxObject* texture = FbxObject::Create(manager.Get(), "wood");
    container->AddTextureToLayer(texture, 0, kFbxLayerTextureSpecular);
    layer->GetTextures(kFbxLayerTextureSpecular)->SetBlendMode(3);
    layer->GetTextures(kFbxLayerTextureSpecular)->SetAlpha(0.5);
    // The UV element fills two slots of the source, so the copy has to end up with one shared
    // element in the same two slots.
    layer->CreateElementOfType(kFbxLayerTextureDiffuse, true);
    const FbxValueType types[] = {FbxValueType()};
    const char* names[] = {"x"};
    // User data needs its fields when it is made, so it is created here with one field and stored
    // by hand.
    layer->StoreUserDataElement(CreateUserDataChannel(container, "ud", 3, types, names, 1));

    FbxLayerContainer* copy = FbxLayerContainer::Create(manager.Get(), "copy");
    copy->Copy(*container);
    ASSERT_EQ(copy->GetLayerCount(), 1);
    const FbxGeometryLayer* copied = copy->GetLayer(0);
    ASSERT_NE(copied->VertexColorElement(), nullptr);
    EXPECT_NE(copied->VertexColorElement(), colors);
    EXPECT_EQ(copied->VertexColorElement()->GetOwner(), copy);
    EXPECT_STREQ(copied->VertexColorElement()->GetName(), "paint");
    EXPECT_EQ(copied->VertexColorElement()->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_EQ(copied->VertexColorElement()->GetDirectArray()->GetColorAt(0).green, 0.0);
    EXPECT_EQ(copied->EdgeCreaseElement()->GetDirectArray()->GetDoubleAt(0), 0.5);
    const FbxTextureChannel* copiedTexture = copied->GetTextures(kFbxLayerTextureSpecular);
    ASSERT_NE(copiedTexture, nullptr);
    EXPECT_EQ(copiedTexture->GetBlendMode(), 3);
    EXPECT_EQ(copiedTexture->GetAlpha(), 0.5);
    // The element is duplicated, but the texture it refers to is shared with the source.
    EXPECT_EQ(copiedTexture->GetDirectArray()->GetReferenceAt(0), texture);
    // The copied element has this general type name, while one stored through SetTextures takes
    // its channel's name, such as "Bump".
    EXPECT_STREQ(copiedTexture->GetDataType().GetName(), "LayerElementTexture");
    EXPECT_NE(copied->GetUVs(), nullptr);
    EXPECT_EQ(copied->ElementOfType(kFbxLayerUV), copied->GetUVs());
    ASSERT_NE(copied->UserDataElement(), nullptr);
    EXPECT_STREQ(copied->UserDataElement()->GetName(), "ud");
    EXPECT_EQ(copied->UserDataElement()->GetId(), 3);

    // Clearing ends the copy's elements and leaves the source's.
    copy->ClearLayers();
    EXPECT_EQ(copy->GetRegisteredElementCount(), 0);
    EXPECT_EQ(container->GetLayer(0)->VertexColorElement(), colors);
    // TearDown destroys only the fixture's container, so the copy is ended here.
    copy->Destroy();
}

TEST_F(GeometryLayerTest, ConnectionsRebindMaterialsAndMoveTextures)
{
    FbxObject* material = FbxObject::Create(manager.Get(), "red");
    ASSERT_EQ(container->AddMaterialToLayer(material, 0, nullptr, true), 0);
    FbxMaterialChannel* materials = container->GetLayer(0)->GetMaterials();
    // The node binding is kept in the storage behind the direct array, apart from the element's
    // own owner, so the test has to reach that storage.
    auto* storage = dynamic_cast<FbxMaterialChannelStorage*>(materials->GetDirectArray()->GetStorage());
    ASSERT_NE(storage, nullptr);
    // The storage stays unbound until the container has a node, although the element already
    // belongs to the container.
    EXPECT_EQ(storage->GetOwner(), nullptr);
    EXPECT_EQ(materials->GetOwner(), container);

    // Hanging the container under a node binds its material elements to the first node.
    FbxNode* node = FbxNode::Create(manager.Get(), "node");
    ASSERT_NE(node, nullptr);
    node->SetNodeAttribute(container);
    EXPECT_EQ(container->GetNode(0), node);
    EXPECT_EQ(storage->GetOwner(), container);
    EXPECT_EQ(storage->GetNodeIndex(), 0);
    // Binding the storage keeps the material that was added before there was a node.
    EXPECT_EQ(materials->GetDirectArray()->GetReferenceAt(0), material);

    // Entering a document takes the textures of the texture elements along.
    FbxObject* texture = FbxObject::Create(manager.Get(), "wood");
    container->AddTextureToLayer(texture, 0, kFbxLayerTextureDiffuse);
    FbxDocument* document = FbxDocument::Create(manager.Get(), "doc");
    ASSERT_NE(document, nullptr);
    container->SetDocument(document);
    EXPECT_EQ(container->GetDocument(), document);
    // SetDocument was not called on the texture; it got there through the texture element of layer
    // 0.
    EXPECT_EQ(texture->GetDocument(), document);
    // A second document is refused for both.
    FbxDocument* other = FbxDocument::Create(manager.Get(), "other");
    container->SetDocument(other);
    EXPECT_EQ(container->GetDocument(), document);
}

// Textures and materials are later classes: their rows get the plain object's creation routine for the test.
class LayerNodeObjectsTest : public GeometryLayerTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, since it makes the container that is attached to the
        // node below.
        GeometryLayerTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            // The old routine is saved before it is replaced; savedAllocators[i] belongs to
            // rows[i].
            savedAllocators[i] = FbxRegisteredClassAllocator(rows[i]);
            FbxSetRegisteredClassAllocator(rows[i], &FbxObject::Allocate);
        }
        node = FbxNode::Create(manager.Get(), "node");
        node->SetNodeAttribute(container);
    }
    void TearDown() override
    {
        GeometryLayerTest::TearDown();
        // The routines are registered without naming a manager, so they are put back here instead
        // of being left to end with this test's manager.
        for (int i = 0; i < 2; ++i) FbxSetRegisteredClassAllocator(rows[i], savedAllocators[i]);
    }
    FbxObject* Make(FbxClassRow row, const char* name, FbxObject* into)
    {
        return manager.Get()->CreateObject(FbxRegisteredClassId(row), name, into, nullptr);
    }

    const FbxClassRow rows[2] = {FbxClassRow::Texture, FbxClassRow::SurfaceMaterial};
    FbxAllocateCallback savedAllocators[2] = {};
    FbxNode* node = nullptr;
};

TEST_F(LayerNodeObjectsTest, IndexModeCountsTheNodeTextures)
{
    FbxObject* textures[3] = {};
    // Objects made into the node count as its textures. The one called "own" is made without a
    // parent and stays out of that count.
    for (FbxObject*& texture : textures) texture = Make(FbxClassRow::Texture, "t", node);
    ASSERT_NE(textures[2], nullptr);
    FbxObject* own = Make(FbxClassRow::Texture, "own", nullptr);
    ASSERT_EQ(container->AddTextureToLayer(own, 0, kFbxLayerTextureDiffuse), 0);
    FbxTextureChannel* element = container->GetLayer(0)->GetTextures(kFbxLayerTextureDiffuse);
    element->SetReferenceMode(FbxLayerChannel::eIndex);
    for (int32_t i : {0, 2, 2, 5}) element->GetIndexArray()->Add(&i, 0);
    // The distinct indices 0, 2 and 5 make 3, which the node's three textures just allow.
    EXPECT_EQ(container->CountReferencedValues(0, kFbxLayerTextureDiffuse), 3);
    // In this mode the position addresses the node's textures directly: 1 is not among the
    // indices, yet it gives the second texture.
    EXPECT_EQ(container->ReferencedTexture(1, 0, kFbxLayerTextureDiffuse), textures[1]);
    EXPECT_EQ(container->ReferencedTexture(3, 0, kFbxLayerTextureDiffuse), nullptr);
    element->GetIndexArray()->Clear();
    for (int32_t i : {4, 4}) element->GetIndexArray()->Add(&i, 0);
    // Index 4 is past the node's three textures but still counts as one distinct index; the cap
    // applies to the count, not to the values.
    EXPECT_EQ(container->CountReferencedValues(0, kFbxLayerTextureDiffuse), 1);
}

TEST_F(LayerNodeObjectsTest, MaterialsOfTheNodeAndMaterialContent)
{
    FbxObject* red = Make(FbxClassRow::SurfaceMaterial, "red", nullptr);
    FbxObject* blue = Make(FbxClassRow::SurfaceMaterial, "blue", nullptr);
    // With a node and the default arguments the material goes to the node, so no layer is made.
    EXPECT_EQ(container->AddMaterialToLayer(red, 0), 0);
    EXPECT_EQ(container->AddMaterialToLayer(blue, 0), 1);
    EXPECT_EQ(container->GetLayerCount(), 0);
    EXPECT_EQ(container->MaterialCount(), 2);
    EXPECT_EQ(container->MaterialAt(1), blue);
    EXPECT_EQ(container->MaterialIndexByName("blue"), 1);

    // A material element written and read back keeps live materials only; anything else becomes null.
    FbxMaterialChannel* element = CreateMaterialChannel(nullptr, "");
    FbxObject* notMaterial = FbxObject::Create(manager.Get(), "plain");
    // Registering FbxObject::Allocate gave the material rows plain objects, so it is the class
    // they were made under that sets red and blue apart from notMaterial.
    for (FbxObject* value : {red, notMaterial, blue}) element->GetDirectArray()->Add(&value, kFbxReferenceType);
    LayerStream stream;
    ASSERT_TRUE(element->WriteContent(&stream));
    FbxMaterialChannel* copy = CreateMaterialChannel(container, "");
    stream.Rewind();
    ASSERT_TRUE(copy->ReadContent(&stream));
    // The refused value keeps its place as null, so blue stays at position 2 and indices into the
    // array remain right.
    ASSERT_EQ(copy->GetDirectArray()->GetCount(), 3);
    EXPECT_EQ(copy->GetDirectArray()->GetReferenceAt(0), red);
    EXPECT_EQ(copy->GetDirectArray()->GetReferenceAt(1), nullptr);
    EXPECT_EQ(copy->GetDirectArray()->GetReferenceAt(2), blue);
    // This element was made without a container, so no container frees it; the copy belongs to the
    // fixture's container.
    element->Release();
}

} // namespace
