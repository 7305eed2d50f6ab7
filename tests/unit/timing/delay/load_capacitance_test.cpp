// Load capacitances: receiver sums with capacitance ranges and set_load values, the wire
// estimate by RC mode, the stored-load query, bounding-box half-perimeters and CCS receiver
// capacitances with their fallbacks.
#include "timing/delay/load_capacitance.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "delay_session.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/connectivity/successors.h"
#include "timing/delay/arc_delays.h"
#include "timing/delay/nldm_delay.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_state.h"
#include "timing/graph/sdc_records.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

namespace {

// P: plain capacitance; R: rise and fall capacitances with ranges; C: CCS receiver tables
// (only the first of the two for rise).
const char* load_library = R"(library (loads) {
  time_unit : "1ns";
  capacitive_load_unit (1, pf);
  lu_table_template (slew_load) {
    variable_1 : input_net_transition;
    variable_2 : total_output_net_capacitance;
    index_1 ("0.1, 0.3");
    index_2 ("0.01, 0.02");
  }
  cell (P) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        cell_rise (slew_load) { values ("0.1, 0.2", "0.3, 0.4"); }
      }
    }
  }
  cell (R) {
    pin (A) { direction : input; capacitance : 0.001; rise_capacitance : 0.0011; fall_capacitance : 0.0013;
      rise_capacitance_range (0.0008, 0.0012); }
    pin (Y) { direction : output; function : "A"; }
  }
  cell (C) {
    pin (A) { direction : input; capacitance : 0.001; rise_capacitance : 0.001; fall_capacitance : 0.001; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        receiver_capacitance1_rise (slew_load) { values ("0.0010, 0.0012", "0.0014, 0.0016"); }
        receiver_capacitance1_fall (slew_load) { values ("0.0020, 0.0022", "0.0024, 0.0026"); }
        receiver_capacitance2_fall (slew_load) { values ("0.0030, 0.0032", "0.0034, 0.0036"); }
      }
    }
  }
}
)";

const char* load_netlist = R"(module top (a, y, z);
input a;
output y, z;
wire n1, n2;
P d (.A(a), .Y(n1));
P r1 (.A(n1), .Y(y));
R r2 (.A(n1), .Y(n2));
C r3 (.A(n1), .Y(z));
endmodule
)";

class Loads : public DelaySession {
 protected:
  void SetUp() override {
    DelaySession::SetUp();
    load_liberty_text(load_library);
    ASSERT_EQ(load_text(load_netlist).status, TCL_OK);
    init_lumped_delay_tables();
  }
  void TearDown() override {
    placementstate[0] = 0;
    DelaySession::TearDown();
  }
  static const gatepinflatconns_record* fanout(hashref g) {
    const gatepinflatconns_record* f = nullptr;
    get_gatepin_successors(g.bucket, g.slot, f, 0);
    return f;
  }
};

TEST_F(Loads, ReceiverSumsRangesAndDeclaredLoads) {
  const hashref d = gatepin("top/d/Y");
  const gatepinflatconns_record* f = fanout(d);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->gatepins.size(), 3u);
  // Setup: the upper end of R's rise range, hold the lower; fall has no range. P gives only a
  // plain capacitance, which loads both edges.
  EXPECT_DOUBLE_EQ(get_total_output_capacitance_longest(d, f, 0, 0), 0.004);
  const driver_load_record& s = delaylongestgatepinhash.loads(d);
  EXPECT_DOUBLE_EQ(s.rise_load, 0.002 + 0.0012 + 0.001);
  EXPECT_DOUBLE_EQ(s.fall_load, 0.002 + 0.0013 + 0.001);
  get_total_output_capacitance_shortest(d, f, 0, 0);
  EXPECT_DOUBLE_EQ(delayshortestgatepinhash.loads(d).rise_load, 0.002 + 0.0008 + 0.001);
  const hashref a = gatepin("top/a");
  const gatepinflatconns_record* fa = fanout(a);
  EXPECT_DOUBLE_EQ(get_total_output_capacitance_longest(a, fa, 0, 0), 0.002);
  EXPECT_DOUBLE_EQ(delaylongestgatepinhash.loads(a).rise_load, 0.002);
  EXPECT_DOUBLE_EQ(delaylongestgatepinhash.loads(a).fall_load, 0.002);
  // set_load on the driver and on a port receiver.
  insert_gatepin_SDC_wireload(delaylongestgatepinhash, d, 0.01);
  insert_gatepin_SDC_pinload(delaylongestgatepinhash, gatepin("top/y"), 0.02);
  const hashref ry = gatepin("top/r1/Y");
  EXPECT_DOUBLE_EQ(get_total_output_capacitance_longest(ry, fanout(ry), 0, 0), 0.02);
  EXPECT_DOUBLE_EQ(delaylongestgatepinhash.loads(ry).rise_load, 0.02);
  EXPECT_DOUBLE_EQ(get_total_output_capacitance_longest(d, f, 0, 0), 0.014);
}

TEST_F(Loads, PortLoadAddsToTheReceiversOfItsNet) {
  // d drives the output port y and two receivers, one described by its plain capacitance only:
  // every edge load is the receivers' pin capacitances plus the port's set_load, never the port
  // load alone.
  load_liberty_text(load_library);
  ASSERT_EQ(load_text("module top (a, y);\n input a;\n output y;\n wire u, v;\n P d (.A(a), .Y(y));\n"
                      " P p1 (.A(y), .Y(u));\n R r1 (.A(y), .Y(v));\nendmodule\n")
                .status,
            TCL_OK);
  init_delaylongestgatepinhash(0);
  init_delayshortestgatepinhash(0);
  const hashref d = gatepin("top/d/Y"), y = gatepin("top/y");
  struct Case {
    bool setup;
    double port;                  // pin load of y, pF
    double total, rise, fall;     // expected loads of d
  } cases[] = {
      {true, 0.0, 0.003, 0.0032, 0.0033},
      {true, 0.005, 0.008, 0.0082, 0.0083},
      {false, 0.005, 0.008, 0.0078, 0.0083},  // hold: the lower end of R's rise range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setup) + " " + std::to_string(c.port));
    TimingTable& t = c.setup ? delaylongestgatepinhash : delayshortestgatepinhash;
    insert_gatepin_SDC_pinload(t, y, c.port);
    EXPECT_DOUBLE_EQ(get_total_output_capacitance(t, d, fanout(d), 0, 0), c.total);
    EXPECT_DOUBLE_EQ(t.loads(d).rise_load, c.rise);
    EXPECT_DOUBLE_EQ(t.loads(d).fall_load, c.fall);
  }
  // A net load given less its pins' load: the receivers and the port (0.008) are taken once.
  const Result r = run("set_load 0.01 -max -wire_load -subtract_pin_load {top/d/Y}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NEAR(get_total_output_capacitance_longest(d, fanout(d), 0, 0), 0.01, 1e-15);
}

// Loads are kept for the pins that drive a net, not beside every pin of both analyses: after a
// timing run, and once every pin's loads have been read, only the four cell outputs and the
// top-level input may hold them, and a receiver reads zeroes.
TEST_F(Loads, OnlyDriversKeepLoads) {
  ASSERT_EQ(run("set_input_delay 0.1 {top/a}").status, TCL_OK);
  const Result r = run("compute_delay -corner 0 -longest");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const TimingTable& t = delaylongestgatepinhash;
  ASSERT_TRUE(t.exists());
  double sum = 0.0;
  design[0].gatepins.for_each([&](hashref g, const auto&) { sum += t.loads(g).total_load; });
  EXPECT_GT(sum, 0.0);
  EXPECT_GE(t.loadcount(), 4u);
  EXPECT_LE(t.loadcount(), 5u);
  EXPECT_DOUBLE_EQ(t.loads(gatepin("top/d/Y")).total_load, 0.002 + 0.001 + 0.001);
  EXPECT_EQ(t.loads(gatepin("top/r1/A")).total_load, 0.0);
}

TEST_F(Loads, StoredLoadQueryLeavesTheStoredLoads) {
  const hashref d = gatepin("top/d/Y");
  driver_load_record& r = delaylongestgatepinhash.write_loads(d);
  r.total_load = 7, r.rise_load = 8, r.fall_load = 9;
  double rise = 0, fall = 0, total = 0;
  EXPECT_EQ(get_receiver_successors_total_capacitance(delaylongestgatepinhash, d, 0, rise, fall, total, 0), 0);
  EXPECT_DOUBLE_EQ(total, 0.004);
  EXPECT_DOUBLE_EQ(rise, 0.0042);
  EXPECT_EQ(delaylongestgatepinhash.loads(d).total_load, 7);
  EXPECT_EQ(delaylongestgatepinhash.loads(d).rise_load, 8);
  EXPECT_EQ(delaylongestgatepinhash.loads(d).fall_load, 9);
}

TEST_F(Loads, WireCapacitanceOnlyInLumpedModeWithALength) {
  // The OSU cells with their layers: one inverter driving two.
  clear_all_timing_data();
  use_osu(true);
  ASSERT_EQ(load_text("module top (a, y, z);\n input a;\n output y, z;\n wire n;\n INVX1 d (.A(a), .Y(n));\n"
                      " INVX1 r1 (.A(n), .Y(y));\n INVX1 r2 (.A(n), .Y(z));\nendmodule\n")
                .status,
            TCL_OK);
  init_delaylongestgatepinhash(0);
  const hashref inv = libcell("INVX1");
  const double pins = 2 * timing_pin(inv.bucket, inv.slot, 0, libpin(inv, "A"))->capacitance;
  ASSERT_GT(pins, 0);
  ASSERT_EQ(get_lef_lowest_metal(), 1);
  const hashref d = gatepin("top/d/Y");
  const gatepinflatconns_record* f = fanout(d);
  const double wire = get_net_BB_capacitance(lowestmetalh, lowestmetald, 100);
  ASSERT_GT(wire, 0);
  EXPECT_DOUBLE_EQ(get_total_output_capacitance_longest(d, f, 0, 0), pins);  // net_hpwl 0
  delaylongestgatepinhash.write_loads(d).net_hpwl = 100;
  EXPECT_DOUBLE_EQ(get_total_output_capacitance_longest(d, f, 0, 0), pins + wire);
  for (int mode : {RCMODE_PIMODEL, RCMODE_DETAILED}) {
    RCmode = mode;
    EXPECT_DOUBLE_EQ(get_total_output_capacitance_longest(d, f, 0, 0), pins) << mode;
  }
}

// The pi-model waveform of a placed net: its wirelength from the placed cells, the pi model of
// the lowest routing layer for that length, and the files named after the driver.
TEST_F(Loads, PiModelWaveformOfAPlacedDriver) {
  clear_all_timing_data();
  use_osu(true);
  ASSERT_EQ(load_text("module top (a, y, z);\n input a;\n output y, z;\n wire n;\n INVX1 d (.A(a), .Y(n));\n"
                      " INVX1 r1 (.A(n), .Y(y));\n INVX1 r2 (.A(n), .Y(z));\nendmodule\n")
                .status,
            TCL_OK);
  ASSERT_EQ(get_lef_lowest_metal(), 1);
  const int savedref = placementlocationreference;
  placementlocationreference = 0;
  const std::pair<const char*, std::pair<double, double>> places[] = {
      {"top/d", {0, 0}}, {"top/r1", {30, 10}}, {"top/r2", {-20, 40}}};
  for (const auto& [name, xy] : places) {
    hashref c;
    ASSERT_EQ(get_componenthash_indices(name, c, 0), 1) << name;
    design[0].components[c].x = xy.first, design[0].components[c].y = xy.second;
  }
  placementstate[0] = 2;
  RCmode = RCMODE_PIMODEL;
  const std::string saveddir = temp_output_directory();
  choose_temp_output_directory(scratch_.path + "/");
  const Result r = run("estimate_pi_model_pwl_output -gatepin top/d/Y {0 0 0.1 1.8} -corner 0 -end 1 -step 0.5");
  choose_temp_output_directory(saveddir);
  placementlocationreference = savedref;
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // Box from (-20, 0) to (30, 40): 50 + 40.
  EXPECT_NE(r.out.find("DEBUG: HPWL = 90.000\n"), std::string::npos) << r.out;
  const pi_model pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, 90);
  char expected[160];
  snprintf(expected, sizeof expected, "DEBUG: Pi-Model Parameters: Cnear = %.12f, R = %.12f, Cfar = %.12f\n", pi.cnear,
           pi.r, pi.cfar);
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  EXPECT_GT(pi.cfar * pi.r, 0.0);
  EXPECT_TRUE(file_exists(scratch_.file("PWL_OUTPUT_pi_top#d#Y.tmp"))) << r.out;
}

// Wires are timed from the placement only: no wire-load model stands in for an unplaced
// design. Without placement compute_delay falls back to the lumped mode (also from detailedRC
// when the step has no SPEF data), every net has length 0, and a receiver takes its driver's arrival and slew
// unchanged. Placed, the same net gets the lumped delay of its half-perimeter on the lowest
// metal, and its driver the wire's capacitance.
TEST_F(Loads, WiresAreTimedFromThePlacementOnly) {
  clear_all_timing_data();
  use_osu(true);
  ASSERT_EQ(load_text("module top (a, y);\n input a;\n output y;\n wire n;\n INVX1 d (.A(a), .Y(n));\n"
                      " INVX1 r (.A(n), .Y(y));\nendmodule\n")
                .status,
            TCL_OK);
  ASSERT_EQ(get_lef_lowest_metal(), 1);
  const hashref dy = gatepin("top/d/Y"), ra = gatepin("top/r/A");
  ASSERT_EQ(run("set_input_delay 0.1 {top/a}").status, TCL_OK);
  ASSERT_EQ(run("set_timing_RC_mode detailedRC").status, TCL_OK);
  Result r = run("compute_delay -corner 0 -longest");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("WARNING: Resetting RC Mode to lumpedRC, as no Placement Data Exists for the Current Flow "
                       "Step!"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(RCmode, RCMODE_LUMPED);
  const double unplacedload = delaylongestgatepinhash.loads(dy).total_load;
  {
    const delaygatepinhash_record &d = delaylongestgatepinhash[dy], &rc = delaylongestgatepinhash[ra];
    ASSERT_GT(d.rise_arrival, 0.0);
    EXPECT_EQ(delaylongestgatepinhash.loads(dy).net_hpwl, 0.0);
    EXPECT_EQ(rc.rise_arrival, d.rise_arrival);
    EXPECT_EQ(rc.fall_arrival, d.fall_arrival);
    EXPECT_EQ(rc.rise_transition, d.rise_transition);
    EXPECT_EQ(rc.fall_transition, d.fall_transition);
    EXPECT_EQ(get_gatepin_arcdelay(delaylongestgatepinhash, ra, 0, 1), 0.0);
  }

  const int savedref = placementlocationreference;
  placementlocationreference = 0;
  for (const auto& [name, x] : {std::pair<const char*, double>{"top/d", 0}, {"top/r", 200}}) {
    hashref c;
    ASSERT_EQ(get_componenthash_indices(name, c, 0), 1) << name;
    design[0].components[c].x = x, design[0].components[c].y = 0;
  }
  placementstate[0] = 2;
  r = run("compute_delay -corner 0 -longest");
  placementlocationreference = savedref;
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("WARNING: Resetting RC Mode"), std::string::npos) << r.out;
  const delaygatepinhash_record &d = delaylongestgatepinhash[dy], &rc = delaylongestgatepinhash[ra];
  EXPECT_EQ(delaylongestgatepinhash.loads(dy).net_hpwl, 200.0);
  const double wire = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, 200);
  ASSERT_GT(wire, 0.0);
  EXPECT_NEAR(rc.rise_arrival - d.rise_arrival, wire, 1e-12);
  EXPECT_NEAR(rc.fall_transition - d.fall_transition, get_BB_wire_lumped_RC_slew(lowestmetalh, lowestmetald, 200), 1e-12);
  EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(delaylongestgatepinhash, ra, 0, 1), wire);
  EXPECT_NEAR(delaylongestgatepinhash.loads(dy).total_load,
              unplacedload + get_net_BB_capacitance(lowestmetalh, lowestmetald, 200), 1e-15);
}

// A SPEF of the step carries the parasitics itself: compute_delay keeps detailed RC without a
// placement, and the NLDM driver is timed on its network (a delay above the lumped one on its
// pin load alone), its receiver by the network's response. Cleared, the step has no SPEF data
// and the mode falls back to lumped again.
TEST_F(Loads, SpefKeepsDetailedRcWithoutPlacement) {
  clear_all_timing_data();
  use_osu(true);
  ASSERT_EQ(load_text("module top (a, y);\n input a;\n output y;\n wire n;\n INVX1 d (.A(a), .Y(n));\n"
                      " INVX1 r (.A(n), .Y(y));\nendmodule\n")
                .status,
            TCL_OK);
  write_file(scratch_.file("top.spef"),
             "*SPEF \"IEEE 1481-1998\"\n*DESIGN \"top\"\n*DIVIDER /\n*DELIMITER :\n*BUS_DELIMITER [ ]\n"
             "*T_UNIT 1 NS\n*C_UNIT 1 PF\n*R_UNIT 1 KOHM\n\n*D_NET n 0.04\n*CONN\n*I d:Y O\n*I r:A I\n*CAP\n"
             "1 n:1 0.02\n2 r:A 0.02\n*RES\n1 d:Y n:1 0.5\n2 n:1 r:A 0.5\n*END\n");
  ASSERT_EQ(run("set_input_delay 0.1 {top/a}").status, TCL_OK);
  Result r = run("load_spef -longest " + scratch_.file("top.spef"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_EQ(run("set_timing_RC_mode detailedRC").status, TCL_OK);
  r = run("compute_delay -corner 0 -longest");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("WARNING: Resetting RC Mode"), std::string::npos) << r.out;
  EXPECT_EQ(RCmode, RCMODE_DETAILED);
  const hashref dy = gatepin("top/d/Y"), ra = gatepin("top/r/A");
  const delaygatepinhash_record &d = delaylongestgatepinhash[dy], &rc = delaylongestgatepinhash[ra];
  const driver_load_record& dl = delaylongestgatepinhash.loads(dy);
  hashref inv;
  get_libhash_indices("INVX1", &inv.bucket, &inv.slot);
  const int y = find_libhashpin(inv.bucket, inv.slot, "Y");
  double rd = 0, fd = 0, rs = 0, fs = 0;
  get_NLDM_delay_and_slew_lumped(inv.bucket, inv.slot, y, 0, 0, delaylongestgatepinhash[gatepin("top/d/A")].fall_transition,
                                 dl.rise_load > 0 ? dl.rise_load : dl.total_load, 1, rd, fd, rs, fs);
  EXPECT_GT(get_gatepin_arcdelay(delaylongestgatepinhash, dy, 0, 1), rd);
  EXPECT_GT(d.rise_arrival, 0.1 + rd);
  EXPECT_GT(rc.rise_arrival, d.rise_arrival);  // the wire's delay
  EXPECT_GT(rc.rise_transition, 0.0);
  ASSERT_EQ(run("clear_spef_data").status, TCL_OK);
  r = run("compute_delay -corner 0 -longest");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("WARNING: Resetting RC Mode to lumpedRC"), std::string::npos) << r.out;
  EXPECT_EQ(RCmode, RCMODE_LUMPED);
}

TEST_F(Loads, BoundingBoxHalfPerimeter) {
  const hashref d = gatepin("top/d/Y");
  const gatepinflatconns_record* f = fanout(d);
  std::string out = captured([&] { EXPECT_EQ(get_total_net_BB_HPWL(d, f, 0), 0.0); });
  EXPECT_NE(out.find("ERROR: Placement Data Not Available, Cannot Compute Net HPWL!"), std::string::npos);
  placementstate[0] = 2;
  const int savedref = placementlocationreference;
  placementlocationreference = 0;
  auto place = [](const char* name, double x, double y, int orientation = 0) {
    hashref c;
    ASSERT_EQ(get_componenthash_indices(name, c, 0), 1) << name;
    ComponentRec& rec = design[0].components[c];
    rec.x = x, rec.y = y, rec.orientation = orientation;
  };
  for (const char* c : {"top/d", "top/r1", "top/r2", "top/r3"}) place(c, 5, 5);
  EXPECT_EQ(get_total_net_BB_HPWL(d, f, 0), 0.0);  // everything at one point
  EXPECT_EQ(get_total_net_BB_HPWL(d, nullptr, 0), 0.0);  // no fan-out
  place("top/r2", 15, 2);
  place("top/r3", 1, 9);
  EXPECT_DOUBLE_EQ(get_total_net_BB_HPWL(d, f, 0), 14 + 7);
  // Centres: the library cell's width and height (set here), swapped for orientation W.
  hashref cell;
  ASSERT_EQ(get_libhash_indices("R", &cell.bucket, &cell.slot), 1);
  get_libcell(cell.bucket, cell.slot)->width = 4;
  get_libcell(cell.bucket, cell.slot)->height = 2;
  placementlocationreference = 1;
  place("top/r2", 15, 2, 4);  // W: x + height/2, y + width/2
  // r2's centre (16, 4); unswapped it would be (17, 3), giving 16 + 6.
  EXPECT_DOUBLE_EQ(get_total_net_BB_HPWL(d, f, 0), (16 - 1) + (9 - 4));
  placementlocationreference = savedref;
}

TEST_F(Loads, CcsReceiverCapacitancesAndFallbacks) {
  const hashref in = gatepin("top/r3/A");
  delaylongestgatepinhash[in].rise_transition = 0.2;
  delaylongestgatepinhash[in].fall_transition = 0.2;
  double r1, f1, r2, f2;
  get_gatepin_receiver_capacitance(delaylongestgatepinhash, in, 0, 0, r1, f1, r2, f2);
  // The output r3/Y drives the port z: no load, so the tables are read at load 0 (extrapolated).
  EXPECT_NEAR(r1, 0.0012 - 0.0002, 1e-12);
  EXPECT_EQ(r2, 0.0);  // no receiver_capacitance2_rise: the maximum stays 0
  EXPECT_NEAR(f2, 0.0032 - 0.0002, 1e-12);
  // A pin without tables falls back on its library capacitances (the range's upper end).
  get_gatepin_receiver_capacitance(delaylongestgatepinhash, gatepin("top/r2/A"), 0, 0, r1, f1, r2, f2);
  EXPECT_DOUBLE_EQ(r1, 0.0012);
  EXPECT_DOUBLE_EQ(r2, 0.0012);
  EXPECT_DOUBLE_EQ(f1, 0.0013);
  // One edge at a given slew: setup keeps capacitance 2 at 0; hold starts capacitance 2 at the
  // largest double, beyond the bound 2 x Cpin + L, so both become the bound.
  double c1, c2;
  get_gatepin_CCS_receiver_capacitance_rise_or_fall(delaylongestgatepinhash, in, 0, 1, 0, 0.1, c1, c2);
  EXPECT_NEAR(c1, 0.0010 - 0.0002, 1e-12);
  EXPECT_EQ(c2, 0.0);
  get_gatepin_CCS_receiver_capacitance_rise_or_fall(delayshortestgatepinhash, in, 0, 1, 0, 0.1, c1, c2);
  EXPECT_DOUBLE_EQ(c1, 2 * 0.001);
  EXPECT_DOUBLE_EQ(c2, 2 * 0.001);
  // The driver's four CCS sums: a plain receiver falls back on its pin capacitance.
  const hashref d = gatepin("top/d/Y");
  EXPECT_EQ(get_CCS_total_output_net_capacitance(delaylongestgatepinhash, d, fanout(d), 0, 0, r1, f1, r2, f2, 0), 0);
  EXPECT_GT(r1, 0.0);
  EXPECT_TRUE(delaylongestgatepinhash.exists());
}

}  // namespace
