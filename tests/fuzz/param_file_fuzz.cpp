// Fuzz target: the parameter-file reader on any bytes.
//
// Whatever the file holds, the reader either fills all 23 fields, stops after a first value of
// 0, or reports one fault as one line of plain text. A set it accepted, written back out by
// format_params, reads again to the same bits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run/param_file.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "param_file_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

struct Read {
    ParseOutcome outcome;
    ParamSet params;
    ParseFailure why;
};

// A record with `fill` in every byte.
ParamSet filled(unsigned char fill) {
    ParamSet p;
    std::memset(&p, fill, sizeof p);
    return p;
}

// Reads `text` into a record prefilled with `fill`, so that a field the reader left alone
// shows up as a difference between two fills.
Read read_text(const std::string& text, unsigned char fill) {
    Read r{};
    r.params = filled(fill);
    std::FILE* f = text.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (f == nullptr) fail("cannot open the text as a file");
    r.outcome = parse_params(f, r.params, r.why);
    std::fclose(f);
    return r;
}

bool same_bits(const ParamSet& a, const ParamSet& b, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i)
        if (param_int(a, i) != param_int(b, i)) return false;
    return true;
}

bool one_plain_line(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Read a = read_text(text, 0x00);
    const Read b = read_text(text, 0xa5);
    if (a.outcome != b.outcome) fail("the outcome depends on the record's previous contents");

    switch (a.outcome) {
        case ParseOutcome::failed: {
            if (a.why.line < 1) fail("a fault without a line number");
            const std::string said = describe(a.why);
            if (said != describe(b.why)) fail("the diagnostic depends on the record's previous contents");
            if (!one_plain_line(said)) fail("the diagnostic is not one line of plain text:", visible_text(said));
            return 0;
        }
        case ParseOutcome::stop:
            if (a.params.keep_running != 0 || b.params.keep_running != 0) fail("a stop that is not 0");
            if (!same_bits(b.params, filled(0xa5), 1, param_count))
                fail("a stop wrote fields beyond the first");
            return 0;
        case ParseOutcome::complete: break;
    }
    if (!same_bits(a.params, b.params, 0, param_count)) fail("a complete read left a field unwritten");
    if (a.params.keep_running == 0) fail("a complete read whose first value is 0");

    // Written back out and read again: the same 32 bits in every field.
    const std::string written = format_params(a.params);
    const Read again = read_text(written, 0x5a);
    if (again.outcome != ParseOutcome::complete) fail("format_params wrote an unreadable file:", describe(again.why));
    if (!same_bits(again.params, a.params, 0, param_count)) fail("a value did not survive writing and reading:", written);
    return 0;
}
