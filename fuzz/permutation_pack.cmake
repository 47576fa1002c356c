tess_fuzz(permutation_pack LIBS tess_fwd)
