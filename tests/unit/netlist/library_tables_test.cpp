#include "netlist/tables/library_tables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace {

// Every test starts from, and leaves, an empty library.
class LibraryTables : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_librarydata();
    savedhook_ = set_timinglibrary_clear_hook(nullptr);
  }
  // The timing library's own hook goes back, for the tests that run after these.
  void TearDown() override {
    set_timinglibrary_clear_hook(savedhook_);
    clear_librarydata();
  }
  TimingLibraryClearHook savedhook_ = nullptr;

  // Adds a LEF-style cell with pins (name, direction); every pin gets one M1 rectangle.
  static hashref add_cell(const char* name, std::vector<std::pair<const char*, int>> pins, bool shapes = true) {
    hashref_out r;
    EXPECT_EQ(insert_libhash_component(name, &r.bucket, &r.slot), 0);
    libcell_record* cell = get_libcell(r.bucket, r.slot);
    cell->hasshapes = shapes;
    double x = 0;
    for (auto& p : pins) {
      const int k = insert_libhash_pin(p.first, r.bucket, r.slot);
      cell->pins[size_t(k)].direction = p.second;
      cell->pins[size_t(k)].use = PINUSE_SIGNAL;
      if (shapes) cell->pins[size_t(k)].shapes.push_back({"M1", {{SHAPE_RECTANGLE, {x, 0, x + 1, 1}}}});
      x += 10;
    }
    return r;
  }
};

TEST_F(LibraryTables, CellsAreFoundByExactNameAndDuplicatesTakeTwoSlots) {
  library.init_libhash(4);
  hashref inv = add_cell("INV", {{"A", 1}, {"Y", 2}});
  hashref_out again;
  ASSERT_EQ(insert_libhash_component("INV", &again.bucket, &again.slot), 0);
  EXPECT_EQ(again.bucket, inv.bucket);
  EXPECT_NE(again.slot, inv.slot);

  uint64_t b = 0;
  int s = -1;
  EXPECT_EQ(get_libhash_indices("INV", &b, &s), 1);
  EXPECT_EQ(hashref({b, s}), inv);  // the first declaration wins
  EXPECT_EQ(get_libhash_indices("inv", &b, &s), -1);

  testing::internal::CaptureStdout();
  EXPECT_EQ(get_libhash_indices(nullptr, &b, &s), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: No lib cell name is provided!"), std::string::npos);
}

TEST_F(LibraryTables, FullBucketFailsTheInsertAndKeepsEarlierCells) {
  library.init_libhash(1);  // one bucket: every name collides
  for (int i = 0; i < HASHDEPTH; ++i) {
    hashref_out r;
    ASSERT_EQ(insert_libhash_component(("C" + std::to_string(i)).c_str(), &r.bucket, &r.slot), 0);
  }
  uint64_t b = 77;
  int s = 77;
  testing::internal::CaptureStdout();
  EXPECT_EQ(insert_libhash_component("C50", &b, &s), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Unable to allocate hash memory space at depth 50."), std::string::npos);
  EXPECT_NE(out.find("Please contact the EDA Tool developers for fixing this problem."), std::string::npos);
  EXPECT_EQ(b, 77u);  // outputs unwritten
  EXPECT_EQ(s, 77);
  EXPECT_EQ(library.libhash.count(), size_t(HASHDEPTH));
  EXPECT_EQ(get_libhash_indices("C49", &b, &s), 1);
  EXPECT_EQ(get_libhash_indices("C50", &b, &s), -1);
}

TEST_F(LibraryTables, InsertErrors) {
  struct Case {
    const char* what;
    std::function<int()> call;
    const char* message;
  };
  uint64_t b = 0;
  int s = 0;
  // No table yet.
  testing::internal::CaptureStdout();
  EXPECT_EQ(insert_libhash_component("X", &b, &s), -1);
  EXPECT_EQ(insert_libhash_pin("A", 1, 0), -1);
  EXPECT_EQ(insert_libhash_pin_type(0, 1, 0, 0), -1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Libhash is NOT Allocated!"), std::string::npos);
  EXPECT_NE(out.find("ERROR: Libhash NOT Allocated!"), std::string::npos);

  library.init_libhash(3);
  hashref cell = add_cell("ND2", {{"A", 1}});
  const Case cases[] = {
      {"no cell name", [&] { return insert_libhash_component("", &b, &s); }, "ERROR: Library Cell Name NOT Specified!"},
      {"no pin name", [&] { return insert_libhash_pin(nullptr, cell.bucket, cell.slot); }, "ERROR: Pin Name NOT Specified!"},
      {"pin on empty slot", [&] { return insert_libhash_pin("B", cell.bucket, cell.slot + 1); },
       "ERROR: NO Component Exists at Indices"},
      {"type on empty slot", [&] { return insert_libhash_pin_type(0, cell.bucket, 7, 0); },
       "ERROR: NO Component Exists at Indices"},
      {"type beyond pins", [&] { return insert_libhash_pin_type(0, cell.bucket, cell.slot, 1); },
       "ERROR: Pin Index 1 OUT OF BOUNDS!"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.call(), -1) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos) << c.what;
  }
  EXPECT_EQ(get_libcell(cell.bucket, cell.slot)->pins.size(), 1u);
}

TEST_F(LibraryTables, LibertyCellsGetPinsAndDirections) {
  library.init_libhash(2);
  hashref_out r;
  ASSERT_EQ(insert_libhash_component("AND2", &r.bucket, &r.slot), 0);
  EXPECT_EQ(insert_libhash_pin("A", r.bucket, r.slot), 0);
  EXPECT_EQ(insert_libhash_pin("B", r.bucket, r.slot), 1);
  EXPECT_EQ(insert_libhash_pin("Z", r.bucket, r.slot), 2);
  EXPECT_EQ(insert_libhash_pin_type(0, r.bucket, r.slot, 0), 0);
  EXPECT_EQ(insert_libhash_pin_type(1, r.bucket, r.slot, 2), 0);
  EXPECT_EQ(insert_libhash_pin_type(5, r.bucket, r.slot, 1), 0);
  const libcell_record* c = get_libcell(r.bucket, r.slot);
  EXPECT_EQ(c->pins[0].direction, LIBPIN_INPUT);
  EXPECT_EQ(c->pins[1].direction, LIBPIN_UNKNOWN);
  EXPECT_EQ(c->pins[2].direction, LIBPIN_OUTPUT);
  EXPECT_EQ(c->pins[0].use, PINUSE_NONE);
  EXPECT_FALSE(c->hasshapes);
  EXPECT_EQ(get_libcell_name(r.bucket, r.slot), "AND2");
}

TEST_F(LibraryTables, PinNameLists) {
  struct Case {
    std::vector<std::vector<std::pair<const char*, int>>> cells;
    std::vector<std::string> out, in, common;
  } cases[] = {
      {{{{"A", 1}, {"Z", 2}}, {{"Z", 2}, {"A", 1}, {"IO", 3}}}, {"Z"}, {"A"}, {}},
      {{{{"A", 1}, {"Y", 2}}, {{"Y", 1}, {"Q", 2}}}, {"Y", "Q"}, {"A", "Y"}, {"Y"}},
  };
  for (const auto& c : cases) {
    clear_librarydata();
    library.init_libhash(1);  // one bucket keeps the cells in insertion order
    int i = 0;
    for (const auto& pins : c.cells) add_cell(("C" + std::to_string(i++)).c_str(), pins);
    init_pinnames();
    EXPECT_EQ(library.outpinnames, c.out);
    EXPECT_EQ(library.inpinnames, c.in);
    EXPECT_EQ(library.compinnames, c.common);
  }
}

TEST_F(LibraryTables, PinSortKeepsEachPinsDataTogether) {
  library.init_libhash(5);
  hashref big = add_cell("OAI", {{"Z", 2}, {"A", 1}, {"B", 0}});
  hashref two = add_cell("BUF", {{"Z", 2}, {"A", 1}});
  hashref noshapes = add_cell("LIBONLY", {{"Z", 2}, {"A", 1}, {"B", 1}}, false);
  sort_libhash_pininfo_by_pinname();

  const auto& p = get_libcell(big.bucket, big.slot)->pins;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].name, "A");
  EXPECT_EQ(p[0].direction, LIBPIN_INPUT);
  EXPECT_EQ(p[0].shapes[0].shapes[0].coords[0], 10);  // A was the second pin written
  EXPECT_EQ(p[1].name, "B");
  EXPECT_EQ(p[1].direction, LIBPIN_UNKNOWN);
  EXPECT_EQ(p[2].name, "Z");
  EXPECT_EQ(p[2].direction, LIBPIN_OUTPUT);
  EXPECT_EQ(p[2].shapes[0].shapes[0].coords[0], 0);

  EXPECT_EQ(get_libcell(two.bucket, two.slot)->pins[0].name, "Z");
  EXPECT_EQ(get_libcell(noshapes.bucket, noshapes.slot)->pins[0].name, "Z");
}

TEST_F(LibraryTables, PinShapeMinimum) {
  library.init_libhash(2);
  hashref r = add_cell("X", {{"A", 1}, {"B", 1}}, false);
  libcell_record* c = get_libcell(r.bucket, r.slot);
  c->hasshapes = true;
  c->pins[0].shapes.push_back({"M1", {{SHAPE_RECTANGLE, {0.1, 0.2, 0.5, 0.9}}}});
  c->pins[0].shapes.push_back({"M2", {{SHAPE_POLYGON, {0.05, 0.3, 0.6, 0.3, 0.6, 0.8}}}});
  double x = 0, y = 0;
  get_pin_shapes_min_coordinates(r.bucket, r.slot, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.05);
  EXPECT_DOUBLE_EQ(y, 0.2);
  get_pin_shapes_min_coordinates(r.bucket, r.slot, 1, &x, &y);
  EXPECT_EQ(x, DBL_MAX);
  EXPECT_EQ(y, DBL_MAX);
}

TEST_F(LibraryTables, SitesMatchExactlyAndTheFirstWins) {
  library.init_lefsites(3);
  library.lefsites[0] = {"CORE", 0.19, 1.4};
  library.lefsites[1] = {"IO", 1, 2};
  library.lefsites[2] = {"CORE", 9, 9};
  double w = -1, h = -1;
  EXPECT_EQ(lefsite_getsite("CORE", &w, &h), 1);
  EXPECT_DOUBLE_EQ(w, 0.19);
  EXPECT_DOUBLE_EQ(h, 1.4);
  w = h = -1;
  EXPECT_EQ(lefsite_getsite("core", &w, &h), 0);
  EXPECT_EQ(w, -1);
}

TEST_F(LibraryTables, LayerByHeight) {
  library.init_liblayerhash(3);
  hashref m1, v1;
  ASSERT_EQ(library.liblayerhash.insert("metal1", m1, false), InsertStatus::Inserted);
  library.liblayerhash[m1].type = LAYER_ROUTING;
  library.liblayerhash[m1].height = 0.5;
  ASSERT_EQ(library.liblayerhash.insert("via1", v1, false), InsertStatus::Inserted);
  library.liblayerhash[v1].type = LAYER_CUT;
  library.liblayerhash[v1].height = 1.2;

  struct Case {
    double height;
    int result;
    hashref layer;
    const char* warning;
  } cases[] = {
      {1.2, 0, {}, "WARNING: LEF layer has required height, but is NOT of type routing!"},
      {0.7, 1, m1, nullptr},
      {2.0, 1, v1, nullptr},
      {2.6, 0, {}, "WARNING: Layer Height Error Exceeds 1.000! Unable to Match LEF Layer to Captable Layer Accurately!"},
  };
  for (const auto& c : cases) {
    uint64_t b = 9;
    int s = 9;
    testing::internal::CaptureStdout();
    EXPECT_EQ(find_layer_by_height(&b, &s, c.height), c.result) << c.height;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(hashref({b, s}), c.layer) << c.height;
    if (c.warning) EXPECT_NE(out.find(c.warning), std::string::npos) << c.height;
    else EXPECT_EQ(out, "") << c.height;
  }

  library.liblayerhash[v1].captablealias = "M1cap";
  uint64_t b = 9;
  int s = 9;
  EXPECT_EQ(find_layer_by_captablealias("M1cap", &b, &s), 1);
  EXPECT_EQ(hashref({b, s}), v1);
  EXPECT_EQ(find_layer_by_captablealias("M2cap", &b, &s), 0);
  EXPECT_EQ(hashref({b, s}), hashref());
}

TEST_F(LibraryTables, CaptableRowsForWidthAndSpacing) {
  const std::vector<liblayerhash_captable_record> rows = {
      {0.1, 0.1}, {0.1, 0.2}, {0.1, 0.4}, {0.2, 0.1}, {0.2, 0.3}};
  struct Case {
    double width, spacing;
    int low, high;
  } cases[] = {
      {0.15, 0.3, 1, 2}, {0.3, 0.2, 3, 4}, {0.05, 0.5, 1, 2}, {0.1, 0.05, 0, 1},
      {0.1, 0.1, 0, 1},  {0.1, 0.4, 0, 2}, {0.2, 0.3, 3, 4},
  };
  for (const auto& c : cases) {
    int lo = -9, hi = -9;
    find_captable_indices(rows, &lo, &hi, c.width, c.spacing);
    EXPECT_EQ(lo, c.low) << c.width << " " << c.spacing;
    EXPECT_EQ(hi, c.high) << c.width << " " << c.spacing;
  }
}

TEST_F(LibraryTables, ZeroCountLeavesLayerAndViaTablesInPlace) {
  library.init_liblayerhash(2);
  hashref r;
  library.liblayerhash.insert("M1", r, false);
  library.init_liblayerhash(0);
  library.init_libviahash(0);
  EXPECT_EQ(get_liblayerhash_indices("M1", &r), 1);
  EXPECT_FALSE(library.libviahash.built());
  EXPECT_EQ(get_libviahash_indices("V1", &r), -1);
}

int timingclears = 0;

TEST_F(LibraryTables, ClearReleasesEverythingAndCallsTheTimingHook) {
  set_timinglibrary_clear_hook([] { ++timingclears; });
  library.init_libhash(2);
  add_cell("INV", {{"A", 1}, {"Y", 2}});
  library.init_lefsites(1);
  library.init_liblayerhash(1);
  library.init_libviahash(1);
  library.layersorder[LAYER_ROUTING].push_back({1, 0});
  library.viasorder.resize(2);
  init_pinnames();
  lefloaded = 1;
  leffilenames = {"a.lef"};
  timingclears = 0;
  clear_librarydata();
  clear_librarydata();  // harmless twice
  EXPECT_EQ(timingclears, 2);
  EXPECT_EQ(library.librarycompnum(), 0u);
  EXPECT_EQ(library.librarylayernum(), 0u);
  EXPECT_EQ(library.libraryvianum(), 0u);
  EXPECT_EQ(library.sitenum(), 0u);
  EXPECT_EQ(library.viasordersnum(), 0u);
  EXPECT_TRUE(library.layersorder[LAYER_ROUTING].empty());
  EXPECT_TRUE(library.outpinnames.empty());
  EXPECT_EQ(lefloaded, 0);
  EXPECT_TRUE(leffilenames.empty());
  uint64_t b = 0;
  int s = 0;
  EXPECT_EQ(get_libhash_indices("INV", &b, &s), -1);
}

}  // namespace
