# Blender 3.4: a 2 x 2 quad standing in the front view (X right, Z up) whose texture coordinates run from (0, 0) at
# its lower left corner to (1, 1) at its upper right, with one material whose base colour (0.9, 0.2, 0.1) is linked
# to the image texture "two.png" beside the output (8 x 8: red above blue, made by ImageMagick). Blender shows the
# picture upright on the quad, and, the texture being linked, ignores the base colour. Written as binary FBX 7.4
# beside the picture; the same picture also as OpenEXR ("two.exr", which ImageMagick here cannot write) and as
# Blender's uncompressed and run-length TGAs ("bpl.tga", "brl.tga"). Run by make-fixtures.sh in that folder:
#   blender -b --factory-startup --python tests/data/blender/fbx_texture_orientation.py -- \
#       "$PWD/tests/data/player/texture-orientation/quad.fbx"
import os
import sys

import bpy

out = os.path.abspath(sys.argv[sys.argv.index("--") + 1])
folder = os.path.dirname(out)

bpy.ops.wm.read_factory_settings(use_empty=True)
mesh = bpy.data.meshes.new("Quad")
mesh.from_pydata([(-1, 0, -1), (1, 0, -1), (1, 0, 1), (-1, 0, 1)], [], [(0, 1, 2, 3)])
uv = mesh.uv_layers.new(name="UVMap")
for loop, corner in zip(mesh.loops, ((0, 0), (1, 0), (1, 1), (0, 1))):
    uv.data[loop.index].uv = corner
quad = bpy.data.objects.new("Quad", mesh)
bpy.context.scene.collection.objects.link(quad)


# ImageMagick's picture (make-fixtures.sh), and Blender's own OpenEXR and bottom-left TGAs of it.
image = bpy.data.images.load(os.path.join(folder, "two.png"))
for name, file_format in (("two.exr", "OPEN_EXR"), ("bpl.tga", "TARGA_RAW"), ("brl.tga", "TARGA")):
    copy = bpy.data.images.new(name, 8, 8, float_buffer=file_format == "OPEN_EXR")
    copy.pixels = image.pixels[:]
    copy.filepath_raw = os.path.join(folder, name)
    copy.file_format = file_format
    copy.save()

material = bpy.data.materials.new("Skin")
material.use_nodes = True
bsdf = material.node_tree.nodes["Principled BSDF"]
bsdf.inputs["Base Color"].default_value = (0.9, 0.2, 0.1, 1.0)
texture = material.node_tree.nodes.new("ShaderNodeTexImage")
texture.image = image
material.node_tree.links.new(texture.outputs["Color"], bsdf.inputs["Base Color"])
mesh.materials.append(material)

# The axes are turned in the vertices (no node turns them), so every road shows the quad standing.
bpy.ops.export_scene.fbx(filepath=out, path_mode="RELATIVE", embed_textures=False, bake_space_transform=True)
