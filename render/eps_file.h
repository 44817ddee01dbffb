// zquiver.eps on disk.
//
// g2 opens its EPS device by name and writes through its own stdio stream: a name that is a
// symbolic link sends the picture to the link's target, a failed write goes unnoticed, and a
// later write lands after the gap as if nothing were missing. So g2 is handed a private
// in-memory file instead (a memfd, named through /proc/self/fd), and what g2 writes there is
// passed on to zquiver.eps here, with every write checked. zquiver.eps itself is always a
// fresh file, made under a temporary name and renamed into place: the rename replaces a
// regular file's name and never writes into what was there. Anything else by that name (a
// symbolic link, a directory) is left alone and the picture is not saved.
//
// A picture that cannot be saved, wholly or in part, is reported once on standard error, and
// nothing more of it is written: a file cut short stays without its trailer, so that no
// reader takes it for a whole picture.
#pragma once

// Starts the file of a new picture; returns the name g2_open_EPSF_CLIP must open.
const char* begin_eps_picture();

// Passes on to zquiver.eps what g2 has written since the last call.
void pass_eps_output();

// After g2_close of the EPS device: passes on the rest (the trailer) and closes the file.
void end_eps_picture();

// False once the picture begun last could not be saved whole; true before any picture.
bool eps_picture_saved();

// Back to the state of process start (no picture, nothing unsaved); for the unit tests.
void reset_eps_picture();
