tess_fuzz(effect_tree LIBS tess_fxbase)
