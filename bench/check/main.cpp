// Drawing check time for the net list benchmark's drawings of 1,000, 10,000
// and 100,000 wires, beside the net list's own time on the same drawing:
// the check joins the nets as the net list does and then looks around each
// end, pin and dot, so it should stay a small multiple of it.  Then the
// same drawings with the resistor's pins typed (an output and an input, so
// that the nets that span several parts meet two outputs): the pin-type
// findings' share of the time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/netlist/generated_drawing.h"
#include "schematic/drawing_check.h"
#include "schematic/netlist.h"

namespace {

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <typename Work>
double Best(int runs, Work work) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, Seconds(start));
  }
  return best;
}

// The benchmark's library with "#PIN" lines after its DEF line.
void LoadTypedLibrary(LibraryList& libraries) {
  std::string text = bench::kLibrary;
  const std::string def = "DEF R R 2 0 1 0\n";
  text.insert(text.find(def) + def.size(), "#PIN 1 1 output\n#PIN 2 2 input\n");
  bench::LoadLibrary(libraries, text);
}

void Run(const LibraryList& libraries, const char* title) {
  std::printf("%s\n%10s %8s %12s %12s %14s %10s  %s\n", title, "wires", "parts", "check s", "us/wire", "net list s",
              "findings", "by code");
  for (int wires : {1000, 10000, 100000}) {
    bench::GeneratedDrawing drawing(wires);
    size_t findings = 0;
    std::map<std::string, int> codes;
    const double check = Best(3, [&] {
      const auto found = CheckDrawing(drawing.objects, libraries, 16);
      findings = found.size();
      codes.clear();
      for (const CheckFindingStruct& f : found) ++codes[CheckCodeText(f.code)];
    });
    const double net = Best(3, [&] { BuildNetList(drawing.objects, libraries, 16); });
    std::string by_code;
    for (const auto& [code, n] : codes) by_code += code + "=" + std::to_string(n) + " ";
    std::printf("%10d %8d %12.4f %12.3f %14.4f %10zu  %s\n", drawing.wire_count, wires / 10, check,
                check * 1e6 / drawing.wire_count, net, findings, by_code.c_str());
  }
}

}  // namespace

int main() {
  LibraryList untyped, typed;
  bench::LoadLibrary(untyped);
  LoadTypedLibrary(typed);
  Run(untyped, "pins without types:");
  Run(typed, "pins typed (output, input):");
  return 0;
}
