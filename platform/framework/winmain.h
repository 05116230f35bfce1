// Include in exactly one source file of a program to give it the framework's
// entry point (the application object is the program's global CWinApp).
#pragma once

#include "framework/winapp.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
