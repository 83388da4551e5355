// The command-line back end of the platform layer: no window. A message box
// becomes its caption line and then its text line on standard error; a
// question is answered from what the command line said; a question nobody
// answered is shown like any box, followed by a line naming the button it
// got: the one that closing the box gives (Cancel, or No in a Yes/No box).
#pragma once

#include "platform/platform.h"

namespace con {

// From now on, a question box whose text is exactly text gets the button
// id without being shown. The pointer is kept, not the text: pass a string
// that lives as long as the answer is wanted. Holds up to eight answers.
void answer(const char* text, int id);

}  // namespace con
