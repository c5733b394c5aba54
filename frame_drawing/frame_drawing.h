// Drawing straight onto a frame: text, rectangles, lines and block moves on
// the frame surface with the frame's pen and colours, each recorded in the
// frame's update list so that the next presentation shows it. Exported;
// plain cdecl functions; all do nothing (or answer 0) for a null frame or a
// frame without a surface.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/frame_record.h"

// The drawing state: background colour, pen (a GDI pen made at once; width
// 0 draws one pixel wide) and GDI background mode.
void SetFrameBackColor(FrameRecord* frame, uint32_t rgb);
void SetFramePen(FrameRecord* frame, uint32_t rgb, int32_t style, int32_t width);
void SetFrameBackMode(FrameRecord* frame, int32_t mode);

// Text in a rectangle through the frame surface's DrawText. Format bit
// 0x8000 only measures: the rectangle's bottom is set, its right edge kept,
// nothing is drawn or recorded (bit 0x4000 then lets '&' prefix).
int32_t DrawFrameText(FrameRecord* frame, HFONT font, RECT* rect, const char* text, uint32_t rgb,
                      uint32_t format);
int32_t DrawFrameTextW(FrameRecord* frame, HFONT font, RECT* rect, const wchar_t* text,
                       uint32_t rgb, uint32_t format);

void FillFrameRectBrush(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, HBRUSH brush);
void SetFrameClip(FrameRecord* frame, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Corners inclusive.
void FillFrameRect(FrameRecord* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint32_t colour);

// A rectangle's outline in the frame pen; with the XOR raster operation and
// a one-pixel pen, a focus rectangle.
BOOL DrawFrameRect(FrameRecord* frame, const RECT* rect);
// Four 16-bit values x1, y1, x2, y2, corners inclusive.
BOOL DrawFrameRectShort(FrameRecord* frame, const int16_t* corners);
// `segments` + 1 points joined by lines in the frame pen.
void DrawFramePolyline(FrameRecord* frame, const POINT* points, int32_t segments);
BOOL MoveFrameRect(FrameRecord* frame, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w,
                   int32_t h);

HDC GetFrameSurfaceDC(FrameRecord* frame);
void ReleaseFrameSurfaceDC(FrameRecord* frame, HDC dc);
// Copies the whole frame surface to the screen at the window's client
// origin; the result of releasing the screen's context.
int32_t CopyFrameToScreen(FrameRecord* frame);
