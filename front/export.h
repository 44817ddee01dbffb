// Exporting the plotter's finished EPS picture to PNG or PDF with ghostscript, which is run
// without a shell.
//
// Ghostscript reads its output name as more than a name: a leading '|' pipes the picture into
// a shell command (even under -dSAFER), a leading '%' names one of its devices, and a '%'
// anywhere starts a page-number format. So gs is only ever given an absolute path, with every
// '%' doubled. It writes a fresh file beside the output, which replaces the output only when
// gs has succeeded: a failed export leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `output`, a file name the user gave (relative to the current directory), as an absolute path:
// its directory with links and dots resolved, then its last component as it is. Returns "" and
// sets `absolute`, or one line saying why the directory cannot be used.
std::string absolute_output(const std::string& output, std::string& absolute);

// The ghostscript command line that converts `eps_path` into `gs_output`, an absolute path:
// PNG at `dpi` dots per inch when `png`, else PDF.
std::vector<std::string> gs_command(const std::string& eps_path, const std::string& gs_output, bool png, int32_t dpi);

// What to export, and with which program.
struct ExportRequest {
    std::string eps_path;        // the finished picture
    std::string output;          // the file to write, as the user named it; .png is PNG, else PDF
    int32_t dpi = 72;            // PNG resolution
    std::string program = "gs";  // looked up in PATH; the tests put a stand-in here
};

// Converts the picture, once picture_problem finds nothing wrong with it, and checks that
// ghostscript made a picture: a PNG whose header gives it a size, or a PDF from its header to
// its %%EOF. Returns "" or one line saying what failed; on failure `output` is untouched and
// nothing is left beside it.
std::string export_picture(const ExportRequest& request);

// Whether the EPS file at `path` holds a finished picture: it ends with the EPS trailer
// "%%EOF", which the plotter writes when it closes the file. Something other than a regular
// file of that name (a FIFO, a directory) is not_a_file.
enum class EpsState { missing, not_a_file, unfinished, finished };
EpsState eps_state(const std::string& path);

// Why the EPS file at `path` (the plotter's zquiver.eps) is not a whole picture the plotter
// finished, or "": it must be finished (eps_state), begin with an EPS header and a bounding box
// of positive size, and end its last page before the trailer. When the directory's run record
// says how the plotter that wrote it ended, that end must have saved the picture, and the file
// must be the very one it left (same size and time), not one cut or appended to since.
std::string picture_problem(const std::string& path);

// Why the file at `path` is not the picture ghostscript was asked for, or "": a PNG must have
// the PNG signature and a header chunk of non-zero width and height, a PDF must begin with
// "%PDF-" and end with "%%EOF".
std::string output_problem(const std::string& path, bool png);

// Runs argv[0], looked up in PATH, with the arguments as given (no shell), and waits. Returns
// its exit status, or -1 with `why` set when it could not be run or was killed. With `output`,
// what the program writes to its standard output and error (its first 64 KiB) goes there;
// otherwise they are this process's own.
int run_program(const std::vector<std::string>& argv, std::string& why, std::string* output = nullptr);
