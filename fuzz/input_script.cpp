// Fuzz target: input script lines, parsed and played into the devices.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input_devices.h"
#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  InputDevicesReset();
  MouseDriverSetRangeX(0, 1000);
  MouseDriverSetRangeY(0, 1000);

  bool exhausted = false;
  InputScriptHooks hooks;
  hooks.snapshot = [](const std::string&, std::string*) { return true; };
  hooks.exhausted = [&exhausted] { exhausted = true; };
  hooks.bad_line = [](const std::string&) {};
  InputScriptSetHooks(hooks);
  InputScriptOpenText(text, "fuzz");
  // Every line yields at most a few thousand events; the bound only guards
  // against a player that never reaches the end.
  for (size_t fed = 0; !exhausted && fed < 4 * size + 16; ++fed) {
    InputScriptFeedOne();
    while (KeyboardBiosWaiting()) KeyboardBiosRead();
    JoystickBiosButtons();
    int x = 0, y = 0;
    JoystickBiosPosition(&x, &y);
    InputPump();  // lets a read stick reading spring back
  }
  InputScriptClose();
  InputScriptSetHooks({});
  return 0;
}
