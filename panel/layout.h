// Where every control of the panel sits, in pixels from the panel window's top-left corner.
//
// The view builds its widgets from these boxes and the end-to-end tests click and drag at
// them, so a control that moves here moves for both. Two columns of groups: on the left what
// is drawn (the function and its coefficients), on the right how (arrows, sampling, the view,
// the window, the presets); below them the actions, the status line and the mathematics.
#pragma once

namespace layout {

struct Box {
    int x, y, w, h;
    constexpr int centre_x() const { return x + w / 2; }
    constexpr int centre_y() const { return y + h / 2; }
};

constexpr int width = 640, height = 790;
constexpr const char* title = "zquiver panel";

constexpr Box menu_bar{0, 0, width, 25};

// Left column: the function and its coefficients.
constexpr Box function_group{10, 35, 305, 246};
constexpr Box function_list{20, 58, 285, 214};  // one catalogue formula a line

constexpr Box coefficient_group{10, 291, 305, 220};
constexpr int coefficient_rows[3] = {314, 368, 422};  // top of the rows of A, B and S
constexpr Box coef_text(int row) { return {55, coefficient_rows[row], 250, 24}; }
constexpr Box coef_re(int row) { return {55, coefficient_rows[row] + 27, 112, 18}; }
constexpr Box coef_im(int row) { return {193, coefficient_rows[row] + 27, 112, 18}; }
constexpr Box power_n{55, 478, 80, 24};

// Right column: how the field is drawn.
constexpr Box drawing_group{325, 35, 305, 150};
constexpr Box representation{420, 58, 200, 24};
constexpr Box sampling{420, 88, 200, 24};
constexpr Box step_text{420, 118, 70, 24};
constexpr Box step_slider{496, 121, 124, 18};
constexpr Box dot_text{420, 148, 70, 24};
constexpr Box dot_slider{496, 151, 124, 18};

constexpr Box view_group{325, 195, 305, 182};
constexpr Box x_min{400, 218, 85, 24};
constexpr Box x_max{525, 218, 85, 24};
constexpr Box y_min{400, 248, 85, 24};
constexpr Box y_max{525, 248, 85, 24};
constexpr Box zoom_in{340, 280, 88, 24};
constexpr Box zoom_out{432, 280, 88, 24};
constexpr Box reset_view{524, 280, 96, 24};
constexpr Box pan_left{340, 310, 66, 24};
constexpr Box pan_right{410, 310, 66, 24};
constexpr Box pan_up{480, 310, 66, 24};
constexpr Box pan_down{550, 310, 70, 24};
constexpr Box axis_x{400, 342, 85, 24};
constexpr Box axis_y{525, 342, 85, 24};

constexpr Box window_group{325, 387, 305, 56};
constexpr Box window_height{420, 410, 90, 24};

constexpr Box picture_group{325, 453, 305, 58};
constexpr Box presets{340, 476, 136, 24};
constexpr Box reset_picture{484, 476, 136, 24};

// The actions, the status line and the table of the function's mathematics.
constexpr Box live{10, 522, 70, 28};
constexpr Box draw{84, 522, 100, 28};
constexpr Box draw_anyway{188, 522, 130, 28};
constexpr Box start{335, 522, 95, 28};
constexpr Box stop{435, 522, 95, 28};
constexpr Box export_picture{535, 522, 95, 28};
constexpr Box status{10, 558, 620, 46};
constexpr Box explain_group{10, 614, 620, 166};
constexpr Box explain{20, 637, 600, 135};

}  // namespace layout
