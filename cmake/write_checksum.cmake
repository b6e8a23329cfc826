# cmake -DFILE=<file> -P write_checksum.cmake: writes the SHA-256 of <file> to <file>.sum, only the
# digest (no path), so that the same header gives the same checksum file in every build folder.
file(SHA256 "${FILE}" digest)
file(WRITE "${FILE}.sum" "${digest}\n")
