// Between the files of the toolkit's graphics device.
#pragma once

// Forgets every pushed viewport (the screen they belonged to is gone).
void ViewportStackClear();
