#include "netlist/design/pin_layers.h"

#include <gtest/gtest.h>

#include "netlist/tables/library_tables.h"
#include "pin_parameters.h"

namespace {

class PinLayers : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    clear_librarydata();
    restore_pin_parameters();
  }
  static liblayer_record& add_layer(const char* name, int type, double height) {
    if (!library.liblayerhash.built()) library.init_liblayerhash(5);
    hashref r;
    EXPECT_EQ(library.liblayerhash.insert(name, r, false), InsertStatus::Inserted);
    library.liblayerhash[r].type = type;
    library.liblayerhash[r].height = height;
    return library.liblayerhash[r];
  }
  template <class F>
  std::string output_of(F&& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(PinLayers, DefaultsStayWithoutLefLayers) {
  const std::string out = output_of(pinlayernames_get_parameters);
  EXPECT_NE(out.find("WARNING: Layers M1, M2 are not present in LEF File."), std::string::npos);
  EXPECT_DOUBLE_EQ(minimumpinspacingincoreside[0] + pinsize[0], 0.14);
  EXPECT_DOUBLE_EQ(minimumpinspacingincoreside[1] + pinsize[1], 0.10);
  EXPECT_EQ(plioparametersexist, 0);
}

TEST_F(PinLayers, PairsDerivedFromTheNamedLayersOnce) {
  liblayer_record& m1 = add_layer("M1", LAYER_ROUTING, 1.0);
  m1.width = 0.1;
  m1.area = 0.05;
  m1.pitchy = 0.2;
  m1.offsety = 0.1;
  add_layer("M2", LAYER_ROUTING, 2.0);  // width 0: keeps its pair, still found
  pitchmultiplier[1] = 2;
  const std::string out = output_of(pinlayernames_get_parameters);
  EXPECT_DOUBLE_EQ(pinsize[1], 0.1);
  EXPECT_NEAR(pinheight[1], 0.5, 1e-12);
  EXPECT_NEAR(minimumpinspacingincoreside[1], 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(pinoffset[1], 0.1);
  EXPECT_DOUBLE_EQ(pinsize[0], 0.05);
  EXPECT_DOUBLE_EQ(minimumpinspacingincoreside[0], 0.09);
  EXPECT_NE(out.find("INFO: Vertical Top-Level I/O Pin Layer M2:"), std::string::npos);
  EXPECT_NE(out.find("INFO: Pin Size (Width) and Height to (0.050, 0.150)"), std::string::npos);
  EXPECT_EQ(plionamesinleffile, 1);
  EXPECT_EQ(plioparametersexist, 1);

  pinlayernameh = "M2";
  EXPECT_EQ(output_of(pinlayernames_get_parameters), "");
  EXPECT_DOUBLE_EQ(pinsize[1], 0.1);
}

// A layer without a minimum-area rule still gives its pins an extent: a square of its width.
TEST_F(PinLayers, LayersWithoutAreaGiveSquarePins) {
  liblayer_record& m1 = add_layer("M1", LAYER_ROUTING, 1.0);
  m1.width = 0.3;
  liblayer_record& m2 = add_layer("M2", LAYER_ROUTING, 2.0);
  m2.width = 0.4;
  m2.area = 0.2;
  output_of(pinlayernames_get_parameters);
  EXPECT_NEAR(pinheight[1], 0.3, 1e-12);
  EXPECT_NEAR(pinheight[0], 0.8, 1e-12);  // two widths hold the area
}

TEST_F(PinLayers, LowestRoutingMetalsAreChosen) {
  add_layer("A3", LAYER_ROUTING, 3.0);
  add_layer("A1", LAYER_ROUTING, 1.0);
  add_layer("CUT", LAYER_CUT, 0.5);
  add_layer("A2", LAYER_ROUTING, 2.0);
  pinlayernameh = "X";
  std::string out = output_of(check_pinlayers_in_liblayerhash);
  EXPECT_NE(out.find("WARNING: Horizontal Top-Level I/O Pin Layer X is not present in LEF File."), std::string::npos);
  EXPECT_NE(out.find("INFO: Top-Level I/O Pin Metal Layers are A1 (W, E), and A2 (S, N)."), std::string::npos);
  EXPECT_EQ(pinlayernameh, "A1");
  EXPECT_EQ(pinlayernamev, "A2");
  EXPECT_EQ(output_of(check_pinlayers_in_liblayerhash), "");  // both are LEF layers now
}

TEST_F(PinLayers, EqualHeightsGiveNoSecondMetal) {
  add_layer("B1", LAYER_ROUTING, 1.0);
  add_layer("B2", LAYER_ROUTING, 1.0);
  std::string out;
  int status = 0;
  out = output_of([&] { status = get_lef_lowest_pin_metals(); });
  EXPECT_EQ(status, -1);
  EXPECT_NE(out.find("WARNING: Could NOT Identify Appropriate Metal Routing Layers"), std::string::npos);
  EXPECT_EQ(pinlayernameh, "M1");
  out = output_of([&] { status = get_lef_lowest_pin_metals(); });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(out, "");  // once only
}

// What io_place does on every call, with a LEF whose routing layers carry no heights (so no pair
// of lowest metals is found) and are not named M1, M2: each missing layer is named once per load.
TEST_F(PinLayers, MissingPinLayersAreNamedOncePerLoad) {
  add_layer("metal1", LAYER_ROUTING, 0.0);
  add_layer("metal2", LAYER_ROUTING, 0.0);
  auto place_pins_layers = [] {
    check_pinlayers_in_liblayerhash();
    pinlayernames_get_parameters();
  };
  auto times = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string first = output_of(place_pins_layers);
  EXPECT_EQ(times(first, "M1 is not present in LEF File"), 1u) << first;
  EXPECT_EQ(times(first, "M2 is not present in LEF File"), 1u) << first;
  EXPECT_EQ(times(first, "WARNING: Could NOT Identify Appropriate Metal Routing Layers"), 1u) << first;
  const std::string second = output_of(place_pins_layers);
  EXPECT_EQ(second.find("WARNING"), std::string::npos) << second;
}

}  // namespace
