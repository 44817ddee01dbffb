// The table and the JSON object of an Explanation.
//
// Loop integrals are printed the way the plotter prints its result label ("%.4f"), so that a
// reading of the label can be held against its row directly.
#include "analysis/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

// Text longer than 63 characters is cut short by snprintf; the formats used here stay well below
// that.
std::string printf_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value + 0.0);  // + 0.0 turns -0 into 0
    return text;
}

// The plotter's label format; huge values in exponent form rather than 40 digits.
std::string loop_text(double value) {
    // At 1e9 and above, "%.4f" would print every integer digit, so "%.6g" is used instead; for
    // example 2e12 prints as "2e+12".
    if (std::fabs(value) >= 1e9) return printf_text("%.6g", value);
    const std::string text = printf_text("%.4f", value);
    // A small negative value such as -0.00001 rounds to "-0.0000". The + 0.0 step only clears an
    // exact -0, so this case is handled here.
    return text == "-0.0000" ? "0.0000" : text;
}

// The loop columns: a number, or why there is none.
std::string loop_cell(const SpecialPoint& s, const std::optional<double>& value) {
    // Order matters: a value always wins, then a cut explains its absence, then zeros get "-"
    // because they carry no residue at all.
    if (value) return loop_text(*value);
    if (!s.cut.empty()) return "n/a: cut";
    return s.kind == PointKind::zero ? "-" : "n/a";
}

std::string cut_and_remark(const SpecialPoint& s) {
    std::string text = s.cut.empty() ? "" : "cut: " + s.cut;
    if (!s.remark.empty()) text += (text.empty() ? "" : "; ") + s.remark;
    return text;
}

}  // namespace

std::string polya_text(std::complex<double> residue) {
    const double flux = loop_swapped(residue), circulation = loop_conjugate(residue);
    std::string text;
    if (flux != 0) text = (flux > 0 ? "source " : "sink ") + printf_text("%.4g", std::fabs(flux));
    // The vortex part is appended after any source part, so a residue with both nonzero real and
    // imaginary parts yields "source …, vortex …".
    if (circulation != 0)
        text += (text.empty() ? "vortex " : ", vortex ") + printf_text("%.4g", std::fabs(circulation)) +
                (circulation > 0 ? " counter-clockwise" : " clockwise");
    return text.empty() ? "neither source nor vortex" : text;
}

std::string explanation_table(const Explanation& e) {
    // The header row takes part in the width calculation, so each column is at least as wide as
    // its title. The last column has no title.
    std::vector<std::vector<std::string>> rows{
        {"kind", "position", "order", "residue", "loop conjugate", "loop swapped", "Polya field", ""}};
    for (const SpecialPoint& s : e.points)
        rows.push_back({kind_name(s.kind), complex_text(s.z), s.order ? std::to_string(*s.order) : "-",
                        s.residue ? complex_text(*s.residue) : "-", loop_cell(s, s.loop_conjugate),
                        loop_cell(s, s.loop_swapped), s.residue && s.loop_swapped ? polya_text(*s.residue) : "-",
                        cut_and_remark(s)});
    std::vector<std::size_t> width(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());

    // The function line is written even when it is empty, which is what explain_picture leaves.
    // The text then starts with a blank line.
    std::string out = e.function + "\n";
    // The table, header included, is printed only when at least one point is listed.
    if (!e.points.empty()) {
        out += "\n";
        for (const auto& row : rows) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i)
                line += row[i] + (i + 1 < row.size() ? std::string(width[i] - row[i].size() + 2, ' ') : "");
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
    }
    if (!e.more.empty() || !e.notes.empty()) out += "\n";
    if (!e.more.empty()) out += "more: " + e.more + "\n";
    for (const std::string& note : e.notes) out += "note: " + note + "\n";
    return out;
}

std::string explanation_json(const Explanation& e) {
    using json = nlohmann::ordered_json;
    // Empty strings and absent numbers both become JSON null rather than "" or 0.
    auto text_or_null = [](const std::string& text) { return text.empty() ? json(nullptr) : json(text); };
    auto number_or_null = [](const std::optional<double>& v) { return v ? json(*v) : json(nullptr); };
    json points = json::array();
    for (const SpecialPoint& s : e.points)
        points.push_back({{"kind", kind_name(s.kind)},
                          {"re", s.z.real()},
                          {"im", s.z.imag()},
                          {"order", s.order ? json(*s.order) : json(nullptr)},
                          {"residue", s.residue ? json::array({s.residue->real(), s.residue->imag()}) : json(nullptr)},
                          {"loop_integral",
                           {{"conjugate", number_or_null(s.loop_conjugate)}, {"swapped", number_or_null(s.loop_swapped)}}},
                          {"cut", text_or_null(s.cut)},
                          {"remark", text_or_null(s.remark)}});
    const json measures = e.measures == Measures::conjugate ? json("conjugate")
                          : e.measures == Measures::swapped ? json("swapped")
                                                            : json(nullptr);
    const json out = {{"function", e.function}, {"points", points}, {"more", text_or_null(e.more)},
                      {"measures", measures},   {"notes", e.notes}};
    // The output is one compact line. The replace handler substitutes invalid UTF-8 in the text
    // fields instead of throwing.
    return out.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}
