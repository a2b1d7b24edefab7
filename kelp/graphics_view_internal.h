// Between the viewport code and the view mapping.
#pragma once

// The view mapping follows a new viewport: its half sizes become the centre
// and its top-left corner the screen offset.
void ViewSetFrame(int left, int top, int right, int bottom);
