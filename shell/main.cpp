// The program's entry: the platform runs the application object, which the shell's library
// holds (linked whole into the program, so the static object is kept).
#include "platform/ui/WinApp.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
