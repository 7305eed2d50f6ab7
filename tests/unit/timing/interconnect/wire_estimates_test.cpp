#include "timing/interconnect/wire_estimates.h"

#include <gtest/gtest.h>

#include <string>

#include "io/captable_reader.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/lowest_metal.h"
#include "../../command_session.h"
#include "../../netlist/netlist_test_util.h"
#include "../../test_files.h"

namespace {

const std::string kData = TALVO_SOURCE_DIR "/tests/data/";
const std::string kTech = kData + "nangate45/NangateOpenCellLibrary.tech.lef";
const std::string kCaptable = kData + "captable/nangate45_metal12.captable";

class WireEstimates : public CommandSession {
 protected:
  void SetUp() override {
    clear_design_and_library();
    lowestmetalh = 0;
    lowestmetald = 0;
    lowestviaresistance = 0.0;
    CommandSession::SetUp();
    ASSERT_EQ(eval("load_lef " + kTech), TCL_OK);
    ASSERT_EQ(get_liblayerhash_indices("metal1", &metal1), 1);
    ASSERT_EQ(get_liblayerhash_indices("metal2", &metal2), 1);
  }
  void TearDown() override {
    CommandSession::TearDown();
    clear_design_and_library();
    lowestviaresistance = 0.0;
    lowestmetalh = 0;
    RCmode = RCMODE_LUMPED;
  }
  int eval(const std::string& script) {
    int status = TCL_OK;
    output = captured([&] { status = Tcl_Eval(interp_, script.c_str()); });
    return status;
  }
  liblayer_record& layer(hashref r) { return library.liblayerhash[r]; }

  hashref metal1, metal2;
  std::string output;
};

TEST_F(WireEstimates, LefLayerExample) {
  liblayer_record& l = layer(metal1);
  l.width = 0.1;
  l.RperSQ = 0.1;
  l.CperSQDIST = 1e-4;
  l.EdgeCperDIST = 5e-5;
  lowestviaresistance = 2.0;
  EXPECT_NEAR(get_net_BB_resistance(metal1.bucket, metal1.slot, 100), 104.0, 1e-9);
  EXPECT_NEAR(get_net_BB_capacitance(metal1.bucket, metal1.slot, 100), 0.01101, 1e-12);
  EXPECT_NEAR(get_BB_wire_lumped_RC_delay(metal1.bucket, metal1.slot, 100), 0.01101 / 1000 * 104 * 0.69, 1e-15);
  EXPECT_NEAR(get_BB_wire_lumped_RC_slew(metal1.bucket, metal1.slot, 100), 0.01101 / 1000 * 104 * 2.2, 1e-15);
  const pi_model p = get_BB_HPWL_pi_model_parameters(metal1.bucket, metal1.slot, 100);
  EXPECT_NEAR(p.cnear, 0.005505, 1e-12);
  EXPECT_NEAR(p.cfar, 0.005505, 1e-12);
  EXPECT_NEAR(p.r, 0.104, 1e-12);
  wireRCderatefactor = 2.0;
  EXPECT_NEAR(get_BB_wire_lumped_RC_delay(metal1.bucket, metal1.slot, 100), 2 * 0.01101 / 1000 * 104 * 0.69, 1e-15);
  wireRCderatefactor = 1.0;
}

TEST_F(WireEstimates, NothingWithoutLayerOrWidth) {
  EXPECT_EQ(get_BB_wire_lumped_RC_delay(0, 0, 100), 0.0);
  const pi_model none = get_BB_HPWL_pi_model_parameters(0, 0, 100);
  EXPECT_EQ(none.cnear + none.r + none.cfar, 0.0);
  layer(metal1).width = 0.0;
  EXPECT_EQ(get_BB_wire_lumped_RC_delay(metal1.bucket, metal1.slot, 100), 0.0);
  const pi_model zero = get_BB_HPWL_pi_model_parameters(metal1.bucket, metal1.slot, 100);
  EXPECT_EQ(zero.cnear + zero.r + zero.cfar, 0.0);
}

TEST_F(WireEstimates, CapacitanceTableLoadedByHeightAndName) {
  ASSERT_EQ(eval("load_captable " + kCaptable), TCL_OK) << output;
  EXPECT_TRUE(contains(output, "WARNING: Captable LAYER M1cap is NOT known from LEF!")) << output;
  EXPECT_TRUE(contains(output, "INFO: Captable contains New or Different Layer Names from LEF.")) << output;
  EXPECT_TRUE(contains(output, "Captable Contains 2 Layers.")) << output;
  const liblayer_record& m1 = layer(metal1);
  EXPECT_EQ(m1.captablealias, "M1cap");
  EXPECT_DOUBLE_EQ(m1.minimumspace, 0.065);
  EXPECT_DOUBLE_EQ(m1.resistance, 0.4);
  ASSERT_EQ(m1.captable.size(), 4u);  // twelve values on one line are two rows
  // Sorted by width, then spacing.
  EXPECT_DOUBLE_EQ(m1.captable[0].space, 0.065);
  EXPECT_DOUBLE_EQ(m1.captable[1].space, 0.13);
  EXPECT_DOUBLE_EQ(m1.captable[3].Cc, 0.04);
  EXPECT_DOUBLE_EQ(layer(metal2).thickness, 0.14);
  hashref metal3;
  ASSERT_EQ(get_liblayerhash_indices("metal3", &metal3), 1);
  EXPECT_EQ(layer(metal3).minimumspace, 0.0);  // its block follows a via and is not read
}

TEST_F(WireEstimates, TableCapacitanceInterpolatesInSpacingAndUsesTableResistance) {
  ASSERT_EQ(eval("load_captable " + kCaptable), TCL_OK) << output;
  const double L = 100;
  // Own width 0.07 and minimum space 0.065: the first row exactly.
  EXPECT_NEAR(get_net_BB_captable_capacitance(metal1.bucket, metal1.slot, L), (0.1 + 0.06 + 0.02) * 0.1, 1e-12);
  EXPECT_NEAR(get_net_BB_capacitance(metal1.bucket, metal1.slot, L), 0.018, 1e-12);
  // Beyond the spacings the two rows extrapolate: t = 3, Cc = -0.01; equal Carea and Cfrg stay.
  EXPECT_NEAR(get_interconnect_captable_capacitance(metal1.bucket, metal1.slot, L, 0.07, 0.26),
              (-0.02 + 0.06 + 0.02) * 0.1, 1e-12);
  // The sheet resistance of the table, not RperSQ (0.38).
  EXPECT_NEAR(get_net_BB_resistance(metal1.bucket, metal1.slot, L), L / 0.07 * 0.4, 1e-9);
  EXPECT_NEAR(get_net_BB_resistance_LEF(metal1.bucket, metal1.slot, L), L / 0.07 * 0.38, 1e-9);
  // One row: its values whatever the spacing.
  EXPECT_NEAR(get_interconnect_captable_capacitance(metal2.bucket, metal2.slot, L, 0.07, 5.0),
              (0.04 + 0.04 + 0.01) * 0.1, 1e-12);
}

TEST_F(WireEstimates, BadCapacitanceTablesLeaveTheLayersAlone) {
  ScratchDir dir;
  const std::string good = read_file(kCaptable);
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"exponent", "BASIC_CAP_TABLE ...\nmetal1\nwidth(um) space(um) Ctot(Ff/um) Cc(Ff/um) Carea(Ff/um) Cfrg(Ff/um)\n"
                   "0.07 0.065 0.2 1.5e-05 0.02 0.03\n\nEND_BASIC_CAP_TABLE\n",
       "contains alphanumerics"},
      {"end right after the rows", "BASIC_CAP_TABLE ...\nmetal1\nwidth(um) space(um) Ctot(Ff/um) Cc(Ff/um) "
                                   "Carea(Ff/um) Cfrg(Ff/um)\n0.07 0.065 0.2 0.05 0.02 0.03\nEND_BASIC_CAP_TABLE\n",
       "contains alphanumerics"},
      {"short row", "BASIC_CAP_TABLE ...\nmetal1\nwidth(um) space(um) Ctot(Ff/um) Cc(Ff/um) Carea(Ff/um) "
                    "Cfrg(Ff/um)\n0.07 0.065 0.2\n0.07 0.13 0.18 0.03 0.02 0.03\n\nEND_BASIC_CAP_TABLE\n",
       "fewer than six values"},
      {"no dots", "BASIC_CAP_TABLE\nmetal1 width(um)\n", "ERROR: Expected ... at BASIC_CAP_TABLE Statement."},
      {"unknown layer", good + "BASIC_CAP_TABLE ...\nnolayer\nwidth(um) space(um) Ctot(Ff/um) Cc(Ff/um) "
                               "Carea(Ff/um) Cfrg(Ff/um)\n0.07 0.065 0.2 0.05 0.02 0.03\n\nEND_BASIC_CAP_TABLE\n",
       "ERROR: Unknown BASIC_CAP_TABLE Captable Layer nolayer."},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("bad.captable");
    write_file(path, c.text);
    EXPECT_EQ(eval("load_captable " + path), TCL_ERROR) << c.what;
    EXPECT_TRUE(contains(output, c.message)) << c.what << "\n" << output;
    EXPECT_TRUE(contains(output, "ERROR: Syntax Error at Line")) << c.what;
    EXPECT_TRUE(layer(metal1).captable.empty()) << c.what;
    EXPECT_EQ(layer(metal1).minimumspace, 0.0) << c.what;
    EXPECT_EQ(layer(metal1).captablealias, "") << c.what;
  }
  EXPECT_EQ(eval("load_captable " + dir.file("missing")), TCL_ERROR);
  EXPECT_TRUE(contains(output, "ERROR: Unable to open Captable file")) << output;
  EXPECT_TRUE(contains(output, "ERROR: Captable File Error! No Layer Information Added.")) << output;
}

TEST_F(WireEstimates, CaptableNeedsLef) {
  clear_librarydata();
  EXPECT_EQ(eval("load_captable " + kCaptable), TCL_ERROR);
  EXPECT_TRUE(contains(output, "Loading a Capacitance Table requires LEF design data to be pre-loaded.")) << output;
}

TEST_F(WireEstimates, RcModeCommands) {
  struct Case {
    const char* command;
    int status;
    const char* message;
    int mode;
  } cases[] = {
      {"set_timing_RC_mode pimodelRC", TCL_OK, "INFO: Timing RC Mode set to pimodelRC.", RCMODE_PIMODEL},
      {"report_timing_RC_mode", TCL_OK, "INFO: Timing RC Mode is Pi-Model.", RCMODE_PIMODEL},
      {"set_timing_RC_mode detailedRC", TCL_OK, "INFO: Timing RC Mode set to detailedRC.", RCMODE_DETAILED},
      {"report_timing_RC_mode", TCL_OK, "INFO: Timing RC Mode is Detailed RC (SPEF-based).", RCMODE_DETAILED},
      {"set_timing_RC_mode LumpedRC", TCL_ERROR,
       "ERROR: Invalid Timing RC Mode Specified. Must be one of lumpedRC, pimodelRC or detailedRC.", RCMODE_DETAILED},
      {"set_timing_RC_mode lumpedRC", TCL_OK, "INFO: Timing RC Mode set to lumpedRC.", RCMODE_LUMPED},
      {"report_timing_RC_mode", TCL_OK, "INFO: Timing RC Mode is Elmore, Lumped RC.", RCMODE_LUMPED},
      {"set_timing_RC_mode", TCL_ERROR, "", RCMODE_LUMPED},
      {"report_timing_RC_mode x", TCL_ERROR, "", RCMODE_LUMPED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eval(c.command), c.status) << c.command;
    EXPECT_TRUE(contains(output, c.message)) << c.command << "\n" << output;
    EXPECT_EQ(RCmode, c.mode) << c.command;
  }
  RCmode = 7;
  EXPECT_EQ(eval("report_timing_RC_mode"), TCL_ERROR);
  EXPECT_TRUE(contains(output, "ERROR: Unknown Timing RC Mode.")) << output;
}

TEST_F(WireEstimates, LayerSettersAndViaResistance) {
  struct Case {
    const char* command;
    int status;
    const char* message;
  } cases[] = {
      {"set_layer_rpersq metal1 0.5", TCL_OK, "INFO: Overwritting Layer metal1 RperSQ parameter as 5.000000e-01."},
      {"set_layer_cpersqdist metal1 2e-4", TCL_OK,
       "INFO: Overwritting Layer metal1 CperSQDIST parameter as 2.000000e-04."},
      {"set_layer_edgecapacitance metal1 3e-5", TCL_OK,
       "INFO: Overwritting Layer metal1 EdgeCperDIST parameter as 3.000000e-05."},
      {"set_layer_rpersq nolayer 0.5", TCL_ERROR, "ERROR: Specified Layer nolayer, does not exist!"},
      {"set_layer_rpersq metal1 x", TCL_ERROR, "ERROR: TCL Error reading rpersqvalue!"},
      {"set_layer_cpersqdist metal1 x", TCL_ERROR, "ERROR: TCL Error reading cpersqdistvalue!"},
      {"set_layer_edgecapacitance metal1 x", TCL_ERROR, "ERROR: TCL Error reading edgecapacitancevalue!"},
      {"set_layer_rpersq -metal1 0.5", TCL_ERROR, ""},
      {"set_layer_rpersq metal1", TCL_ERROR, ""},
      {"set_lowestviaresistance 4", TCL_OK, "INFO: Setting the Lowest Via Resistance to 4.000000e+00."},
      {"set_lowestviaresistance four", TCL_ERROR, "ERROR: TCL Error reading lowestviaresistancevalue."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eval(c.command), c.status) << c.command;
    EXPECT_TRUE(contains(output, c.message)) << c.command << "\n" << output;
  }
  EXPECT_DOUBLE_EQ(layer(metal1).RperSQ, 0.5);
  EXPECT_DOUBLE_EQ(layer(metal1).CperSQDIST, 2e-4);
  EXPECT_DOUBLE_EQ(layer(metal1).EdgeCperDIST, 3e-5);
  EXPECT_DOUBLE_EQ(lowestviaresistance, 4.0);
  clear_librarydata();
  EXPECT_EQ(eval("set_layer_rpersq metal1 0.5"), TCL_ERROR);
  EXPECT_TRUE(contains(output, "ERROR: No LEF Library Loaded.")) << output;
}

TEST_F(WireEstimates, LowestMetalIsTheMostResistiveRoutingLayer) {
  EXPECT_EQ(get_lef_lowest_metal(), 1);
  EXPECT_EQ((hashref{lowestmetalh, lowestmetald}), metal1);  // RPERSQ 0.38, the largest
  EXPECT_DOUBLE_EQ(lowestviaresistance, 5.0);               // the largest cut-layer RESISTANCE
}

TEST_F(WireEstimates, StandAloneLayerEstimate) {
  // Without -width and -space the layer's own width and minimum spacing are used.
  ASSERT_EQ(eval("load_captable " + kCaptable), TCL_OK) << output;
  ASSERT_EQ(eval("estimate_lef_layer_RC_delay_slew metal1 -length 100"), TCL_OK) << output;
  // The via resistance comes from LEF first (5 ohm): R = 10 + 100 / 0.07 x 0.4.
  const double r = 10.0 + 100 / 0.07 * 0.4;
  char line[200];
  snprintf(line, sizeof line, "DEBUG: captableR = %.7fOhms, captableC = %.7fpF", r, 0.018);
  EXPECT_TRUE(contains(output, line)) << output;
  snprintf(line, sizeof line, "INFO: Captable Parameters Delay = %ens, Slew = %ens", 0.69 * r * 0.018 / 1000,
           2.2 * r * 0.018 / 1000);
  EXPECT_TRUE(contains(output, line)) << output;
  EXPECT_TRUE(contains(output, "DEBUG: leflayerR = ")) << output;
  ASSERT_EQ(eval("estimate_lef_layer_RC_delay_slew metal1 -length 100 -space 0.26 -width 0.07"), TCL_OK);
  snprintf(line, sizeof line, "captableC = %.7fpF", 0.006);
  EXPECT_TRUE(contains(output, line)) << output;
  EXPECT_TRUE(contains(output, "DEBUG: defaultparameterscaptableC = 0.0180000pF")) << output;

  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"estimate_lef_layer_RC_delay_slew metal1 -length", ""},
      {"estimate_lef_layer_RC_delay_slew metal1 -width 100 -length 1", ""},
      {"estimate_lef_layer_RC_delay_slew metal1 -length x", "ERROR: TCL Error reading lengthvalue"},
      {"estimate_lef_layer_RC_delay_slew metal1 -length 1 -width x", "ERROR: TCL Error reading widthvalue"},
      {"estimate_lef_layer_RC_delay_slew metal1 -length 1 -space x", "ERROR: TCL Error reading spacevalue"},
      {"estimate_lef_layer_RC_delay_slew metal1 -length 1 x -width", ""},
      {"estimate_lef_layer_RC_delay_slew nolayer -length 1", "ERROR: Specified Layer nolayer, does not exist!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eval(c.command), TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(output, c.message)) << c.command << "\n" << output;
  }
}

}  // namespace
