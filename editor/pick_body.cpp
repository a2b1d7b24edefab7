/*
 * Finds a placed part by its body, the box spanned by its placed drawing, for picks that land
 * inside a part but near none of its points.
 */
#include "editor/pick_body.h"

#include <algorithm>

#include "schematic/part_geometry.h"

namespace {

// A running bounding box: the first point sets all four corners, so no starting sentinel is
// needed.
struct BodyBox {
  bool any = false;
  BoxCornersStruct box;
  void Add(PlacedPoint p) {
    if (!any) {
      box = {p.x, p.y, p.x, p.y};
      any = true;
      return;
    }
    // Taking min and max keeps x1 <= x2 and y1 <= y2 even when a rotation or mirror swaps a
    // primitive's corners.
    box.x1 = std::min(box.x1, p.x), box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x), box.y2 = std::max(box.y2, p.y);
  }
};

}  // namespace

bool PartBodyBox(const DrawLibItemStruct& item, const LibraryList& libraries, BoxCornersStruct* box) {
  const LibraryEntryStruct* entry = FindItemPart(libraries, item);
  if (!entry) return false;
  const PartPlacement at = PlacementOf(item);
  BodyBox body;
  // A part with no drawing list gets an automatic box around its origin; a 40 by 20 box gives the
  // corners (-20, -10) and (20, 10) before placement.
  if (entry->draw_list.empty()) {
    const AutoBoxStruct automatic = AutoBoxSize(*entry, DrawingSink::kAutoBoxMinWidth);
    const int w = automatic.width / 2, h = automatic.height / 2;
    body.Add(PlacePoint(at, -w, -h));
    body.Add(PlacePoint(at, w, h));
  }
  for (const LibraryDrawStruct& prim : entry->draw_list) {
    switch (prim.kind) {
      case kDrawRect:
        body.Add(PlacePoint(at, prim.x1, prim.y1));
        body.Add(PlacePoint(at, prim.x2, prim.y2));
        break;
      // Only a pin's first point counts toward the body.
      case kDrawPin: body.Add(PlacePoint(at, prim.x1, prim.y1)); break;
      case kDrawPolygon:
        for (const DrawPoint& p : prim.points) body.Add(PlacePoint(at, p.x, p.y));
        break;
      // A circle or arc adds the corners of the square of its radius around its centre.
      case kDrawCircle:
      case kDrawArc:
        body.Add(PlacePoint(at, prim.x1 - prim.radius, prim.y1 - prim.radius));
        body.Add(PlacePoint(at, prim.x1 + prim.radius, prim.y1 + prim.radius));
        break;
      default: break;
    }
  }
  // No box could be gathered, so the part has no body and PartBodyAt passes over it.
  if (!body.any) return false;
  *box = body.box;
  return true;
}

DrawLibItemStruct* PartBodyAt(int x, int y, const PickScopeStruct& scope) {
  if (!scope.libraries) return nullptr;
  for (const DrawGenericStruct* o = scope.objects; o; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    const auto* item = static_cast<const DrawLibItemStruct*>(o);
    BoxCornersStruct box;
    if (!PartBodyBox(*item, *scope.libraries, &box)) continue;
    // Bounds included; the first matching part in list order wins.
    if (box.x1 <= x && x <= box.x2 && box.y1 <= y && y <= box.y2) return const_cast<DrawLibItemStruct*>(item);
  }
  return nullptr;
}

DrawLibItemStruct* PartAt(int x, int y, const PickScopeStruct& scope) {
  int nx = x, ny = y;
  // Copies are searched so that x and y stay unsnapped for the body fallback.
  if (DrawGenericStruct* near = FindNearestStruct(&nx, &ny, true, scope, nullptr))
    return static_cast<DrawLibItemStruct*>(near);
  return PartBodyAt(x, y, scope);
}
