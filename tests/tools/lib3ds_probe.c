/* Prints what lib3ds reads from a .3ds file, one fact a line, for the 3DS writer's read-back tests:
 *   mesh NAME POINTS FACES, then "p X Y Z" per point and "f A B C SMOOTHING MATERIAL" per face
 *   material NAME R G B (diffuse)
 *   light NAME X Y Z R G B
 *   camera NAME X Y Z
 *   frames N
 *   node NAME FRAME X Y Z   (the node's evaluated matrix translation at frames 0 and N)
 * Build: cc lib3ds_probe.c -l3ds -lm -o lib3ds_probe */
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/material.h>
#include <lib3ds/light.h>
#include <lib3ds/camera.h>
#include <lib3ds/node.h>
#include <stdio.h>

static void print_nodes(Lib3dsNode* node, int frame)
{
    for (; node; node = node->next) {
        if (node->type == LIB3DS_OBJECT_NODE)
            printf("node %s %d %g %g %g\n", node->name, frame, node->matrix[3][0], node->matrix[3][1], node->matrix[3][2]);
        print_nodes(node->childs, frame);
    }
}

int main(int argc, char** argv)
{
    Lib3dsFile* file;
    Lib3dsMesh* mesh;
    Lib3dsMaterial* material;
    Lib3dsLight* light;
    Lib3dsCamera* camera;
    unsigned i;
    if (argc < 2) return 2;
    file = lib3ds_file_load(argv[1]);
    if (!file) {
        printf("error loading\n");
        return 1;
    }
    for (mesh = file->meshes; mesh; mesh = mesh->next) {
        printf("mesh %s %u %u\n", mesh->name, (unsigned)mesh->points, (unsigned)mesh->faces);
        for (i = 0; i < mesh->points; ++i)
            printf("p %g %g %g\n", mesh->pointL[i].pos[0], mesh->pointL[i].pos[1], mesh->pointL[i].pos[2]);
        for (i = 0; i < mesh->faces; ++i)
            printf("f %u %u %u %u %s\n", mesh->faceL[i].points[0], mesh->faceL[i].points[1], mesh->faceL[i].points[2],
                   (unsigned)mesh->faceL[i].smoothing, mesh->faceL[i].material);
    }
    for (material = file->materials; material; material = material->next)
        printf("material %s %g %g %g\n", material->name, material->diffuse[0], material->diffuse[1], material->diffuse[2]);
    for (light = file->lights; light; light = light->next)
        printf("light %s %g %g %g %g %g %g\n", light->name, light->position[0], light->position[1], light->position[2],
               light->color[0], light->color[1], light->color[2]);
    for (camera = file->cameras; camera; camera = camera->next)
        printf("camera %s %g %g %g\n", camera->name, camera->position[0], camera->position[1], camera->position[2]);
    printf("frames %d\n", (int)file->frames);
    lib3ds_file_eval(file, 0.0f);
    print_nodes(file->nodes, 0);
    lib3ds_file_eval(file, (float)file->frames);
    print_nodes(file->nodes, (int)file->frames);
    lib3ds_file_free(file);
    return 0;
}
