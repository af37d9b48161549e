// The program entry: runs the game in its window and returns the exit code.
#include "app/app_main.h"

int main() { return app_run() != 0 ? 1 : 0; }
