// Resource identifiers of the main window's artwork (shared by C++ and the .rc script).
#pragma once

#define IDI_APP 1
#define IDC_ARROW_POINTER 101
#define IDR_ARROW_PICTURE 201
#define IDR_BARE_CROSSHAIR_PICTURE 202
#define IDR_BANNER_PICTURE 203
