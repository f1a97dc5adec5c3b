// The process entry of the Windows program.
#include "app/program.h"
#include "platform/win32/win32.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int /*show*/) {
    // Loads the common controls the manifest asks for, so edit boxes and buttons take the
    // system's visual style.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return kestavo::StartProgram();
}
