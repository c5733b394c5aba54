// The run-length form of image pixels, in which transparent pixels are not
// stored. h = image height; words are 32-bit little-endian:
//
//   0            total size of the block in bytes, this word included
//   4 + 8 x r    row r: offset of its control bytes, counted from byte 4
//   8 + 8 x r    row r: offset of its first stored pixel, counted from byte 4
//   4 + 8 x h    the control bytes of every row, row after row
//   then         the stored pixels of every row, row after row, native form
//
// A row's control bytes are pairs (skip, run) that cover exactly its width:
// skip pixels of the transparent colour, then run stored pixels. Counts
// above 255 are split: a skip as (255, 0) pairs, a run as (..., 255) then
// (0, ...) pairs.
//
// The encoder fills slots 12 and 13 of the ordinary routine tables; the
// routines that draw from this form are the run-length routine tables
// (RunLengthPixelRoutines in routine_table.h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace quarls {

// Bytes before the control stream: the total and the row table.
inline uint64_t RunLengthHeaderBytes(int32_t height) { return 4 + 8 * uint64_t(height); }

// Slot 12: walks the w x h pixels (rowStep bytes from row to row) and writes
// {total, control offset, pixel offset} to outSizes; returns the total, or 0
// when outSizes or the rows are missing or the total needs more than 31 bits.
template <int DepthIndex>
int32_t MeasureRunsAt(uint32_t* outSizes, const uint8_t* firstRow, int32_t w, int32_t h,
                      int32_t rowStep, uint32_t key);

// Slot 13: encodes the same pixels into outBlock, whose first three words
// hold what MeasureRuns gave (the block may have been its out record). 1
// when done; 0, with nothing written, when those words leave no room in the
// order of the layout; the encoding stops rather than write past the total.
template <int DepthIndex>
int32_t EncodeRunsAt(uint8_t* outBlock, const uint8_t* firstRow, int32_t w, int32_t h,
                     int32_t rowStep, uint32_t key);

// Whether a block of outside data can be drawn: its total lies within the
// available bytes and holds the row table; the first row's streams start
// after the table, control bytes before stored pixels; every row starts
// where the one before ended (as the row table says) and its pairs cover
// exactly the width without any pair stepping past it; no control byte runs
// into the stored pixels and no stored pixel lies past the total. A block
// that passes is safe to draw with every run-length routine and any
// rectangle inside the image.
bool ValidateRunLengthBlock(const uint8_t* block, size_t available, int32_t width, int32_t height,
                            int32_t bytesPerPixel);

}  // namespace quarls
