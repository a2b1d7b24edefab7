// The electrical diff on random drawings with random edits: the reported
// renames and pin moves, applied to the old circuit's nets, give the new
// circuit's nets; nothing is reported for a drawing compared with itself
// or moved about as a whole; and a few rules the table of edits through
// zannet does not reach (the quoting of names, footprints, power symbols).
#include "schematic/circuit_diff.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "schematic/fields.h"
#include "schematic/library.h"
#include "tests/schematic/test_library.h"

namespace {

// RES: pin 1 ends 144 units above its origin, pin 2 144 below; GND: one
// pin at its origin.
const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\n#FIELD Value 1k\nPINS\n~\n~\nENDPINS\nDRAW\n"
    "L 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF ~GND ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n";

// A drawing as a list of plain records, so that it can be edited and built
// again.
struct Record {
  char kind = 'P';  // P wire, C dot, T net name, L part
  int x = 0, y = 0, x2 = 0, y2 = 0;
  std::string text = {};   // name, or reference
  std::string chip = {};   // part
  std::string value = {};  // part
  std::string footprint = {};
};

struct Built {
  LibraryList libraries;
  DrawGenericStruct* objects = nullptr;
  Built() { LinkLibraryText(libraries, kLibrary, "sim"); }
  ~Built() { FreeStructList(objects); }
  Built(const Built&) = delete;
  Built& operator=(const Built&) = delete;
};

CircuitStruct Build(const std::vector<Record>& records, Built& built, int dx = 0, int dy = 0,
                    CircuitNodes nodes = CircuitNodes::kListed) {
  DrawGenericStruct** tail = &built.objects;
  auto add = [&](DrawGenericStruct* o) {
    *tail = o;
    tail = &o->next;
  };
  auto s = [](int v) { return static_cast<int16_t>(v); };
  for (const Record& r : records) {
    if (r.kind == 'P') {
      auto* p = new DrawPolylineStruct;
      p->points = {{s(r.x + dx), s(r.y + dy)}, {s(r.x2 + dx), s(r.y2 + dy)}};
      add(p);
    } else if (r.kind == 'C') {
      auto* c = new DrawConnectionStruct;
      c->x = s(r.x + dx), c->y = s(r.y + dy);
      add(c);
    } else if (r.kind == 'T') {
      auto* t = new DrawTextStruct;
      t->layer = 11;
      t->x = s(r.x + dx), t->y = s(r.y + dy);
      t->text = r.text;
      add(t);
    } else {
      auto* item = new DrawLibItemStruct;
      item->chip_name = r.chip, item->part_name = r.text;
      item->x = s(r.x + dx), item->y = s(r.y + dy);
      item->transform[1][1] = -1;
      if (!r.value.empty()) SetField(*item, kFieldValue, r.value);
      if (!r.footprint.empty()) SetField(*item, kFieldFootprint, r.footprint);
      add(item);
    }
  }
  return BuildCircuit(built.objects, built.libraries, 16, {}, nodes);
}

std::vector<std::string> Lines(const CircuitDiffStruct& diff) {
  std::vector<std::string> lines;
  for (const CircuitUncomparedStruct& u : diff.uncompared) lines.push_back(FormatCircuitUncompared(u));
  for (const CircuitChangeStruct& c : diff.changes) lines.push_back(FormatCircuitChange(c));
  return lines;
}

// The nets of a circuit's real parts but those of `left_out` references:
// pin "REF.PAD" -> net index, and each net's name ("" when unnamed).
struct Nets {
  std::map<std::string, int> net_of_pin;
  std::map<int, std::string> name;
};

Nets NetsOf(const CircuitStruct& c, const std::set<std::string>& left_out) {
  Nets nets;
  for (size_t n = 0; n < c.nets.size(); ++n)
    for (const CircuitNodeStruct& node : c.nets[n].nodes) {
      const CircuitPartStruct& part = c.parts[node.part];
      if (part.power || left_out.count(part.reference)) continue;
      nets.net_of_pin[part.reference + "." + node.pad] = static_cast<int>(n);
      nets.name[static_cast<int>(n)] = c.nets[n].named ? c.nets[n].name : "";
    }
  return nets;
}

std::string Label(const std::string& name) { return QuoteCircuitName(name); }

// Checks that the changes take the old nets to the new ones, the pins of
// parts not compared (`left_out`) aside.
void ExpectChangesGiveNewNets(const CircuitStruct& old_c, const CircuitStruct& new_c, const CircuitDiffStruct& diff,
                              const std::string& trace, const std::set<std::string>& left_out = {}) {
  SCOPED_TRACE(trace);
  const Nets before = NetsOf(old_c, left_out), after = NetsOf(new_c, left_out);
  std::map<std::string, std::string> new_reference;  // renamed parts
  std::map<std::string, std::pair<std::string, std::string>> moves;  // pin (new reference) -> from, to
  std::set<std::pair<std::string, std::string>> net_renames;
  for (const CircuitChangeStruct& c : diff.changes) {
    if (c.kind == CircuitChangeKind::kPartRenamed) new_reference[c.from] = c.to;
    if (c.kind == CircuitChangeKind::kPinMoved) {
      EXPECT_TRUE(moves.emplace(c.subject, std::make_pair(c.from, c.to)).second) << "twice: " << c.subject;
      EXPECT_NE(c.from, c.to) << c.subject;
    }
    if (c.kind == CircuitChangeKind::kNetRenamed) net_renames.emplace(c.from, c.to);
  }
  auto renamed = [&](const std::string& pin) {
    const size_t dot = pin.rfind('.');
    auto it = new_reference.find(pin.substr(0, dot));
    return it == new_reference.end() ? pin : it->second + pin.substr(dot);
  };
  // Unmoved old pins: each old net must land on one new net, and two on two.
  std::map<int, int> image;  // old net -> new net
  std::map<int, int> preimage;
  for (const auto& [old_pin, old_net] : before.net_of_pin) {
    const std::string pin = renamed(old_pin);
    if (moves.count(pin)) continue;
    auto now = after.net_of_pin.find(pin);
    ASSERT_NE(now, after.net_of_pin.end()) << pin << " left its net unreported";
    auto [at, fresh] = image.emplace(old_net, now->second);
    EXPECT_EQ(at->second, now->second) << pin << " split from its net unreported";
    auto [back, back_fresh] = preimage.emplace(now->second, old_net);
    EXPECT_EQ(back->second, old_net) << pin << " joined another net unreported";
  }
  // Moved pins land where they say; those that say one label land together.
  std::map<std::string, int> net_of_label;
  for (const auto& [pin, from_to] : moves) {
    const auto& [from, to] = from_to;
    auto now = after.net_of_pin.find(pin);
    if (to == "-") {
      EXPECT_EQ(now, after.net_of_pin.end()) << pin;
      continue;
    }
    ASSERT_NE(now, after.net_of_pin.end()) << pin;
    auto [at, fresh] = net_of_label.emplace(to, now->second);
    EXPECT_EQ(at->second, now->second) << pin << " " << to;
    const std::string& name = after.name.at(now->second);
    if (!name.empty()) {
      EXPECT_EQ(to, Label(name)) << pin;
    }
    // Its old net did not go where it went (else it did not move).
    if (from != "-") {
      auto old_pin = std::find_if(before.net_of_pin.begin(), before.net_of_pin.end(),
                                  [&](const auto& e) { return renamed(e.first) == pin; });
      ASSERT_NE(old_pin, before.net_of_pin.end()) << pin;
      auto went = image.find(old_pin->second);
      if (went != image.end()) {
        EXPECT_NE(went->second, now->second) << pin << " reported, yet stayed";
      }
      if (!before.name.at(old_pin->second).empty()) {
        EXPECT_EQ(from, Label(before.name.at(old_pin->second)));
      }
    } else {
      EXPECT_EQ(std::count_if(before.net_of_pin.begin(), before.net_of_pin.end(),
                              [&](const auto& e) { return renamed(e.first) == pin; }),
                0) << pin;
    }
  }
  // Every new pin is accounted for.
  for (const auto& [pin, net] : after.net_of_pin) {
    if (moves.count(pin)) continue;
    bool was = false;
    for (const auto& [old_pin, old_net] : before.net_of_pin) was = was || renamed(old_pin) == pin;
    EXPECT_TRUE(was) << pin << " appeared unreported";
  }
  // Names: an old net kept under another name says so.
  for (const auto& [old_net, new_net] : image) {
    const std::string& a = before.name.at(old_net);
    const std::string& b = after.name.at(new_net);
    if (a == b) continue;
    bool said = false;
    for (const auto& [from, to] : net_renames)
      said = said || ((a.empty() ? from[0] == '(' : from == Label(a)) && (b.empty() ? to[0] == '(' : to == Label(b)));
    EXPECT_TRUE(said) << "net " << a << " -> " << b;
  }
}

TEST(CircuitDiff, RandomEditsGiveTheNewNets) {
  std::mt19937 random(38);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const char* names[] = {"A", "B", "C", "VOUT"};
  int changed = 0, moved_pins = 0, with_uncompared = 0;
  for (int round = 0; round < 600; ++round) {
    const int cells = pick(3, 10);
    auto coordinate = [&] { return 400 + pick(0, cells) * 48; };
    std::vector<Record> old_records;
    int parts = 0;
    auto random_record = [&](int kind) {
      Record r;
      if (kind < 6) {
        r.kind = 'P';
        r.x = coordinate(), r.y = coordinate();
        if (pick(0, 1)) r.x2 = coordinate(), r.y2 = r.y;
        else r.x2 = r.x, r.y2 = coordinate();
      } else if (kind < 7) {
        r.kind = 'C', r.x = coordinate(), r.y = coordinate();
      } else if (kind < 8) {
        r.kind = 'T', r.x = coordinate(), r.y = coordinate(), r.text = names[pick(0, 3)];
      } else {
        r.kind = 'L', r.chip = "RES", r.text = "R" + std::to_string(++parts);
        r.x = coordinate(), r.y = coordinate(), r.value = pick(0, 1) ? "1k" : "";
      }
      return r;
    };
    const int count = pick(3, 10 + cells * 3);
    for (int n = 0; n < count; ++n) old_records.push_back(random_record(pick(0, 9)));
    // Net names on wires' ends, so that they name something.
    for (Record& r : old_records)
      if (r.kind == 'T') {
        const Record& w = old_records[pick(0, static_cast<int>(old_records.size()) - 1)];
        if (w.kind == 'P') r.x = w.x, r.y = w.y;
      }
    std::vector<Record> new_records = old_records;
    const int edits = pick(0, 3);
    for (int e = 0; e < edits && !new_records.empty(); ++e) {
      Record& r = new_records[pick(0, static_cast<int>(new_records.size()) - 1)];
      switch (pick(0, 7)) {
        case 0: r.x = coordinate(), r.y = coordinate(); break;  // moved
        case 1: new_records.erase(new_records.begin() + (&r - new_records.data())); break;
        case 2: new_records.push_back(random_record(pick(0, 9))); break;
        case 3: if (r.kind == 'L') r.value = r.value == "2k" ? "1k" : "2k"; break;
        case 4: if (r.kind == 'L') r.text = "R" + std::to_string(100 + pick(0, 5)); break;
        case 5: if (r.kind == 'T') r.text = names[pick(0, 3)]; break;
        case 6: if (r.kind == 'L') r.text = "R1"; break;  // a reference given twice
        default: new_records.push_back({'C', coordinate(), coordinate()}); break;
      }
    }
    Built old_built, new_built, same_built, shifted_built;
    const CircuitStruct old_c = Build(old_records, old_built);
    const CircuitStruct new_c = Build(new_records, new_built);
    const CircuitDiffStruct diff = DiffCircuits(old_c, new_c);
    const std::string trace = "round " + std::to_string(round);
    // References used twice are left out: the random edits make some.
    std::set<std::string> uncompared;
    for (const CircuitUncomparedStruct& u : diff.uncompared) {
      EXPECT_EQ(u.reason, "duplicate reference") << trace;
      uncompared.insert(u.reference);
    }
    ExpectChangesGiveNewNets(old_c, new_c, diff, trace, uncompared);
    with_uncompared += !uncompared.empty();
    // A reference left out on either side is in no line of either.
    for (const CircuitChangeStruct& c : diff.changes) {
      const std::string subject = c.subject.substr(0, c.subject.find('.'));
      EXPECT_EQ(uncompared.count(subject) + uncompared.count(c.from), 0u) << trace << ": " << FormatCircuitChange(c);
    }
    // Circuits built without their nets' nodes, as zannet builds them to
    // compare, give the same lines.
    Built old_lean, new_lean;
    EXPECT_EQ(Lines(DiffCircuits(Build(old_records, old_lean, 0, 0, CircuitNodes::kLeftOut),
                                 Build(new_records, new_lean, 0, 0, CircuitNodes::kLeftOut))),
              Lines(diff))
        << trace;
    if (!diff.changes.empty()) ++changed;
    for (const CircuitChangeStruct& c : diff.changes) moved_pins += c.kind == CircuitChangeKind::kPinMoved;
    // Compared with itself, or moved about as a whole: nothing.
    const CircuitDiffStruct same = DiffCircuits(old_c, Build(old_records, same_built));
    EXPECT_TRUE(same.changes.empty()) << trace << "\n" << FormatCircuitChange(same.changes[0]);
    const CircuitDiffStruct shifted = DiffCircuits(old_c, Build(old_records, shifted_built, 48 * pick(-3, 3), 32));
    EXPECT_TRUE(shifted.changes.empty()) << trace << "\n" << FormatCircuitChange(shifted.changes[0]);
  }
  // The rounds reach what they are for.
  EXPECT_GT(changed, 100);
  EXPECT_GT(with_uncompared, 8);
  EXPECT_GT(moved_pins, 60);
}

// Names are quoted and escaped; a footprint change, a supply symbol that
// names a net, and an unnamed net kept while its smallest pin left.
TEST(CircuitDiff, LabelsAndFields) {
  std::vector<Record> before = {
      {'L', 1000, 1000, 0, 0, "R1", "RES", "1k", "R_0805"},
      {'L', 1400, 1000, 0, 0, "R2", "RES", "1k", ""},
      {'L', 1800, 1000, 0, 0, "R3", "RES", "1k", ""},
      {'P', 1000, 856, 1400, 856},  // R1.1, R2.1 and R3.1
      {'P', 1400, 856, 1800, 856},
      {'P', 1000, 1144, 1400, 1144},  // R1.2 and R2.2
      {'T', 1000, 1144, 0, 0, "a \"b\" \\c"},
  };
  std::vector<Record> after = before;
  after[0].footprint = "R_0603";
  after[0].x = 600;  // R1 leaves both nets: (R1.1) is now known as (R2.1)
  after.push_back({'L', 1800, 1400, 0, 0, "", "GND"});  // names R3's lower pin's net
  after.push_back({'P', 1800, 1144, 1800, 1400});
  Built a, b;
  const CircuitStruct old_c = Build(before, a), new_c = Build(after, b);
  const CircuitDiffStruct diff = DiffCircuits(old_c, new_c);
  EXPECT_EQ(Lines(diff), (std::vector<std::string>{
                             "footprint R1 \"R_0805\" -> \"R_0603\"",
                             "pin R1.1 (R2.1) -> -",
                             "pin R1.2 \"a \\\"b\\\" \\\\c\" -> -",
                             "pin R3.2 - -> \"GND\"",
                         }));
  ExpectChangesGiveNewNets(old_c, new_c, diff, "labels");
}

}  // namespace
