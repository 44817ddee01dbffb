// What the window needs from the X server beyond what g2 does for it. Linked into the
// program only; the unit tests link stand-ins that do nothing.
#pragma once

// Connects to the X server, retrying for up to about two seconds, and returns the connection
// (or nullptr). g2 ends the process when it cannot connect, and a loaded X server now and then
// drops a connection made right after another one closed - as when the window is rebuilt - so
// the window is opened only once the server has taken a connection again, and while that one
// is still held.
void* probe_x_server();
void release_x_probe(void* probe);

// g2 copies its off-screen image to the window at every flush; left alone, the server answers
// each copy with an event that nothing reads and that Xlib keeps queued until the window
// closes, so memory would grow with every glyph drawn.
void quiet_window_copies(int dev);
