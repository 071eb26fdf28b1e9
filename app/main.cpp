#include <windows.h>

#include "app/start.h"
#include "runtime/process.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return rt::RunProgram(app::StartRoutine); }
