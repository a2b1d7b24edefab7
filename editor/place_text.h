// Placing a text with the mouse or the keyboard: a box cursor of the text's
// size follows the pointer until the user selects where the text goes.  The
// drawing commands, part placement and the modify commands share it.
#pragma once

// The question asked before a text is placed (the system's own spelling).
constexpr const char* kHorizontalQuestion = "Horizonal?";
// The status message while the text is placed; %s is the text.
constexpr const char* kPlaceTextMessage = "Place \"%s\":";

// Lets the user place `text` with a box cursor of its size at the current zoom;
// "Horizonal?" is asked at `query_position` (the QueryYesNo placement hint; 0 the default).
// An earlier position (x, y both >= 0) moves the cursor there first. Returns 1 when placed
// (x, y: the snapped point, orientation 0 horizontal / 1 vertical), 0 otherwise (nothing changed).
// `above`: the text is placed above its point (kTextAbove); the box stands
// where its characters will, the cross hair on the point.
int PlaceText(const char* text, int* orientation, int size, int* x, int* y, int query_position,
              bool above = false);

// Half-width and half-height in pixels of the box cursor that stands for
// `text` of `size` in the current view (vertical text: the box turned).
struct TextBoxStruct {
  int half_width = 0;
  int half_height = 0;
};
TextBoxStruct PlaceTextBox(const char* text, int size, bool vertical);
