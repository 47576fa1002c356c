tess_fuzz(alembic_archive LIBS tess_fbx)
