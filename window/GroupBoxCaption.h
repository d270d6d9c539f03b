// The "Settings" group box drawn as the classic one: its caption set into the frame's top edge.
#pragma once

class QGroupBox;

// Draws Box's frame from halfway down its caption, which breaks the frame's top edge a few pixels in
// from the left, so that children placed a line below the box's top stand inside the frame. (The
// Fusion style puts the caption above the frame instead, and its top line through those children.)
void SetCaptionIntoFrame(QGroupBox *Box);
