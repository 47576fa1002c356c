tess_bench(meshing_mesh_generator gpu LIBS tess_fwd)
