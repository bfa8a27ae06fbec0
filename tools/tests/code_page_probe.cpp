// Prints the console's input and output code pages, for the batch file that checks
// that zek-tool.exe leaves them as it found them.
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("in=%u out=%u\n", ::GetConsoleCP(), ::GetConsoleOutputCP());
  return 0;
}
