#!/bin/sh
# Writes the pictures of the texture-orientation test into this folder: one 8 x 8 picture (red above blue; grey
# 80 % above grey 20 % for the grey TGA kinds; magenta above green for the tint check) in every image format the
# README lists, made by ImageMagick 6.9, then Blender 3.4's quad and its OpenEXR copy of the picture
# (tests/data/blender/fbx_texture_orientation.py). Run from the repository's root:
#   sh tests/data/player/texture-orientation/make-fixtures.sh
#
# ImageMagick writes a TGA's rows in its own top-first order and only labels them with the origin "-orient" names:
# a bottom-left file is therefore made from the flipped picture (its first row is the picture's bottom, as the
# format and every other writer have it; ffmpeg and Blender read these files upright). The two "b*.tga" files are
# Blender's own bottom-left TGAs of the picture.
set -e
cd "$(dirname "$0")"
TWO="-size 8x4 xc:red -size 8x4 xc:blue -append"
GREY="-size 8x4 xc:gray80 -size 8x4 xc:gray20 -append"
convert $TWO PNG24:two.png
convert -size 8x4 xc:magenta -size 8x4 xc:lime -append PNG24:mag.png
convert $TWO -quality 95 two.jpg
convert $TWO BMP3:two.bmp
convert $TWO -compress None two.tif
convert $TWO two.gif
convert $TWO -define dds:compression=none two.dds
convert $TWO two.hdr
convert $TWO -flip -orient BottomLeft -type TrueColor -compress None pbl.tga
convert $TWO -orient TopLeft -type TrueColor -compress None ptl.tga
convert $TWO -flip -orient BottomLeft -type TrueColor -compress RLE rbl.tga
convert $TWO -orient TopLeft -type TrueColor -compress RLE rtl.tga
convert $TWO -flip -orient BottomLeft -type Palette -compress None mbl.tga
convert $TWO -flip -orient BottomLeft -type Palette -compress RLE mrl.tga
convert $GREY -flip -orient BottomLeft -colorspace Gray -compress None gbl.tga
convert $GREY -orient TopLeft -colorspace Gray -compress RLE grl.tga
blender -b --factory-startup --python ../../../data/blender/fbx_texture_orientation.py -- "$PWD/quad.fbx"
