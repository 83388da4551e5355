// zembrako: the desktop program. Everything it does is the application's.
#include "app/zembrako.h"

int main() { return AppMain(); }
