// Only compiles the shared precompiled header for libraries.
