// Deflate and inflate (zlib format) between streams, files and memory, and
// LZ4 blocks. Exported, cdecl; every entry point returns a FILE_* code.
// Handles are Windows file handles positioned where the data starts; they
// are never closed here. A size of -1 (0xFFFFFFFF) means the input stream's
// whole length.
#pragma once

#include <windows.h>

#include <cstdint>

#include "io/input_file.h"
#include "io/output_file.h"

// Levels: -1 (default) or 0..9; other values are clamped to 0..9.
uint32_t CompressStream(COutputFile* out, CInputFile* in, uint32_t size, int level);
uint32_t CompressMemoryToFile(HANDLE out, const void* source, uint32_t size, int level);
uint32_t CompressFileToFile(HANDLE out, HANDLE in, uint32_t size, int level);

// Inflates compressedSize bytes of zlib stream (bytes after its end are not
// read); a stream cut short is FILE_ERR_DATA.
uint32_t DecompressStream(COutputFile* out, CInputFile* in, uint32_t compressedSize);
uint32_t DecompressMemoryToFile(HANDLE out, const void* source, uint32_t compressedSize);
uint32_t DecompressFileToFile(HANDLE out, HANDLE in, uint32_t compressedSize);
// Into memory. The output is bounded by the destination's real size: the
// size of its heap block when dest starts a block of the process heap, else
// the 0x7FFFFFF runaway guard. Output that does not fit is
// FILE_ERR_BUFFERFULL. The input handle's file pointer stands wherever the
// read-ahead left it.
uint32_t DecompressFileToMemory(void* dest, HANDLE in, uint32_t compressedSize);
// The same with the destination's size given by the caller.
uint32_t DecompressFileToMemory(void* dest, uint32_t destCapacity, HANDLE in,
                                uint32_t compressedSize);
// One zlib stream from memory into at most destSize bytes.
uint32_t DecompressMemory(void* dest, const void* source, uint32_t destSize, uint32_t sourceSize);

// A block with a 32-bit little-endian length prefix, inflated into at most
// destCapacity bytes; the code of the prefix read is returned when it fails.
uint32_t ReadCompressedBlock(void* dest, uint32_t destCapacity, HANDLE in);

// One raw LZ4 block of size bytes, written to the stream (levels as for
// deflate, mapped to LZ4's compressors).
uint32_t Lz4CompressToStream(COutputFile* out, const void* source, uint32_t size, int level);
// Decodes one LZ4 block; the destination must come out exactly capacity
// bytes long. Negative sizes, damaged blocks and short output: FILE_ERR_DATA.
uint32_t Lz4DecompressMemory(void* dest, const void* source, int32_t capacity, int32_t sourceSize);
