// The main window: its description, its controls by role and the pictures the
// handlers set on them.
#pragma once
#include "runtime/form.h"

namespace form {

// The controls by role. The values index the control table in main_window.cpp, which
// keeps the stored order and the stored names.
inline constexpr rt::Timer kColourTimer{0};          // 500 ms, recolours the contact label
inline constexpr rt::TransparentLabel kContactLabel{1};
inline constexpr rt::PictureBox kBanner{2};          // pressed: the shell opens an address
inline constexpr rt::Label kPeriodLabel{3};          // the unit beside the period box
inline constexpr rt::EditBox kPeriodBox{4};          // the click period the user types
inline constexpr rt::Label kTitleLabel{5};           // the title of the window found
inline constexpr rt::Timer kClickTimer{6};           // the typed period while clicking
inline constexpr rt::Button kStartStopButton{7};
inline constexpr rt::Timer kPollTimer{8};            // 150 ms while dragging
inline constexpr rt::EditBox kHandleBox{9};          // hidden: the target handle as text
inline constexpr rt::PictureBox kCrosshair{10};      // dragged out to pick a target
inline constexpr int kControlCount = 11;

const rt::FormDesc& MainWindow();

// JPEG files, byte for byte.
rt::Bytes ArrowPicture();          // 67 x 67, 11,032 bytes; also the crosshair's stored picture
rt::Bytes BareCrosshairPicture();  // 67 x 67, 9,060 bytes
rt::Bytes BannerPicture();         // 90 x 22, 2,206 bytes

}  // namespace form
