// zembrako: the desktop program. Everything it does is the application's.
#include "app/zembrako.h"

int main(int argc, char** argv) { return AppMain(argc - 1, argv + 1); }
