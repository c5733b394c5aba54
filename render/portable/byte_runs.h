// Byte run-length coding of pixel data that callers pass and receive: a
// stream of tokens, each starting with a control byte c. c = 0 ends the
// stream; 1..127 repeats the next pixel c times; 129..255 is followed by
// c - 128 literal pixels (128 carries none). Pixels are 1, 2 or 3 bytes,
// chosen by a mode word: bit 4 (three bytes) wins over bit 2 (two bytes),
// bit 2 over bit 1 (one byte); a mode with none of them codes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quarls {

// Bytes per pixel of a mode word: 3, 2, 1, or 0 when nothing is coded.
int ByteRunPixelBytes(uint32_t mode);

struct ByteRunsDecoded {
    size_t written;  // bytes written to the destination
    bool overrun;    // the stream held more than the capacity: decoding stopped there
    bool truncated;  // the source ended before the end byte
};

// Decodes a stream of at most sourceSize bytes (SIZE_MAX when the caller
// does not know it) into at most capacity bytes. The destination is filled
// up to the capacity when the stream holds more; nothing past either end is
// touched.
ByteRunsDecoded DecodeByteRuns(uint8_t* dest, size_t capacity, const uint8_t* source,
                               size_t sourceSize, uint32_t mode);

// Codes the whole pixels of `count` source bytes (a shorter remainder is
// dropped) followed by the end byte, and returns the bytes written. dest
// must hold MeasureByteRuns(source, count, mode) bytes. A mode that codes
// nothing writes nothing and gives 0.
size_t EncodeByteRuns(uint8_t* dest, const uint8_t* source, size_t count, uint32_t mode);

// The number of bytes EncodeByteRuns writes for the same input.
size_t MeasureByteRuns(const uint8_t* source, size_t count, uint32_t mode);

}  // namespace quarls
