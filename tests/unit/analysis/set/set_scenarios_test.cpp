// SET set-up on c17 written with OSU 0.18 NAND2X1 cells: particle profiles, scenarios and their
// slots, the scenario file, scenario case analysis, the listings, and the input-SET cubes of
// the cells against a truth-table enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../timing/graph/timing_session.h"
#include "analysis/set/set_cubes.h"
#include "analysis/set/set_generation.h"
#include "analysis/set/set_reports.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

namespace {

class SetScenarios : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    use_osu(true);
    const Result r = load("set/c17_osu018.v");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  void TearDown() override {
    clear_SET_scenarios();
    std::vector<std::unique_ptr<particleprofiles_record>>().swap(particleprofiles);
    TimingSession::TearDown();
  }
};

TEST_F(SetScenarios, ProfilesAndTheirTexts) {
  struct Case {
    const char* command;
    int status;
    const char* text;
  } cases[] = {
      {"create_particle_profile -name p1 -tdelay 1n -tau1 10p -tau2 50p -q 20f", TCL_OK,
       "INFO: Particle profile p1 has been inserted"},
      {"list_particle_profiles", TCL_OK, "\t0. p1: tdelay: 1e-09, tau1: 1e-11, tau2: 5e-11, q: 2e-14"},
      {"create_particle_profile -tdelay 1n -tau1 10p -tau2 50p -q 20f -x y", TCL_ERROR,
       "ERROR: -name parameter not specified."},
      {"create_particle_profile -name -tdelay 1n -tau1 10p -tau2 50p -q 20f x", TCL_ERROR,
       "ERROR: -name parameter must be followd by the particle profile name."},
      {"create_particle_profile -name p2 -tdelay abc -tau1 10p -tau2 50p -q 20f", TCL_ERROR, "ERROR: Invalid -tdelay"},
      // An existing name keeps its values.
      {"create_particle_profile -name p1 -tdelay 2n -tau1 10p -tau2 50p -q 20f; list_particle_profiles", TCL_OK,
       "tdelay: 1e-09"},
      {"delete_particle_profile nosuch", TCL_ERROR, "ERROR: Could not delete particle nosuch."},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.text)) << c.command << "\n" << r.out;
  }
}

TEST_F(SetScenarios, ScenarioSlotsAndGeneratedProfiles) {
  ASSERT_EQ(run("create_particle_profile -name p1 -tdelay 1n -tau1 10p -tau2 50p -q 20f").status, TCL_OK);
  const Result two = run("create_SET_scenario U1/Y 0 10p 50p 20f; create_SET_scenario U1/Y 0 10p 50p 20f");
  ASSERT_EQ(two.status, TCL_OK) << two.out;
  EXPECT_EQ(occurrences(two.out, "INFO: Creating New Particle Profile Particle_profile_1\n"), 1u) << two.out;
  EXPECT_EQ(setscenarios[0]->profile, setscenarios[1]->profile);
  ASSERT_EQ(run("create_SET_scenario U2/Y U3/B -profile p1").status, TCL_OK);
  EXPECT_EQ(run("get_SET_scenarios_num").out.size(), 0u);
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "3");
  ASSERT_EQ(run("clear_SET_scenario 0").status, TCL_OK);
  run("get_SET_scenarios_num");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "3");
  ASSERT_EQ(run("create_SET_scenario U3/Y -profile p1").status, TCL_OK);
  run("get_SET_scenarios_num");
  EXPECT_STREQ(Tcl_GetStringResult(interp_), "3");
  ASSERT_TRUE(setscenarios[0]);
  EXPECT_EQ(design[0].gatepins.name(setscenarios[0]->driver), "c17/U3/Y");

  // A profile in use is not deleted; a generated name already taken is skipped.
  const Result refused = run("delete_particle_profile p1");
  EXPECT_EQ(refused.status, TCL_ERROR);
  EXPECT_TRUE(contains(refused.out, "ERROR: Particle profile p1 is used by SET scenario 0.")) << refused.out;
  ASSERT_NE(get_particle_profile("p1"), nullptr);
  ASSERT_EQ(run("create_particle_profile -name Particle_profile_2 -tdelay 1n -tau1 1p -tau2 2p -q 1f").status,
            TCL_OK);
  const Result fresh = run("create_SET_scenario U4/Y 0 10p 50p 30f");
  EXPECT_TRUE(contains(fresh.out, "INFO: Creating New Particle Profile Particle_profile_3")) << fresh.out;
  EXPECT_EQ(get_particle_profile("Particle_profile_2")->q, 1e-15);
  EXPECT_EQ(run("clear_all_particle_profiles").status, TCL_ERROR);

  struct Case {
    const char* command;
    const char* text;
  } errors[] = {
      {"create_SET_scenario nosuch/Y 0 10p 50p 20f", "ERROR: SET Driver Gatepin nosuch/Y NOT Found."},
      {"create_SET_scenario U1/Y nosuch/A -profile p1", "ERROR: SET Receiver Gatepin nosuch/A NOT Found."},
      {"create_SET_scenario U1/Y -profile nosuch", "ERROR: Particle nosuch does not exist"},
      {"create_SET_scenario U1/Y U5/A -profile", "ERROR: No profile specified after -profile parameter"},
      {"clear_SET_scenario 7", "ERROR: Invalid SET Scenario Index 7!"},
      {"list_SET_scenario -1", "ERROR: Invalid SET Scenario Index -1!"},
  };
  for (const Case& c : errors) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.text)) << c.command << "\n" << r.out;
  }
  // A failed creation made no profile.
  EXPECT_EQ(particleprofiles.size(), 4u);
}

TEST_F(SetScenarios, ScenarioFile) {
  const std::string good = scratch_.file("good.set");
  // The last line has no line end.
  write_file(good, "# driver receiver tdelay tau1 tau2 q\nU1/Y U5/A 1n 5p 20p 150f\n\nU2/Y U3/B 1n 5p 20p 150f");
  Result r = run("load_SET_scenarios " + good);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Creating New Particle Profile Particle_profile_0")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: SET Scenarios File Loaded Successfully!")) << r.out;
  ASSERT_EQ(setscenariossize(), 2);
  EXPECT_EQ(setscenarios[0]->profile, setscenarios[1]->profile);
  EXPECT_DOUBLE_EQ(setscenarios[1]->profile->q, 150e-15);

  const std::string bad = scratch_.file("bad.set");
  write_file(bad, "U1/Y U5/A 1n 5p 20p 150f\nU2/Y U3/B 1n 5p 20p 150f\nU4/Y U6/B 1n 5p 20p\n");
  r = run("load_SET_scenarios " + bad);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Double Exponential Current Source Q Parameter NOT Found! Line: 3.")) << r.out;
  // A refused file leaves the scenarios loaded before it.
  ASSERT_EQ(setscenariossize(), 2);
  EXPECT_EQ(design[0].gatepins.name(setscenarios[1]->driver), "c17/U2/Y");

  const std::string numbers = scratch_.file("numbers.set");
  write_file(numbers, "U1/Y U5/A 1.5K 2k 3meg 1x\n");
  ASSERT_EQ(run("load_SET_scenarios " + numbers).status, TCL_OK);
  const particleprofiles_record* p = setscenarios[0]->profile;
  EXPECT_DOUBLE_EQ(p->tdelay, 1.5);
  EXPECT_DOUBLE_EQ(p->tau1, 2000);
  EXPECT_DOUBLE_EQ(p->tau2, 3);
  EXPECT_DOUBLE_EQ(p->q, 1);
  r = run("load_SET_scenarios " + scratch_.file("missing.set"));
  EXPECT_TRUE(contains(r.out, "ERROR: Unable to open SET scenatio file")) << r.out;
}

// A file whose lines name pins the design does not have, or that holds no scenario at all, is
// refused whole: no scenario replaced, no particle profile made for its numbers.
TEST_F(SetScenarios, ScenarioFilesWithoutUsableLinesAreRefused) {
  const std::string good = scratch_.file("good.set");
  write_file(good, "U1/Y U5/A 1n 5p 20p 150f\n");
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  } cases[] = {
      {"no line names existing pins", "X1/Y U5/A 1n 6p 20p 150f\nU2/Y X3/B 2n 7p 20p 150f\n",
       "ERROR: SET Driver Gatepin X1/Y NOT Found. Line: 1."},
      {"one line of two names a missing receiver", "U2/Y U3/B 1n 8p 20p 150f\nU2/Y X3/B 2n 9p 20p 150f\n",
       "ERROR: SET Receiver Gatepin X3/B NOT Found. Line: 2."},
      {"comments only", "# nothing\n\n", "ERROR: SET scenario file"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run("load_SET_scenarios " + good).status, TCL_OK);
    const size_t profiles = particleprofiles.size();
    const std::string bad = scratch_.file("bad.set");
    write_file(bad, c.text);
    const Result r = run("load_SET_scenarios " + bad);
    EXPECT_EQ(r.status, TCL_ERROR) << c.what << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.error)) << c.what << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "Loaded Successfully")) << c.what << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "Creating New Particle Profile")) << c.what << "\n" << r.out;
    EXPECT_EQ(particleprofiles.size(), profiles) << c.what;
    ASSERT_EQ(setscenariossize(), 1) << c.what;
    EXPECT_EQ(design[0].gatepins.name(setscenarios[0]->driver), "c17/U1/Y") << c.what;
  }
}

TEST_F(SetScenarios, CaseAnalysisListing) {
  ASSERT_EQ(run("create_SET_scenario U1/Y 0 10p 50p 20f; create_SET_scenario U2/Y 0 10p 50p 20f").status, TCL_OK);
  Result r = run("create_SET_scenario_case_analysis -scenario 1 1 {U2/B U1/A}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  r = run("list_SET_scenario_case_analysis -scenario 1");
  EXPECT_TRUE(contains(r.out, "INFO: SET Scenario #1:\n\tGatepin: c17/U2/B, Constant value: 1'b1\n"
                              "\tGatepin: c17/U1/A, Constant value: 1'b1\n"))
      << r.out;
  struct Case {
    const char* command;
    const char* text;
  } errors[] = {
      {"create_SET_scenario_case_analysis -scenario 1 0 {U2/B}", "ERROR: A constant value already exists for gatepin U2/B!"},
      {"create_SET_scenario_case_analysis -scenario 1 2 {U2/A}", "ERROR: Boolean Value must be are 0 or 1."},
      {"create_SET_scenario_case_analysis -scenario -1 1 {U2/A}", "ERROR: Scenario Index must be positive."},
      {"create_SET_scenario_case_analysis -scenario 1 1 \"{U2/A\"", "ERROR: Cannot read the gatepin list"},
      {"create_SET_scenario_case_analysis -scenario 9 1 {U2/A}", "ERROR: Invalid SET Scenario Index 9!"},
      {"create_SET_scenario_case_analysis -scenario 1 1 {nosuch}", "ERROR: Gatepin nosuch NOT Found."},
  };
  for (const Case& c : errors) {
    const Result e = run(c.command);
    EXPECT_EQ(e.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(e.out, c.text)) << c.command << "\n" << e.out;
  }
  ASSERT_EQ(run("clear_SET_scenario 0").status, TCL_OK);
  r = run("list_SET_scenario_case_analysis -all");
  EXPECT_TRUE(contains(r.out, "ERROR: SET scenario #0 is empty!")) << r.out;
  EXPECT_TRUE(contains(r.out, "Gatepin: c17/U1/A")) << r.out;
  ASSERT_EQ(run("clear_SET_scenario_case_analysis -scenario 1").status, TCL_OK);
  EXPECT_TRUE(setscenarios[1]->constants.empty());
}

TEST_F(SetScenarios, ListingsAndStates) {
  ASSERT_EQ(run("create_SET_scenario U1/Y 0 10p 50p 20f").status, TCL_OK);
  Result r = run("list_SET_scenarios");
  EXPECT_TRUE(contains(r.out, "SET Scenario #0:\n \tDriver: c17/U1/Y \n\tReceiver: none \n\tTdelay: 0 \n")) << r.out;
  r = run("report_SET_scenario_state -all");
  EXPECT_TRUE(contains(r.out, "INFO: SET scenario 0 is on PRE GENERATION state")) << r.out;
  setscenarios[0]->state = SET_PROBABILISTICALLY_MASKED;
  r = run("report_SET_scenario_state -scenario 0");
  EXPECT_TRUE(contains(r.out, "PROBABILISTACLLY MASKED")) << r.out;
  EXPECT_EQ(run("report_SET_scenario_state -scenario 3").status, TCL_ERROR);
  EXPECT_EQ(run("generate_SET_scenario_glitch -scenario 0 -corner 4").status, TCL_ERROR);
  EXPECT_TRUE(contains(run("generate_SET_scenario_glitch -scenario 0 -corner 4").out, "ERROR: Invalid Corner Number."));
  EXPECT_EQ(run("generate_SET_scenario_glitch -scenario 0 -all").status, TCL_ERROR);
  r = run("list_SET_scenario_timing_points_to_csv 5 " + scratch_.file("x.csv"));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Invalid Scenario Index 5")) << r.out;
}

// A scenario whose driver's slot went with an edit is refused, not read.
TEST_F(SetScenarios, StaleGatepinIsRefused) {
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate; create_SET_scenario U1/Y 0 10p 50p 20f").status,
            TCL_OK);
  setscenarios[0]->driver.slot += 1000;
  for (const char* command :
       {"generate_SET_scenario_glitch -scenario 0 -corner 0", "propagate_SET_scenario_glitch -scenario 0"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_TRUE(contains(r.out, "ERROR: SET Scenario 0 refers to gatepins that are no longer in the design!"))
        << command << "\n" << r.out;
  }
}

// Hand-made timing points: the name column, a point without cases, continuation lines.
TEST_F(SetScenarios, TimingPointTable) {
  ASSERT_EQ(run("create_SET_scenario U1/Y 0 10p 50p 20f").status, TCL_OK);
  setscenarios_record& s = *setscenarios[0];
  s.timingpoints.resize(2);
  s.timingpoints[0].gatepin = s.driver;
  hashref g;
  ASSERT_EQ(get_gatepinhash_indices("U5/A", g, 0), 1);
  s.timingpoints[1].gatepin = g;
  setscenarios_pulse_record c;
  const int saved = setanalysismode;
  setanalysismode = 0;
  insert_timingpoint_pulse_info(&c, 1, 1.0, 1.25, 0.1, 0.2, 0, 0.05, 0.06);
  insert_timingpoint_pulse_info(&c, 0, 2.0, 1.5, 0.1, 0.2, 0, 0.05, 0.06);
  s.timingpoints[1].cases.push_back(c);
  const std::string file = scratch_.file("table.txt");
  ASSERT_TRUE(dump_timingpoints_column_formatted(s.timingpoints, file, 0));
  setanalysismode = saved;
  const std::string text = read_file(file);
  EXPECT_TRUE(contains(text, "| c17/U1/Y             | 0     | 0      | 0     | 0     | 0          | 0          | 0  "))
      << text;
  EXPECT_TRUE(contains(text, "1.00000 (0.05000)")) << text;
  EXPECT_TRUE(contains(text, "| Pos (+)   |")) << text;
  EXPECT_TRUE(contains(text, "| Neg (-)   |")) << text;
  EXPECT_TRUE(contains(text, "|                      |       |      | 1     | ")) << text;
  EXPECT_EQ(set_report_name_width(0), 20);
  // CSV: the driver's point is left out.
  ASSERT_TRUE(dump_SET_scenario_timingpoints_to_csv_file(0, scratch_.file("t.csv"), 0));
  const std::string csv = read_file(scratch_.file("t.csv"));
  EXPECT_EQ(occurrences(csv, "\n"), 3u) << csv;
  EXPECT_TRUE(contains(csv, "c17/U5/A, 1.000000, 0.100000, 1.250000, 0.200000, 0.250000, 0.190000")) << csv;
}

// The covers of every combinational OSU cell of up to 4 inputs, for every input-SET vector,
// against the enumeration of the truth table.
TEST_F(SetScenarios, InputSetCubesEqualTruthTable) {
  int cells = 0, vectors = 0;
  const auto& cellstable = library.libhash;
  for (uint64_t b = 1; b <= cellstable.bucketcount(); ++b)
    for (int sl = 0; sl < cellstable.depth(b); ++sl) {
      const hashref lc{b, sl};
      if (!cellstable.valid(lc)) continue;
      const auto& pins = cellstable[lc].pins;
      std::vector<int> inputs;
      for (size_t p = 0; p < pins.size(); ++p)
        if (pins[p].direction == LIBPIN_INPUT) inputs.push_back(int(p));
      const int n = int(inputs.size());
      if (n == 0 || n > 4) continue;
      for (size_t out = 0; out < pins.size(); ++out) {
        if (pins[out].direction != LIBPIN_OUTPUT) continue;
        const timinghash_pin_record* rec = timing_pin(b, sl, 0, int(out));
        if (!rec || rec->cover.empty() || rec->coverinputcount != n) continue;
        ++cells;
        const std::vector<uint64_t> table = pce_truth_table(rec->cover, n);
        auto f = [&](unsigned m) { return int(table[m / 64] >> (m % 64) & 1); };
        // Each input: 0 static 0, 1 static 1, 2 negative SET, 3 positive SET, 4 free.
        int total = 1;
        for (int k = 0; k < n; ++k) total *= 5;
        for (int v = 0; v < total; ++v) {
          std::vector<int> kind(static_cast<size_t>(n), 0);
          for (int k = 0, x = v; k < n; ++k, x /= 5) kind[size_t(k)] = x % 5;
          std::vector<input_SET> list;
          std::vector<int> literals(size_t(n), -1);
          for (int k = 0; k < n; ++k) {
            const int t = kind[size_t(k)];
            if (t == 4) continue;
            literals[size_t(k)] = int(list.size());
            list.push_back({inputs[size_t(k)], t >= 2, t == 0 ? 1 : t == 1 ? 0 : t == 3 ? 1 : 0});
          }
          if (list.empty()) continue;
          ++vectors;
          const auto& covers = input_SET_cubes(rec->cover, n, literals, list);
          for (unsigned a = 0; a < (1u << n); ++a) {
            bool freeonly = true;
            unsigned steady = 0, pulsed = 0;
            for (int k = 0; k < n; ++k) {
              const int t = kind[size_t(k)];
              int s, p;
              if (t == 4) {
                s = p = int(a >> k & 1);
              } else {
                if (a >> k & 1) freeonly = false;  // a listed input has one assignment only
                s = t == 0 ? 0 : t == 1 ? 1 : t == 2 ? 1 : 0;
                p = t == 0 ? 0 : t == 1 ? 1 : t == 2 ? 0 : 1;
              }
              steady |= unsigned(s) << k;
              pulsed |= unsigned(p) << k;
            }
            if (!freeonly) continue;
            const bool positive = f(steady) == 0 && f(pulsed) == 1;
            const bool negative = f(steady) == 1 && f(pulsed) == 0;
            pce_cube m = pce_universe(n);
            for (int k = 0; k < n; ++k)
              if (kind[size_t(k)] == 4) m = pce_set_field(m, k, (a >> k & 1) ? pce1 : pce0);
            auto covered = [&](const pce_matrix& cover) {
              for (pce_cube c : cover)
                if (positional_cube_containment_2_vectors(c, m, n)) return true;
              return false;
            };
            EXPECT_EQ(covered(covers.first), positive) << cellstable.name(lc) << " vector " << v << " a " << a;
            EXPECT_EQ(covered(covers.second), negative) << cellstable.name(lc) << " vector " << v << " a " << a;
          }
        }
      }
    }
  EXPECT_GT(cells, 20);
  EXPECT_GT(vectors, 1000);
}

TEST_F(SetScenarios, CubeCommandTexts) {
  use_osu(true);
  const Result d = load_text(R"(module t (a, b, c, y, z, w);
  input a, b, c;
  output y, z, w;
  AND2X2 u1 (.A(a), .B(b), .Y(y));
  INVX1 u2 (.A(c), .Y(z));
  XOR2X1 u3 (.A(a), .B(b), .Y(w));
endmodule
)");
  ASSERT_EQ(d.status, TCL_OK) << d.out;
  struct Case {
    const char* command;
    std::vector<const char*> texts;
  } cases[] = {
      {"list_cubes_propagating_input_SETs_to_output u1/Y -inputSET dc 1e",
       {"DEBUG: Pin index = 0, Pulse SET [1].", "INFO: Output Negative SET was NOT generated.",
        "INFO: Output Positive SET input cubes:"}},
      {"list_cubes_propagating_input_SETs_to_output u1/Y -inputSET 0 1e",
       {"DEBUG: Pin index = 1, Static SET [0].", "INFO: Output Positive SET was NOT generated.",
        "INFO: Output Negative SET was NOT generated."}},
      {"list_cubes_propagating_input_SETs_to_output u2/Y -inputSET 1e",
       {"INFO: Output Positive SET was NOT generated.", "INFO: Output Negative SET input cubes:"}},
      {"list_cubes_propagating_input_SETs_to_output u3/Y -inputSET dc 1e",
       {"INFO: Output Positive SET input cubes:", "INFO: Output Negative SET input cubes:"}},
      {"list_cubes_propagating_input_SETs_to_output u3/Y -inputSET dc dc",
       {"INFO: Output Positive SET was NOT generated.", "INFO: Output Negative SET was NOT generated."}},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_OK) << c.command << r.out;
    for (const char* t : c.texts) EXPECT_TRUE(contains(r.out, t)) << c.command << "\n" << r.out;
  }
  // The AND passes a pulse on A only with B at 1; the XOR passes it inverted with B at 1.
  hashref y, w;
  ASSERT_EQ(get_gatepinhash_indices("u1/Y", y, 0), 1);
  ASSERT_EQ(get_gatepinhash_indices("u3/Y", w, 0), 1);
  pce_matrix pos, neg;
  ASSERT_EQ(extract_cubes_propagating_input_SETs_to_output(y, CUBES_BOTH, {{0, 1, 1}}, pos, neg, 0, 0), 0);
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0], pce_set_field(pce_universe(2), 1, pce1));
  EXPECT_TRUE(neg.empty());
  ASSERT_EQ(extract_cubes_propagating_input_SETs_to_output(w, CUBES_BOTH, {{0, 1, 1}}, pos, neg, 0, 0), 0);
  ASSERT_EQ(pos.size(), 1u);
  ASSERT_EQ(neg.size(), 1u);
  EXPECT_EQ(pos[0], pce_set_field(pce_universe(2), 1, pce0));
  EXPECT_EQ(neg[0], pce_set_field(pce_universe(2), 1, pce1));
  const Result bad = run("list_cubes_propagating_input_SETs_to_output u1/Y -inputSET 1e");
  EXPECT_TRUE(contains(bad.out, "ERROR: Incompatible component's literal count #2 and given vector's literal count #1!"))
      << bad.out;
  EXPECT_TRUE(contains(run("list_cubes_propagating_input_SETs_to_output u1/A -inputSET 1e 1").out,
                       "ERROR: Gatepin u1/A is Component's Input. Output gatepin should be specified!"));
  EXPECT_TRUE(contains(run("list_cubes_propagating_input_SETs_to_output u1/Y -inputSET 1x 1").out,
                       "ERROR: Invalid SET Value."));
}

}  // namespace

namespace {

// A scenario's constants spread through the logic; restoring the table leaves the design's own.
TEST_F(SetScenarios, ConstantsSpreadAndRestore) {
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  ASSERT_EQ(run("create_SET_scenario U4/Y 0 10p 50p 20f; "
                "create_SET_scenario_case_analysis -scenario 0 0 {U2/A}").status,
            TCL_OK);
  TimingTable& table = delaylongestgatepinhash;
  std::vector<std::pair<hashref, char>> before;
  design[0].gatepins.for_each([&](hashref g, auto&) { before.push_back({g, table[g].constant_value}); });
  ASSERT_EQ(propagate_SET_scenario_constants(table, 0, 0, 0), 0);
  auto value = [&](const char* name) {
    hashref g;
    EXPECT_EQ(get_gatepinhash_indices(name, g, 0), 1) << name;
    return table[g].constant_value;
  };
  EXPECT_EQ(value("U2/A"), '0');
  EXPECT_EQ(value("U2/Y"), '1');
  EXPECT_EQ(value("U3/B"), '1');
  EXPECT_EQ(value("U4/A"), '1');
  EXPECT_EQ(value("U3/Y"), 'x');  // NAND(N2, 1) still follows N2
  ASSERT_EQ(restore_delaygatepinhash_values(table, 0), 0);
  for (const auto& b : before) EXPECT_EQ(table[b.first].constant_value, b.second);
}

}  // namespace
