# Blender 3.4: a cube with two materials, each with an image texture on its base colour, exported as binary
# FBX 7.4. The images are written beside the output into "textures_tmp" and removed after the export, so the file
# names a folder that does not exist on other machines: readers must find the textures through the relative names.
#   blender -b --factory-startup --python tests/data/blender/fbx_textured.py -- tests/data/fbx/blender_textured_74.fbx
import os
import shutil
import sys

import bpy

out = os.path.abspath(sys.argv[sys.argv.index("--") + 1])
texdir = os.path.join(os.path.dirname(out), "textures_tmp")
os.makedirs(texdir, exist_ok=True)

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_cube_add()
cube = bpy.context.active_object
cube.name = "Box"
for name, colour in (("Wood", (0.6, 0.4, 0.2, 1.0)), ("Stone", (0.5, 0.5, 0.5, 1.0))):
    image = bpy.data.images.new(name, 4, 4)
    image.generated_color = colour
    image.filepath_raw = os.path.join(texdir, name.lower() + ".png")
    image.file_format = "PNG"
    image.save()
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    bsdf = material.node_tree.nodes["Principled BSDF"]
    texture = material.node_tree.nodes.new("ShaderNodeTexImage")
    texture.image = image
    material.node_tree.links.new(texture.outputs["Color"], bsdf.inputs["Base Color"])
    cube.data.materials.append(material)
for i, polygon in enumerate(cube.data.polygons):
    polygon.material_index = 0 if i < 3 else 1

bpy.ops.export_scene.fbx(filepath=out, path_mode="RELATIVE", embed_textures=False)
shutil.rmtree(texdir)
