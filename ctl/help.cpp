// The help texts; see help.h.
#include "ctl/help.h"

// help_text builds a fresh std::string from a raw string literal on each call, so callers may keep
// or change the result freely. Every text starts at its Usage line with no blank line before it
// and ends with a newline, so main can pass it straight to fputs without adding anything. main
// calls this with inv.help_topic both for 'help COMMAND' and for --help.
std::string help_text(Command command) {
    // Each case returns, and default catches every value that has no case of its own,
    // Command::help among them, so control never reaches the end of the function without a return.
    // A new command shows the overview until it is given a case here.
    switch (command) {
        // The start text does not repeat plot's options; it points to 'zquiver-ctl plot --help'
        // and lists only its extras: --plotter, and again -t, -C and -h. An option that belongs to
        // start alone must be added here by hand. An option added to plot needs no change in this
        // text.
        case Command::start:
            return R"(Usage: zquiver-ctl start [OPTION]...
Start the zquiver plotter in DIR unless one is running there already, then
send it a picture and wait until it has read it. The plotter runs detached;
its messages go to DIR/zquiver.log. It needs an X display (DISPLAY).

Takes every option of 'zquiver-ctl plot' (see 'zquiver-ctl plot --help'), and
      --plotter PATH         the plotter to run (default: $ZQUIVER_PLOTTER, else
                             the zquiver next to zquiver-ctl, else the first
                             on the PATH)
  -t, --timeout SECONDS      how long to wait for the plotter (default 2)
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Exit status: 0 when the plotter runs and has begun to draw the picture, 2 on
a usage error or a picture the plotter refused, 1 on any other failure.
)";
        // The function numbers 1 to 11, the representation numbers 0 to 5, the limits 200000 and
        // 300000, the 10-pixel margin and the default time-out of 2 are plain text. Nothing ties
        // them to the values the parser and the checks use, so a change to any of those values
        // must be copied here. The closing paragraph on locking matches lock_wait_ms in main:
        // twice the time-out plus 1000 ms.
        case Command::plot:
            return R"(Usage: zquiver-ctl plot [OPTION]...
Send a picture to the plotter running in DIR and wait until it has begun to
draw it. Values not given keep what zquiver-ctl last sent in DIR (remembered
in DIR/.zquiver-ctl-state), or else those of the default picture, the preset
two-poles; --reset starts from the default picture instead. When the function
changes, the values kept from the last picture are listed.

The picture:
  -p, --preset NAME          start from a named picture ('zquiver-ctl presets')
  -f, --function F           f(z), by number or name:
                               1 z^n            A z^n
                               2 exp            A exp(B z)
                               3 sin            A sin(B z)
                               4 cos            A cos(B z)
                               5 sqrt           A sqrt(z)
                               6 log            A log(z + S)
                               7 pole           A/(z^n - B)
                               8 sqrt-poly      A sqrt(z^n - B)
                               9 inv-sqrt-poly  A/sqrt(z^n - B)
                              10 exp-pole       A exp(B/z^n)
                              11 inv-sin-pole   A/sin(B/z^n)
  -A, --coef-a Z             the coefficient A; in the unit-* representations
                             its real part is also the length of every arrow
  -B, --coef-b Z             the coefficient B
  -S, --shift Z              the shift S of log(z + S)
  -n, --power N              the exponent n
                             complex numbers are written 1+2i, -0.5i, 3, 2-i
  -r, --representation R     the vector drawn for w = f(z), by number or name:
                               0 field           w
                               1 conjugate       conj(w), the Polya field
                               2 swapped         (Im w, Re w)
                               3 unit-field      w, 4 unit-conjugate,
                                 5 unit-swapped: the same directions with
                                 arrows of length Re A
  -v, --view X0,X1,Y0,Y1     the rectangle of the plane shown, X0<X1, Y0<Y1
      --axes X,Y             where the vertical and horizontal axes are drawn
  -s, --sampling S           grid, rings (around 0), random, or none
  -g, --step H               the spacing of the samples, plane units (> 0)
  -d, --dot-radius R         the radius of the dots that mark zeros and
                             poles, plane units

The window, in pixels:
      --height PX            the height; the width follows the view's aspect
      --top PX               the top edge
      --screen-left PX       the window's right edge lies 10 pixels left of
      --screen-width PX        screen-left + screen-width; the screen's width
                             is that of the display in DISPLAY unless given
                             A window that does not fit on the screen is
                             refused unless --force is given.

Control:
      --force                draw even a sampling of more than 200000 glyphs,
                             a flow line of more than 300000 steps each way
                             (about 17 s), or a window the screen cannot show
      --reset                start from the default picture, not the
                             remembered one
      --dry-run              print the parameter file instead of sending it
  -t, --timeout SECONDS      how long to wait for the plotter (default 2)
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Examples:
  zquiver-ctl plot --function sin -B 1 --view -6,6,-3,3
  zquiver-ctl plot --preset essential --step 0.02
  zquiver-ctl plot -r conjugate -A 0.05 --sampling rings

Commands in one directory run one at a time: one waits up to twice --timeout
and a second for another to finish.

Exit status: 0 when the plotter has begun to draw the picture, 2 on a usage
error or a picture the plotter cannot draw or refused, 1 on any other failure:
no plotter running in DIR (nothing is sent), the plotter ended, or it did not
read or begin to draw the picture within --timeout (a plotter still busy with
the last picture reads the file when it is done).
)";
        // explain names plot's picture options one by one instead of pointing to them wholesale. A
        // picture option added to plot, which resolve_picture also hands to explain, must be added
        // to this list as well. The JSON shape written out here has to follow explanation_json by
        // hand.
        case Command::explain:
            return R"(Usage: zquiver-ctl explain [OPTION]...
Say where the picture's function has its zeros, poles, branch points and
essential singularities inside the view, with their orders, residues and cuts,
and what a closed button-2 path round each pole alone measures: in the
conjugate representation -2 pi Im Res (the circulation of the Polya field), in
the swapped one 2 pi Re Res (its flux). Families without end, such as the
zeros of sin, are listed up to --limit and then counted or described.

The picture is the one 'zquiver-ctl plot' would send with the same options:
the options over a preset over the picture last sent in DIR, or the default.
Nothing is sent and no plotter or display is needed. Takes the picture options
of 'zquiver-ctl plot' (--preset, --function, --coef-a, --coef-b, --shift,
--power, --view, --axes, --representation, --sampling, --step, --dot-radius,
--height, --top, --screen-left, --screen-width, --reset; see 'zquiver-ctl
plot --help'), and
      --json                 print one JSON object instead of the table:
                             {"function", "points": [{"kind", "re", "im",
                             "order", "residue": [re, im], "loop_integral":
                             {"conjugate", "swapped"}, "cut", "remark"}],
                             "more", "measures", "notes"}, null where absent
      --limit N              list at most N points (default 40)
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Examples:
  zquiver-ctl explain --preset two-poles
  zquiver-ctl explain --function inv-sin-pole -A 1 -B 1 -n 1 --limit 10

Exit status: 0 on success, 2 on a usage error or a picture the plotter cannot
draw, 1 on any other failure.
)";
        // stop's exit status differs from the others: a missing plotter is 1 here, and success
        // needs both exit status 0 from the plotter and a finished DIR/zquiver.eps.
        case Command::stop:
            return R"(Usage: zquiver-ctl stop [OPTION]...
Tell every plotter working in DIR to save its picture to DIR/zquiver.eps and
exit, and wait until each has.

  -t, --timeout SECONDS      how long to wait for the plotter (default 2)
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Exit status: 0 when the plotter stopped with status 0 and left a finished
DIR/zquiver.eps, 1 when none was running, it failed, or the picture was not
saved, 2 on a usage error.
)";
        // presets takes no DIR and states no exit status, because main handles it before
        // resolve_dir and lock_directory. list_presets always returns 0, and only a usage error
        // ends with 2.
        case Command::presets:
            return R"(Usage: zquiver-ctl presets
List the named pictures that 'zquiver-ctl plot --preset NAME' draws, each
with the options it stands for.

  -h, --help                 show this help and exit
)";
        // The file name is the first argument, before any option, and run_export passes inv.output
        // through unchanged. It is therefore relative to the current directory while the EPS is
        // read from DIR, as the text warns.
        case Command::export_picture:
            return R"(Usage: zquiver-ctl export FILE.png|FILE.pdf [OPTION]...
Convert the finished picture DIR/zquiver.eps to a PNG or PDF file with
ghostscript. The plotter finishes the file when it stops ('zquiver-ctl stop');
the picture being drawn is still open and is not exported, and neither is a
file that is damaged, cut short, or changed since the plotter finished it.

FILE is taken relative to the current directory, not to DIR. It is replaced
only when the conversion succeeds; a failed export leaves it as it was.

      --dpi N                PNG only: the resolution (default 72: one pixel
                             per window pixel; 144 for a sharper picture);
                             a PDF keeps the picture's lines and ignores it
  -C, --dir DIR              the plotter's directory (default: current)
  -h, --help                 show this help and exit

Exit status: 0 on success, 2 on a usage error, 1 on any other failure.
)";
        // This is the overview for Command::none, shown when no command is named or a help topic
        // has no case of its own. Its command list has to follow the commands main dispatches. It
        // ends with the same 0, 2 and 1 exit statuses that exit_ok, exit_usage and exit_failure
        // encode in main.
        default:
            return R"(Usage: zquiver-ctl [-C DIR] COMMAND [OPTION]...
Drive the zquiver plotter, which draws complex functions as vector fields,
through its parameter file in DIR (default: the current directory).

Commands:
  start      start the plotter in DIR unless one is running, then plot
  plot       send a new picture to the plotter
  explain    the zeros, poles and residues of a picture, and what a closed
             button-2 path round each pole measures
  stop       tell the plotter to save zquiver.eps and exit
  presets    list the named pictures
  export     convert the finished zquiver.eps to PNG or PDF
  help       show the help of a command

Options:
  -C, --dir DIR              work in DIR instead of the current directory
  -h, --help                 show this help and exit

Run 'zquiver-ctl COMMAND --help' for the options of a command.
Exit status: 0 on success, 2 on a usage error, 1 on any other failure.
)";
    }
}
