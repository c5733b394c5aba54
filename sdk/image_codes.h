// Result codes of the image operations and of image filters' operations
// (0 is success; a filter's own nonzero code passes through the library
// unchanged), and the bits of a filter's write-depth mask.
#pragma once

enum ImageResult {
    IMG_OK = 0,
    IMG_ERR_NOMEM = 1,           // memory or a stream object could not be allocated
    IMG_ERR_OPEN = 2,            // the input file could not be opened
    IMG_ERR_CREATE = 3,          // the output file could not be created
    IMG_ERR_UNKNOWN_FORMAT = 5,  // no filter recognises the data
    IMG_ERR_NO_STREAM = 7,       // no stream given and none open
    IMG_ERR_NOT_SUPPORTED = 8,   // the filter cannot do this
    IMG_ERR_NOT_READY = 9,       // no filter or no stream
    IMG_ERR_DEPTH = 10,          // the filter does not accept this pixel depth
    IMG_ERR_SOURCE_DEPTH = 12,   // the picture's depth is below 8 bits
    IMG_ERR_SIZE = 13,           // the frame size differs from the picture's size
    IMG_ERR_PARAM = 14,          // a required argument is missing or not positive
    IMG_ERR_NO_FILTER = 15,      // no filter selected for writing
    IMG_ERR_BUSY = 17,           // an input stream is already open
};

// Bits of GetWriteDepths.
enum WriteDepthBits {
    WRITE_DEPTH_8 = 0x04,
    WRITE_DEPTH_15 = 0x08,
    WRITE_DEPTH_16 = 0x10,
    WRITE_DEPTH_24 = 0x20,
    WRITE_DEPTH_32 = 0x40,
};
