/*
 * Runs a drawing, or the whole design below it, through ngspice and shows the results as
 * operating-point labels on the drawing, a waveform window and a log window. Simulate builds a
 * SPICE deck, starts a sim::SimulationRun, polls it until it ends or Esc stops it, reads the raw
 * file and passes it to TakeResults. TakeResults fills the single SimState kept by State(). The
 * editor's loop calls SimMainLoopEvent and SimWheel to follow staleness, move the waveform cursor,
 * and zoom or pan. SimDrawOverlay paints the labels whenever the drawing is redrawn.
 */
#include "editor/sim_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/pick.h"
#include "editor/sheet_commands.h"
#include "editor/undo.h"
#include "editor/wheel_view.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/keyboard.h"
#include "kelp/text_window.h"
#include "kelp/windows.h"
#include "platform/clock.h"
#include "platform/ega_palette.h"
#include "platform/input_devices.h"
#include "schematic/circuit.h"
#include "schematic/design.h"
#include "schematic/design_netlist.h"
#include "schematic/drawing_file.h"
#include "schematic/netlist.h"
#include "schematic/netlist_formats.h"
#include "sim/ngspice_run.h"
#include "sim/raw_file.h"
#include "sim/wave_plot.h"

namespace {

constexpr const char* kNoDrawing = "No active window to simulate.";
constexpr const char* kNoResults = "No simulation results: Simulate first.";
constexpr const char* kNoLog = "No simulation log: Simulate first.";
constexpr const char* kWaveTitle = "Waveforms";
constexpr const char* kLogTitle = "Simulation log";
constexpr const char* kStaleCaption = "stale: the drawing changed since this run";
constexpr int kLogColumns = 100;
// Milliseconds between two looks at a running simulation: often at first,
// so that a short run's results show as soon as it ends, then less often.
constexpr unsigned kPollMs = 50;
// For the first kFirstPollSeconds of a run the wait is kFirstPollMs, then kPollMs; a run lasting
// 0.3 s is therefore seen about 5 ms after it ends rather than up to 50 ms.
constexpr unsigned kFirstPollMs = 5;
constexpr double kFirstPollSeconds = 1.0;
// Pixels between a label and the wire point it belongs to.
constexpr int kLabelOffset = 4;
// Share of the x range one wheel notch zooms by, and pans by with Shift.
constexpr double kWheelZoomFactor = 0.8;
// One pan notch moves by an eighth of the shown span, so a span of 8 ms moves by 1 ms; one zoom
// notch makes the span 0.8 of itself, and two make it 0.64.
constexpr double kWheelPanShare = 0.125;

// Each byte goes to tolower as an unsigned char, so bytes above 127 never reach it as negative
// values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "v1#branch" is how older ngspice versions name a source's current.
std::string CanonicalVector(const std::string& name) {
  std::string n = Lower(name);
  const size_t branch = n.find("#branch");
  // Only a trailing "#branch" is rewritten (7 is its length): "V1#branch" becomes "i(v1)", so op
  // keys and probes match whichever form the raw file uses.
  if (branch != std::string::npos && branch + 7 == n.size()) n = "i(" + n.substr(0, branch) + ")";
  return n;
}

// The three states ShowOpPoint cycles through: voltage labels only, voltage and current labels,
// and no labels.
enum class OpShown { kVoltages, kAll, kNone };

// Everything the commands share between calls, held once in State() for the whole session; drawing
// and have_results tell which drawing the labels and waveforms belong to.
struct SimState {
  // Non-null once any run has started; SimulationLog tests it to know whether there is a log to
  // show.
  std::unique_ptr<sim::SimulationRun> run;
  // True only while WaitForRun is polling; Simulate refuses to start another run meanwhile.
  bool running = false;
  const DrawingWindowStruct* drawing = nullptr;  // the drawing the results belong to
  std::string log;
  bool have_results = false;
  // The last raw file read successfully; wave_plot is an index into its plots.
  sim::RawFile raw;
  int wave_plot = -1;  // the plot the waveform window shows; -1 none
  // Operating-point values keyed by lower-case canonical names such as "v(mid)" or "i(v1)".
  std::map<std::string, double> op;
  std::vector<OpLabel> labels;
  OpShown op_shown = OpShown::kVoltages;
  // Fingerprint and undo counters are recorded by TakeResults and compared by FollowStaleness.
  uint64_t fingerprint = 0;
  size_t undo_back = 0, undo_forward = 0, undo_bytes = 0;
  bool stale = false;
  // Toolkit window ids, -1 when none; every use also checks WindowExists.
  int wave_window = -1;
  int log_window = -1;
  // What DrawWaveView paints; x_min equal to x_max stands for the data's whole x range.
  sim::WaveView view;
};

SimState& State() {
  static SimState state;
  return state;
}

SimulateTimings& Timings() {
  static SimulateTimings timings;
  return timings;
}

double MillisSince(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Compares only by address against the editor's list of open drawings, so a pointer to a closed
// drawing is never dereferenced here.
bool DrawingOpen(const DrawingWindowStruct* d) {
  for (const DrawingWindowStruct* open = Editor().drawings; open; open = open->next)
    if (open == d) return true;
  return false;
}

// What the results were computed from: the drawing's records.
uint64_t Fingerprint(const DrawingWindowStruct& d) {
  // Each object's file record is hashed byte by byte: the byte is xored in and the result
  // multiplied by a fixed 64-bit constant, so a change to any record, or to the order of records,
  // changes the value in all but rare cases.
  uint64_t hash = 1469598103934665603ull;
  std::string record;
  for (const DrawGenericStruct* o = d.objects; o; o = o->next) {
    record.clear();
    AppendDrawingRecord(record, *o);
    for (char c : record) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
}

// Looks whether the drawing changed since the run; the undo counters tell
// cheaply whether anything may have.
void FollowStaleness() {
  SimState& s = State();
  if (!s.have_results) return;
  // A closed drawing makes the results stale for good; drawing is cleared so that later checks
  // never use that pointer.
  if (!DrawingOpen(s.drawing)) {
    s.drawing = nullptr;
    if (!s.stale) {
      s.stale = true;
      s.view.caption = kStaleCaption;
    }
    return;
  }
  const size_t back = UndoStepsBack(*s.drawing), forward = UndoStepsForward(*s.drawing),
               bytes = UndoStepBytes(*s.drawing);
  // While all three undo counters match the last look, the fingerprint is not recomputed on every
  // event.
  if (back == s.undo_back && forward == s.undo_forward && bytes == s.undo_bytes) return;
  s.undo_back = back, s.undo_forward = forward, s.undo_bytes = bytes;
  // The value is recomputed rather than only set, so undoing back to the simulated state makes the
  // fingerprint match again and clears the caption.
  const bool stale = Fingerprint(*s.drawing) != s.fingerprint;
  if (stale == s.stale) return;
  s.stale = stale;
  s.view.caption = stale ? kStaleCaption : "";
  // Only the waveform window is redrawn, since the caption is all that changed.
  if (s.wave_window >= 0 && WindowExists(s.wave_window)) WindowRedraw(WindowFind(s.wave_window));
}

// ---- The waveform window ----

struct Rgb {
  int r, g, b;
};
// Reference RGB values of the logical colours in index order; NearestColour dims them by shade.
constexpr Rgb kLogicalRgb[kLogicalColors] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},   {0, 200, 0},
                                             {0, 0, 255},     {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
// The shades drawn with: 0 bright, 1 three quarters, 2 half (shade 3 is
// black on small devices).
constexpr int kWaveShades = 3;

struct ToolkitColour {
  int colour = 0, shade = 0;
};

// The logical colour and shade nearest to an RGB colour: greys are the
// white's shades, so that the grid and the cursor stay apart from the ink.
ToolkitColour NearestColour(sim::WaveColour c) {
  ToolkitColour best;
  long best_distance = -1;
  for (int k = 0; k < kLogicalColors; ++k)
    for (int shade = 0; shade < kWaveShades; ++shade) {
      // Shade k scales a colour by (4 - k)/4 using integer division: for white, shade 0 is 255,
      // shade 1 is 191 and shade 2 is 127.
      const int part = 4 - shade;
      const long dr = c.r - kLogicalRgb[k].r * part / 4, dg = c.g - kLogicalRgb[k].g * part / 4,
                 db = c.b - kLogicalRgb[k].b * part / 4;
      const long d = dr * dr + dg * dg + db * db;
      // Compares squared RGB distances; on a tie the earlier colour and shade are kept.
      if (best_distance < 0 || d < best_distance) best = {k, shade}, best_distance = d;
    }
  return best;
}

// The device colour (of the sixteen every device of 16 or more colours
// has) for an RGB colour.  Greys go by lightness, so that the grid (light),
// the cursor (dark) and the ink (black) stay three colours apart and the
// faintest grid is left out on the background.
int DeviceColour(sim::WaveColour c) {
  // Greys are matched by threshold, never by distance: a grey of 200 gets device colour 7, one of
  // 100 gets 8, and one of 40 gets 0.
  if (c.r == c.g && c.g == c.b) return c.r >= 230 ? 15 : c.r >= 150 ? 7 : c.r >= 60 ? 8 : 0;
  int best = 0;
  long best_distance = -1;
  for (int k = 0; k < 16; ++k) {
    // The table's components are scaled from a 0..63 range to 0..255 before the squared distance
    // is taken.
    const long dr = c.r - kEgaColours[k].red * 255 / 63, dg = c.g - kEgaColours[k].green * 255 / 63,
               db = c.b - kEgaColours[k].blue * 255 / 63;
    const long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) best = k, best_distance = d;
  }
  return best;
}

void ColourSet(sim::WaveColour c) {
  // The fill style is set to the same device colour, so FillRect's bar matches the lines; devices
  // with fewer colours fall back to a logical colour and shade.
  if (GraphDevice().ColorCount >= 16) {
    const int colour = DeviceColour(c);
    SetColor(colour);
    bgi::setfillstyle(bgi::SOLID_FILL, colour);
    return;
  }
  const ToolkitColour t = NearestColour(c);
  ColorSet(t.colour, t.shade);
}

// The plotting rules drawn with the toolkit, in viewport pixels.
class ToolkitWaveCanvas : public sim::WaveCanvas {
 public:
  void Line(int x1, int y1, int x2, int y2, sim::WaveColour c) override {
    ColourSet(c);
    bgi::line(x1, y1, x2, y2);
  }
  void FillRect(int x1, int y1, int x2, int y2, sim::WaveColour c) override {
    ColourSet(c);
    // The corners are put in order, so the plot may pass them either way round.
    bgi::bar(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }
  void Text(int x, int y, const std::string& text, sim::WaveColour c) override {
    ColourSet(c);
    bgi::outtextxy(x, y, text.c_str());
  }
};

// Paint callback of the waveform window. The viewport is set to the window, so DrawWaveView works
// in window pixels from 0,0, and the viewport, text settings and colour are pushed and then
// restored afterwards.
void WaveRedraw(int id) {
  SimState& s = State();
  WindowStruct* w = WindowFind(id);
  if (s.wave_plot < 0) return;
  ViewportPush();
  TextSettingsPush();
  const int saved = GetColor();
  ViewportSet(w->X1, w->Y1, w->X2, w->Y2);
  bgi::setwritemode(bgi::COPY_PUT);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  ToolkitWaveCanvas canvas;
  sim::DrawWaveView(s.view, canvas, 0, 0, w->Width, w->Height);
  SetColor(saved);
  TextSettingsPop();
  ViewportPop();
}

// Where the plot lies in the waveform window `w`, in its own pixels.
sim::WavePlotRect WavePlotOf(const WindowStruct& w) {
  return sim::WavePlotRectOf(State().view, 0, 0, w.Width, w.Height);
}

// The window sits in the lower right of the drawing area: in an area 640 pixels wide, it starts 80
// pixels in and ends 40 pixels short of the right edge, and it stops 4 pixels above the bottom.
WindowRect WaveWindowArea() {
  const WindowRect& a = Editor().drawing_area;
  return MakeWindowRect(a.X1 + a.Width / 8, a.Y1 + a.Height * 2 / 5, a.X2 - a.Width / 16, a.Y2 - 4);
}

void OpenWaveWindow() {
  SimState& s = State();
  // An existing window is opened again rather than created anew, so it keeps its place and size.
  if (s.wave_window >= 0 && WindowExists(s.wave_window)) {
    WindowOpen(s.wave_window, true, false);
    return;
  }
  const ZandelOptionsStruct& o = ZandelOptions();
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  s.wave_window = WindowCreate(o.WindowName ? kWaveTitle : nullptr, o.FrameWidth, WaveWindowArea(), o.RootFrameColor,
                               o.RootBackColor, &arrow, nullptr, WaveRedraw);
  WindowOpen(s.wave_window, true, false);
}

void CloseWaveWindow() {
  SimState& s = State();
  // The id is reset even when the window is already gone, so later checks see no window.
  if (s.wave_window >= 0 && WindowExists(s.wave_window)) WindowDelete(s.wave_window, true);
  s.wave_window = -1;
}

bool WaveWindowShown() {
  const SimState& s = State();
  return s.wave_window >= 0 && WindowExists(s.wave_window) && WindowFind(s.wave_window)->IsOpen;
}

// The vectors of the plot that the probes name: a net's node "MID" is
// "v(mid)"; a current is named as it is ("i(v1)").
std::vector<std::string> ProbedVectors(const sim::RawPlot& plot, const std::vector<std::string>& probes) {
  // Probes and raw names are both compared lower-cased, with the raw names canonicalised, so "MID"
  // matches "V(mid)" and "i(v1)" matches "v1#branch". The raw file's own names are returned in
  // probe order, and a probe may match none.
  std::vector<std::string> names;
  for (const std::string& probe : probes) {
    const std::string p = Lower(probe);
    const std::string wanted = p.rfind("i(", 0) == 0 || p.rfind("v(", 0) == 0 ? p : "v(" + p + ")";
    for (const sim::RawVector& v : plot.vectors)
      if (CanonicalVector(v.name) == wanted) names.push_back(v.name);
  }
  return names;
}

// Rebuilds the view from the chosen plot and the drawing's current probes. It keeps the zoom when
// the old view had x data, and it carries each trace's visibility over by name; new traces keep
// what MakeWaveView gives them.
void RebuildView() {
  SimState& s = State();
  if (s.wave_plot < 0) return;
  const sim::RawPlot& plot = s.raw.plots[static_cast<size_t>(s.wave_plot)];
  std::vector<std::string> probes;
  // With the drawing closed the probe list is empty, and the view gets only what MakeWaveView
  // makes of no vectors.
  if (s.drawing && DrawingOpen(s.drawing)) probes = s.drawing->probes;
  const std::vector<std::string> vectors = ProbedVectors(plot, probes);
  const double x_min = s.view.x_min, x_max = s.view.x_max;
  // After TakeResults clears the view it has no x data, so a new run starts on MakeWaveView's
  // range instead of the old run's zoom.
  const bool keep_range = !s.view.x.empty();
  std::vector<bool> hidden;
  for (const sim::WaveTrace& t : s.view.traces) hidden.push_back(!t.visible);
  const std::vector<sim::WaveTrace> old_traces = s.view.traces;
  s.view = sim::MakeWaveView(plot, vectors);
  if (keep_range) s.view.x_min = x_min, s.view.x_max = x_max;
  for (sim::WaveTrace& t : s.view.traces)
    for (const sim::WaveTrace& old : old_traces)
      if (old.name == t.name) t.visible = old.visible;
  s.view.caption = s.stale ? kStaleCaption : "";
}

// ---- Running ngspice ----

std::string Seconds(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "Simulating... %d s (Esc stops)", static_cast<int>(seconds));
  return text;
}

// Waits for the run, showing the seconds; false when the user stopped it.
bool WaitForRun(sim::SimulationRun& run) {
  // The status line is rewritten only when the whole-second count changes, not on every poll.
  int shown = -1;
  for (;;) {
    if (run.Poll() != sim::SimulationRun::State::Running) break;
    const double seconds = run.Seconds();
    if (static_cast<int>(seconds) != shown) {
      shown = static_cast<int>(seconds);
      EditorStatusShow(Seconds(seconds));
    }
    // A script (virtual time) keeps its next lines for after a short run.
    if (!ClockIsVirtual() || seconds >= kScriptRunPatience) {
      int a = 0, b = 0;
      const int code = EventPoll(&a, &b);
      // Esc or an abort event stops the process and returns at once; a pointer move only updates
      // the cursor position, and other events are dropped.
      if (code == EventAbort || (code == EventKey && a == KeyEsc)) {
        run.Stop();
        return false;
      }
      if (code == EventMoved) {
        CursorX = static_cast<int16_t>(a);
        CursorY = static_cast<int16_t>(b);
      }
    }
    const unsigned wait = seconds < kFirstPollSeconds ? kFirstPollMs : kPollMs;
    if (ClockIsVirtual())
      usleep(wait * 1000);
    else
      ClockWait(wait);
  }
  return true;
}

// Every plot whose name contains "operating point" adds its first values to op. The first other
// plot with more than one point and more than one vector becomes the waveform plot. The
// fingerprint and undo counters of the simulated state are recorded first.
void TakeResults(DrawingWindowStruct& d) {
  SimState& s = State();
  s.have_results = true;
  s.drawing = &d;
  s.stale = false;
  s.fingerprint = Fingerprint(d);
  s.undo_back = UndoStepsBack(d), s.undo_forward = UndoStepsForward(d), s.undo_bytes = UndoStepBytes(d);
  s.op.clear();
  s.labels.clear();
  s.wave_plot = -1;
  // The old view is dropped, so RebuildView keeps neither the previous run's range nor its trace
  // visibility.
  s.view = sim::WaveView{};
  for (size_t i = 0; i < s.raw.plots.size(); ++i) {
    const sim::RawPlot& plot = s.raw.plots[i];
    if (Lower(plot.plotname).find("operating point") != std::string::npos) {
      for (const sim::RawVector& v : plot.vectors)
        if (!v.re.empty()) s.op[CanonicalVector(v.name)] = v.re[0];
    } else if (s.wave_plot < 0 && plot.points > 1 && plot.vectors.size() > 1) {
      s.wave_plot = static_cast<int>(i);
    }
  }
  if (!s.op.empty()) {
    s.labels = OpPointLabels(d.objects, Editor().libraries, ZandelOptions().SnapDistance, s.op);
    // New op results are shown even if the previous ones had been hidden.
    if (s.op_shown == OpShown::kNone) s.op_shown = OpShown::kVoltages;
  }
  RebuildView();
}

// Only voltages appear, named by node, in the map's alphabetical order: "v(mid)" at 2.5 gives "
// mid=2.5V".
std::string OpSummary() {
  std::string text = "Operating point:";
  for (const auto& [name, value] : State().op) {
    if (name.rfind("v(", 0) != 0) continue;
    text += " " + name.substr(2, name.size() - 3) + "=" + OpValueText(value, "V");
  }
  return text;
}

// Returns the results' drawing as a mutable pointer, or null when there are no results or that
// drawing was closed.
DrawingWindowStruct* ResultDrawing() {
  SimState& s = State();
  if (!s.have_results || !DrawingOpen(s.drawing)) return nullptr;
  return const_cast<DrawingWindowStruct*>(s.drawing);
}

// Redraws every window, bottom up, so that the drawing's labels change
// without painting over the windows above it.
void RefreshDrawingOf(const DrawingWindowStruct* d) {
  if (d && d->window >= 0 && WindowExists(d->window)) WindowRedrawAll();
}

}  // namespace

const SimulateTimings& LastSimulateTimings() { return Timings(); }

// Magnitudes under 1e-15 print as 0, so 3e-18 gives "0V"; other values get six significant digits,
// and 0.0012345678 with "A" gives "0.00123457A".
std::string OpValueText(double value, const char* unit) {
  if (std::fabs(value) < 1e-15) value = 0;
  char text[48];
  std::snprintf(text, sizeof text, "%.6g%s", value, unit);
  return text;
}

// Each circuit net gets at most one voltage label, at the midpoint of the first segment of the
// first wire found on that net, looked up as "v(node)" with the name SpiceNodeNames gives. Ground
// "0" and nets without a value get no label. Each non-power part with a reference whose
// "i(reference)" is in values gets a current label at its anchor.
std::vector<OpLabel> OpPointLabels(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                                   const std::map<std::string, double>& values) {
  std::vector<OpLabel> labels;
  const NetGraphStruct graph = FindNets(objects, libraries, snap);
  const CircuitStruct circuit = BuildCircuit(graph, objects, libraries, snap);
  const std::vector<std::string> nodes = SpiceNodeNames(circuit);
  std::vector<bool> labelled(circuit.nets.size(), false);
  for (size_t p = 0; p < graph.polylines.size(); ++p) {
    const int n = graph.net_of_polyline[p];
    // A wire's circuit net is found through the first pin of its net, so a net with no pins gets
    // no label.
    if (n < 0 || graph.nets[static_cast<size_t>(n)].pins.empty()) continue;
    const int c = circuit.net_of_pin[static_cast<size_t>(graph.nets[static_cast<size_t>(n)].pins[0])];
    if (c < 0 || labelled[static_cast<size_t>(c)]) continue;
    const std::string& node = nodes[static_cast<size_t>(c)];
    const auto found = node == "0" ? values.end() : values.find("v(" + Lower(node) + ")");
    if (found == values.end()) continue;
    labelled[static_cast<size_t>(c)] = true;
    const DrawPolylineStruct& wire = *graph.polylines[p];
    if (wire.points.empty()) continue;
    // Points (0,0) and (100,0) put the label at (50,0); a wire with a single point is labelled at
    // that point.
    const DrawPoint a = wire.points[0], b = wire.points.size() > 1 ? wire.points[1] : wire.points[0];
    labels.push_back(OpLabel{(a.x + b.x) / 2, (a.y + b.y) / 2, OpValueText(found->second, "V"), false});
  }
  for (const CircuitPartStruct& part : circuit.parts) {
    if (part.power || !part.item || part.reference.empty()) continue;
    const auto found = values.find("i(" + Lower(part.reference) + ")");
    if (found == values.end()) continue;
    labels.push_back(OpLabel{part.item->x, part.item->y, part.reference + " " + OpValueText(found->second, "A"), true});
  }
  return labels;
}

// Finds the picked wire's node name the way OpPointLabels does. The result is empty when the wire
// is not in the graph, its net has no pin, or that pin is on no circuit net; ground comes back as
// "0".
std::string NetProbeName(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                         const DrawGenericStruct* picked) {
  const NetGraphStruct graph = FindNets(objects, libraries, snap);
  const CircuitStruct circuit = BuildCircuit(graph, objects, libraries, snap);
  const std::vector<std::string> nodes = SpiceNodeNames(circuit);
  for (size_t p = 0; p < graph.polylines.size(); ++p) {
    if (graph.polylines[p] != picked) continue;
    const int n = graph.net_of_polyline[p];
    if (n < 0 || graph.nets[static_cast<size_t>(n)].pins.empty()) return {};
    const int c = circuit.net_of_pin[static_cast<size_t>(graph.nets[static_cast<size_t>(n)].pins[0])];
    return c < 0 ? std::string() : nodes[static_cast<size_t>(c)];
  }
  return {};
}

// Only the current of a two-pin element whose SPICE name starts with V can be probed, and "V1"
// becomes "i(v1)". Every other case sets refusal and returns empty. picked must be a library item,
// since it is cast without a check.
std::string PartProbeName(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                          const DrawGenericStruct* picked, std::string* refusal) {
  const NetGraphStruct graph = FindNets(objects, libraries, snap);
  const CircuitStruct circuit = BuildCircuit(graph, objects, libraries, snap);
  const auto& item = static_cast<const DrawLibItemStruct&>(*picked);
  // The part of the item, or of its reference (a unit other than the first
  // is an item of a part that starts elsewhere).
  const std::string reference = item.part_name.substr(0, item.part_name.find(" ("));
  // A part matched by the item itself wins; only if none matches is the first non-power part with
  // the same reference taken, so "U1 (2)" is looked up as "U1".
  const CircuitPartStruct* part = nullptr;
  for (const CircuitPartStruct& p : circuit.parts)
    if (p.item == &item) part = &p;
  for (const CircuitPartStruct& p : circuit.parts)
    if (!part && !p.power && !reference.empty() && p.reference == reference) part = &p;
  const std::string name = part ? SpiceElementName(*part) : std::string();
  const std::string shown = item.part_name.empty() || item.part_name == "_NONAME_" ? "this part" : item.part_name;
  if (!part || part->power || name.empty()) {
    *refusal = "No current to probe: " + shown + " is no element of the SPICE deck";
    return {};
  }
  if (part->pin_nets.size() != 2) {
    *refusal = "No current to probe: " + shown + " has " + std::to_string(part->pin_nets.size()) +
               " pins; probe the wires at its pins";
    return {};
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter != 'V') {
    *refusal = "The current of " + name + ": put a 0 V source in series and probe that source";
    return {};
  }
  return "i(" + Lower(name) + ")";
}

// Returns the library item whose anchor is nearest the point and strictly within snap of it,
// comparing squared distances. With snap 10, an anchor 6 across and 8 down is at 100, which is not
// under 100, so it is not found; with snap 0 nothing ever is.
const DrawGenericStruct* PartAnchoredAt(const DrawGenericStruct* objects, int x, int y, int snap) {
  const DrawGenericStruct* best = nullptr;
  long best_distance = static_cast<long>(snap) * snap;
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    const auto& item = static_cast<const DrawLibItemStruct&>(*o);
    const long dx = item.x - x, dy = item.y - y, d = dx * dx + dy * dy;
    if (d < best_distance) best = o, best_distance = d;
  }
  return best;
}

CommandResult Simulate() {
  EditorStateStruct& e = Editor();
  DrawingWindowStruct* drawing = e.current;
  if (!drawing) {
    EditorInform(kNoDrawing);
    return {};
  }
  SimState& s = State();
  if (s.running) {
    EditorInform("A simulation is running: wait for it or stop it with Esc");
    return {};
  }
  SimulateTimings& timings = Timings();
  // Timings are cleared first, so any early return leaves complete false.
  timings = SimulateTimings{};
  auto mark = std::chrono::steady_clock::now();
  // A drawing with sheets is simulated as its whole design: each child once
  // as a subcircuit, its nets at the top named as the top names them.
  DesignStruct design;
  NetListProduct deck;
  // Only a problem marked as an error stops the run before a deck is built; other problems do not.
  if (LoadDesignInEditor(*drawing, &design)) {
    for (const DesignProblemStruct& problem : design.problems)
      if (problem.error) {
        EditorInform(problem.message);
        return {};
      }
    deck = BuildDesignNetList(NetListFormat::kSpice, design, e.libraries, ZandelOptions().SnapDistance,
                              drawing->file_name, false);
  } else {
    deck = BuildNetListAs(NetListFormat::kSpice, drawing->objects, e.libraries, ZandelOptions().SnapDistance,
                          drawing->file_name);
  }
  timings.deck_ms = MillisSince(mark);
  mark = std::chrono::steady_clock::now();
  auto run = std::make_unique<sim::SimulationRun>();
  std::string error;
  // If the start fails, s.run is left alone, so the previous run's log can still be shown.
  if (!run->Start(deck.text, &error)) {
    EditorInform(error);
    return {};
  }
  timings.start_ms = MillisSince(mark);
  mark = std::chrono::steady_clock::now();
  s.running = true;
  const bool finished = WaitForRun(*run);
  s.running = false;
  timings.run_ms = MillisSince(mark);
  mark = std::chrono::steady_clock::now();
  EditorStatusRemove();
  s.log = run->Log();
  const sim::SimulationRun::State state = run->Poll();
  const std::string raw_path = run->RawPath();
  const std::string first_error = run->FirstErrorLine();
  // The run is kept until the next one: its directory holds the results.
  s.run = std::move(run);
  if (!finished) {
    EditorInform("Simulation stopped");
    return {};
  }
  // An error line in the log is reported even when ngspice finished; a finished run's results are
  // still read and shown.
  if (state != sim::SimulationRun::State::Finished || !first_error.empty()) {
    EditorInform("ngspice: " + (first_error.empty() ? std::string("the simulation failed") : first_error) +
                 " (SimulationLog shows the whole log)");
    if (state != sim::SimulationRun::State::Finished) return {};
  }
  // The drawing may have been closed during the wait; its results then belong to nothing and are
  // not read.
  if (!DrawingOpen(drawing)) return {};
  sim::RawFile raw;
  if (!sim::ReadRawFile(raw_path, &raw, &error)) {
    EditorInform(error);
    return {};
  }
  s.raw = std::move(raw);
  TakeResults(*drawing);
  if (!s.op.empty()) RefreshDrawingOf(drawing);
  // When the run has no waveform plot, a shown waveform window is closed rather than left showing
  // an empty view.
  if (s.wave_plot >= 0) {
    OpenWaveWindow();
    WindowRedraw(WindowFind(s.wave_window));
  } else if (WaveWindowShown()) {
    CloseWaveWindow();
  }
  timings.results_ms = MillisSince(mark);
  timings.complete = true;
  if (!s.op.empty()) {
    EditorInform(OpSummary());
  } else if (s.wave_plot < 0) {
    EditorInform("ngspice gave no results to show");
  }
  return {};
}

// Toggles: a shown log window is deleted; otherwise a new one shows at most kSimLogLinesMax lines
// of the last run's log.
CommandResult SimulationLog() {
  SimState& s = State();
  if (s.log_window >= 0 && WindowExists(s.log_window)) {
    WindowDelete(s.log_window, true);
    s.log_window = -1;
    return {};
  }
  if (!s.run) {
    EditorInform(kNoLog);
    return {};
  }
  std::vector<std::string> lines;
  std::istringstream in(s.log);
  for (std::string line; std::getline(in, line) && static_cast<int>(lines.size()) < kSimLogLinesMax;)
    lines.push_back(line);
  if (lines.empty()) lines.push_back("(ngspice wrote nothing)");
  const ZandelOptionsStruct& o = ZandelOptions();
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  const WindowRect& a = Editor().drawing_area;
  // Top half of the drawing area, inset 8 pixels on three sides.
  const WindowRect area = MakeWindowRect(a.X1 + 8, a.Y1 + 8, a.X2 - 8, a.Y1 + a.Height / 2);
  s.log_window = WindowCreate(o.WindowName ? kLogTitle : nullptr, o.FrameWidth, area, o.RootFrameColor,
                              o.RootBackColor, &arrow, nullptr, [](int id) { WindowTextRedraw(id); });
  WindowTextInit(s.log_window, false, o.RootForeColor, 0, ScrollBarNone, ScrollBarLeft, static_cast<int>(lines.size()),
                 kLogColumns);
  for (const std::string& line : lines) WindowPrintf(s.log_window, false, "%s", line.c_str());
  WindowTextShowFrom(s.log_window, 0);
  WindowOpen(s.log_window, true, false);
  return {};
}

CommandResult WaveWindow() {
  SimState& s = State();
  if (WaveWindowShown()) {
    CloseWaveWindow();
    return {};
  }
  // Opening needs results that contain a waveform plot.
  if (!s.have_results || s.wave_plot < 0) {
    EditorInform(kNoResults);
    return {};
  }
  OpenWaveWindow();
  return {};
}

CommandResult ProbeNet() {
  EditorStateStruct& e = Editor();
  DrawingWindowStruct* drawing = e.current;
  if (!drawing) return {};
  EditorStatusShow("Pick a wire or a two-pin part to probe:");
  int x = 0, y = 0, sx = 0, sy = 0;
  const int code = PickPoint(&x, &y, &sx, &sy);
  EditorStatusRemove();
  // A cancelled pick, or one made after the current drawing changed, does nothing.
  if (code != EventSelect || e.current != drawing) return {};
  const PickScopeStruct scope = CurrentPickScope();
  // As the Modify commands pick: a wire near the point, or a part near one
  // of its pin ends or corners; failing that, a part whose anchor is there.
  const DrawGenericStruct* picked = FindNearestStruct(&x, &y, false, scope, nullptr);
  if (!picked) picked = PartAnchoredAt(drawing->objects, x, y, scope.snap);
  std::string probe;
  if (picked && picked->kind == kKindPolyline) {
    probe = NetProbeName(drawing->objects, e.libraries, ZandelOptions().SnapDistance, picked);
    if (probe.empty() || probe == "0") {
      EditorInform(probe.empty() ? "This wire's net joins no part: nothing to probe" : "This is ground: 0 V");
      return {};
    }
  } else if (picked && picked->kind == kKindLibItem) {
    std::string refusal;
    probe = PartProbeName(drawing->objects, e.libraries, ZandelOptions().SnapDistance, picked, &refusal);
    if (probe.empty()) {
      EditorInform(refusal);
      return {};
    }
  } else {
    EditorInform("Nothing to probe there: pick a wire or a two-pin part");
    return {};
  }
  std::vector<std::string>& probes = drawing->probes;
  // A probe already in the list changes neither the list nor the modified flag.
  if (std::find(probes.begin(), probes.end(), probe) == probes.end()) {
    probes.push_back(probe);
    drawing->modified = 1;
  }
  SimState& s = State();
  // When this drawing's results have waveforms, the view is rebuilt at once, so the new trace
  // shows if the raw file holds it.
  if (s.have_results && s.drawing == drawing && s.wave_plot >= 0) {
    RebuildView();
    OpenWaveWindow();
    WindowRedraw(WindowFind(s.wave_window));
    if (ProbedVectors(s.raw.plots[static_cast<size_t>(s.wave_plot)], {probe}).empty())
      EditorInform(probe + " is not in the results: Simulate again");
  } else {
    EditorInform("Probe " + probe + " added: Simulate shows it");
  }
  return {};
}

CommandResult ShowOpPoint() {
  SimState& s = State();
  if (!s.have_results || s.op.empty()) {
    EditorInform("No operating point: Simulate a drawing whose notes ask for .op");
    return {};
  }
  // The display cycles voltages, then all, then none, then back to voltages.
  s.op_shown = s.op_shown == OpShown::kVoltages ? OpShown::kAll
               : s.op_shown == OpShown::kAll    ? OpShown::kNone
                                                : OpShown::kVoltages;
  RefreshDrawingOf(ResultDrawing());
  EditorInform(s.op_shown == OpShown::kVoltages ? "Operating point: voltages shown"
               : s.op_shown == OpShown::kAll    ? "Operating point: voltages and currents shown"
                                                : "Operating point hidden");
  return {};
}

// Paints the op labels in view-relative screen pixels after the drawing is drawn: cyan for
// voltages, and magenta for currents, which show only in kAll. Each label is bottom-left
// justified, kLabelOffset right of and above its point, so its text grows up and to the right.
void SimDrawOverlay(const DrawingWindowStruct& d) {
  const SimState& s = State();
  if (!s.have_results || s.drawing != &d || s.op_shown == OpShown::kNone || s.labels.empty()) return;
  TextSettingsPush();
  const int saved = GetColor();
  const ViewMappingStruct& view = ViewMapping();
  bgi::setwritemode(bgi::COPY_PUT);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::BOTTOM_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  for (const OpLabel& label : s.labels) {
    if (label.current && s.op_shown != OpShown::kAll) continue;
    ColorSet(label.current ? ColorMagenta : ColorCyan, 0);
    const int x = ViewToScreenX(label.x) - view.ViewLeft + kLabelOffset;
    const int y = ViewToScreenY(label.y) - view.ViewTop - kLabelOffset;
    bgi::outtextxy(x, y, label.text.c_str());
  }
  SetColor(saved);
  TextSettingsPop();
}

void SimMainLoopEvent(int code, bool by_key, int old_x, int old_y) {
  // Staleness is followed on every event; beyond that, only pointer moves while the waveform
  // window is shown matter.
  FollowStaleness();
  SimState& s = State();
  if (!WaveWindowShown() || code != EventMoved) return;
  WindowStruct* w = WindowFind(s.wave_window);
  // For a digit key, the pointer's place before the event decides, because the key itself moved
  // the pointer: digit 1 toggles trace 0, and 9 toggles trace 8.
  const bool inside_old = old_x >= w->X1 && old_x <= w->X2 && old_y >= w->Y1 && old_y <= w->Y2;
  const int key = KeyLast();
  if (by_key && key >= '1' && key <= '9' && inside_old) {
    // A digit over the window toggles its trace and leaves the cursor where it was.
    CursorX = static_cast<int16_t>(old_x);
    CursorY = static_cast<int16_t>(old_y);
    const size_t t = static_cast<size_t>(key - '1');
    if (t < s.view.traces.size()) {
      s.view.traces[t].visible = !s.view.traces[t].visible;
      WindowRedraw(w);
    }
    return;
  }
  // Otherwise a move counts only with the pointer inside the window and the window on top.
  if (CursorX < w->X1 || CursorX > w->X2 || CursorY < w->Y1 || CursorY > w->Y2 || !WindowIsOnTop(w)) return;
  if (s.view.x.empty()) return;
  // The pointer's column of the plot itself, so that the cursor line is
  // drawn under the pointer and reads what the axis says there.
  const sim::WavePlotRect plot = WavePlotOf(*w);
  if (!plot.valid) return;
  s.view.has_cursor = true;
  s.view.cursor_x = sim::WaveXAtColumn(plot, CursorX - w->X1);
  WindowRedraw(w);
}

// A wheel turn over the waveform window zooms or pans its x range; any other window, or a view
// with no x data, gets DrawingWheel. With log_x and both ends positive the work is done in log x,
// so zoom steps are even per decade.
void SimWheel(const WheelTurnStruct& turn, int window) {
  SimState& s = State();
  if (window != s.wave_window || s.view.x.empty()) {
    DrawingWheel(turn, window);
    return;
  }
  WindowStruct* w = WindowFind(window);
  const bool log = s.view.log_x && s.view.x.front() > 0 && s.view.x.back() > 0;
  auto to = [log](double v) { return log ? std::log(v) : v; };
  auto from = [log](double v) { return log ? std::exp(v) : v; };
  const double all_lo = to(std::min(s.view.x.front(), s.view.x.back()));
  const double all_hi = to(std::max(s.view.x.front(), s.view.x.back()));
  double lo = to(s.view.x_min), hi = to(s.view.x_max);
  // The whole-range marker is widened to the data's ends before zooming.
  if (s.view.x_min == s.view.x_max) lo = all_lo, hi = all_hi;
  const double span = hi - lo;
  const sim::WavePlotRect plot = WavePlotOf(*w);
  if (turn.Shift & (ShiftFlagLeftShift | ShiftFlagRightShift)) {
    // A pan keeps the span: at an end of the data it stops there.
    const double d = -turn.Steps * span * kWheelPanShare;
    // With Steps 1 over a span of 8, both ends move down by 1; an end that passes the data is
    // pushed back, and the other end moves with it.
    lo += d, hi += d;
    if (lo < all_lo) hi += all_lo - lo, lo = all_lo;
    if (hi > all_hi) lo -= hi - all_hi, hi = all_hi;
  } else {
    // The x under the pointer stays where it is.
    const int width = plot.x2 - plot.x1;
    const double f =
        plot.valid && width > 0 ? std::clamp(static_cast<double>(turn.X - w->X1 - plot.x1) / width, 0.0, 1.0) : 0.5;
    const double at = lo + f * span;
    const double scale = std::pow(kWheelZoomFactor, turn.Steps);
    lo = at - (at - lo) * scale, hi = at + (hi - at) * scale;
  }
  // Clamping to the data limits zooming out; a range that has collapsed or become invalid is
  // dropped here.
  lo = std::max(lo, all_lo), hi = std::min(hi, all_hi);
  if (!(hi > lo)) return;
  s.view.x_min = from(lo), s.view.x_max = from(hi);
  // A range covering all the data is stored as the whole-range marker 0, 0.
  if (lo <= all_lo && hi >= all_hi) s.view.x_min = s.view.x_max = 0;
  // The cursor is moved to the pointer's column under the new range.
  if (s.view.has_cursor) {
    const sim::WavePlotRect now = WavePlotOf(*w);
    if (now.valid) s.view.cursor_x = sim::WaveXAtColumn(now, turn.X - w->X1);
  }
  WindowRedraw(w);
}
