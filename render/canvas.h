// The one door through which coordinates reach g2.
//
// g2 maps plane coordinates to device units and turns those into int by truncating x + 0.5,
// which is undefined beyond the int range; the X server then carries them as 16-bit numbers,
// and the EPS file prints them for a PostScript interpreter. A parameter file can put an axis
// at 3e38 or a dot of radius 1e30, and a huge field makes arrows reaching as far. Everything
// drawn therefore passes here and is kept inside the window widened by a margin (the "reach"):
// lines and filled triangles are clipped to it, which leaves every visible pixel as it was; a
// dot is never larger than it takes to cover the whole window; points, dots and text anchored
// outside it are left out, since nothing of them could show. Non-finite coordinates draw
// nothing. What lies wholly inside the reach is handed to g2 unchanged.
//
// All routines take plane units, read the mapping from `geometry`, and draw on device `dev`.
#pragma once

// Pixels (device units) around the window that drawing may reach; no more than X11's 16-bit
// coordinates allow for the window's size.
constexpr int reach_margin_px = 8192;

void draw_line(int dev, float x1, float y1, float x2, float y2);
void draw_filled_triangle(int dev, float x1, float y1, float x2, float y2, float x3, float y3);
void draw_filled_box(int dev, float x1, float y1, float x2, float y2);
void draw_dot(int dev, float x, float y, float radius);
void draw_point(int dev, float x, float y);
void draw_text(int dev, float x, float y, const char* text);

// A polyline: move_pen sets where the next draw_line_to starts; each draw_line_to draws from
// there (clipped like draw_line) and leaves the pen at its end, even when that lies outside.
void move_pen(int dev, float x, float y);
void draw_line_to(int dev, float x, float y);
