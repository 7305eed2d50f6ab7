// The design object queries on a three-level design with bus ports (tests/data/verilog/
// hier_bus_ports.v): patterns, switches, flow steps and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "netlist/tables/crossreferencing.h"
#include "placement/detailed/rh_groups.h"

namespace {

class ObjectQueries : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("verilog/hier_bus_ports.v"));
  }
  void TearDown() override {
    clear_RHgroups();
    TimingSession::TearDown();
  }
  // The result list of a command that must succeed.
  std::vector<std::string> list_of(const std::string& command) {
    EXPECT_EQ(run(command).status, TCL_OK) << command;
    Tcl_Obj* obj = Tcl_GetObjResult(interp_);
    int n = 0;
    Tcl_Obj** elems = nullptr;
    std::vector<std::string> out;
    if (Tcl_ListObjGetElements(nullptr, obj, &n, &elems) != TCL_OK) return out;
    for (int i = 0; i < n; ++i) out.emplace_back(Tcl_GetString(elems[i]));
    return out;
  }
  using Names = std::vector<std::string>;
};

TEST_F(ObjectQueries, Ports) {
  const Names top = {"top/a[1]", "top/a[0]", "top/c", "top/y", "top/z"};
  struct Case {
    const char* command;
    Names expected;
  } cases[] = {
      {"get_ports *", top},
      {"get_ports a*", {"top/a[1]", "top/a[0]"}},
      // A pattern without wildcards matches the whole name, with its case.
      {"get_ports c", {"top/c"}},
      {"get_ports C", {}},
      {"get_ports a", {}},
      {"get_ports top/c]", {}},
      // A bus bit is named with its brackets, never with the reader's bar.
      {"get_ports -exact {a[1]}", {"top/a[1]"}},
      // A glob's brackets also stand for themselves, as in SDC: a bus bit is found by its name.
      {"get_ports {a[1]}", {"top/a[1]"}},
      {"get_ports {top/a[0]}", {"top/a[0]"}},
      {"get_ports {a[*]}", {"top/a[1]", "top/a[0]"}},
      {"get_ports {a[?]} c", {"top/a[1]", "top/a[0]", "top/c"}},
      {"get_ports -nocase {A[0]}", {"top/a[0]"}},
      {"get_ports {[yz]}", {"top/y", "top/z"}},  // and still make a class
      {"get_ports a|0", {}},
      {"get_ports -exact a|0", {}},
      {"get_ports -inputs *", {"top/a[1]", "top/a[0]", "top/c"}},
      {"get_ports -inputs -outputs *", {}},
      {"get_ports -exact c", {"top/c"}},
      {"get_ports -nocase -exact C", {"top/c"}},
      {"get_ports -nocase C", {"top/c"}},
      {"get_ports -regexp {/[yz]$}", {"top/y", "top/z"}},
      {"get_ports top/y", {"top/y"}},  // a pattern naming the top module is matched as written
      {"get_ports y y", {"top/y", "top/y"}},
      // A filter on the direction is applied; any other expression is not (every match answered).
      {"get_ports -filter {direction==in} z", {}},
      {"get_ports -filter {direction == output} z", {"top/z"}},
      {"get_ports -filter {direction != input} *", {"top/y", "top/z"}},
      {"get_ports -filter {is_clock==true} z", {"top/z"}},
      // Brackets are those of a bus bit, as constraint files write them, escaped or not.
      {"get_ports {a[1]}", {"top/a[1]"}},
      {"get_ports {a[*]}", {"top/a[1]", "top/a[0]"}},
      {"get_ports {a\\[0\\]}", {"top/a[0]"}},
      {"get_ports {top/a[1]}", {"top/a[1]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(list_of(c.command), c.expected) << c.command;
  // -hierarchical takes the ports of every module of the hierarchy.
  const Names all = list_of("get_ports -hierarchical *");
  EXPECT_GT(all.size(), top.size());
  EXPECT_NE(std::find(all.begin(), all.end(), "top/u_mid/c"), all.end());
}

// Escaped identifiers and bus bits as an SDC file names them: an escaped name without its
// backslash, an escaped instance's pin by a bracketed pattern.
class EscapedNameQueries : public TimingSession {};

TEST_F(EscapedNameQueries, SdcNamesFindThePortsAndPins) {
  const Result loaded = load_text(
      "module e (d, \\q$x , y);\n"
      "input [1:0] d;\n"
      "output \\q$x ;\n"
      "output y;\n"
      "wire n0;\n"
      "INV_X1 \\u1[0]  ( .A(d[0]), .ZN(n0) );\n"
      "BUF_X1 \\reg.a  ( .A(d[1]), .Z(\\q$x ) );\n"
      "BUF_X1 u3 ( .A(n0), .Z(y) );\n"
      "endmodule\n");
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  struct Case {
    const char* command;
    const char* expected;
  } cases[] = {
      {"get_ports {q$x}", "{e/\\q$x}"},
      {"get_ports {\\q$x}", "{e/\\q$x}"},
      {"get_ports {q*}", "{e/\\q$x}"},
      {"get_ports -exact {q$x}", "{e/\\q$x}"},
      {"get_ports {d[1]}", "{e/d[1]}"},
      {"get_pins {u1[0]/ZN}", "{e/\\u1[0]/ZN}"},
      {"get_pins {reg.a/Z}", "{e/\\reg.a/Z}"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_OK) << c.command;
    EXPECT_EQ(result(), c.expected) << c.command;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << c.command << "\n" << r.out;
  }
}

TEST_F(ObjectQueries, PortRefusals) {
  EXPECT_EQ(run("get_ports c -nocase").status, TCL_ERROR);  // a switch as the last word
  const Result bad = run("get_ports -regexp {[}");
  EXPECT_EQ(bad.status, TCL_ERROR);
  EXPECT_NE(bad.out.find("Regular Expression Compile Error!"), std::string::npos);
  const Result both = run("get_ports -exact -regexp c");
  EXPECT_EQ(both.status, TCL_ERROR);
  EXPECT_NE(both.out.find("ERROR: Parameters -exact and -regex are Mutually Exclusive."), std::string::npos);
  EXPECT_EQ(result(), "ERROR: Parameters -exact and -regex are Mutually Exclusive.");
  const Result objects = run("get_ports -of_objects {top/g3}");
  EXPECT_EQ(objects.status, TCL_ERROR);
  EXPECT_EQ(result(), "ERROR: Parameter -of_objects NOT Supported on Current Version.");
  // Ports that do not exist are an empty answer, with a warning for each pattern that matched
  // nothing (none with -quiet), so that a constraint on a misspelt port does not pass unseen.
  for (const char* command : {"get_ports nosuch1 nosuch2", "get_ports -quiet nosuch1 nosuch2"}) {
    const Result none = run(command);
    EXPECT_EQ(none.status, TCL_OK) << command;
    EXPECT_EQ(result(), "") << command;
    const bool quiet = std::string(command).find("-quiet") != std::string::npos;
    EXPECT_EQ(none.out.find("WARNING: get_ports: no port matches nosuch1.") != std::string::npos, !quiet) << none.out;
    EXPECT_EQ(none.out.find("WARNING: get_ports: no port matches nosuch2.") != std::string::npos, !quiet) << none.out;
  }
  // A list in one word is a list of patterns, as constraint files write them; the one that
  // names no port is told.
  const Result listed = run("get_ports {c nosuch}");
  EXPECT_EQ(listed.status, TCL_OK);
  EXPECT_EQ(result(), "top/c");
  EXPECT_NE(listed.out.find("WARNING: get_ports: no port matches nosuch."), std::string::npos) << listed.out;
  EXPECT_EQ(run("get_ports").status, TCL_ERROR);
}

TEST_F(ObjectQueries, Pins) {
  struct Case {
    const char* command;
    Names expected;
  } cases[] = {
      {"get_pins top/g3/*", {"top/g3/A", "top/g3/ZN"}},
      {"get_pins g3/ZN", {"top/g3/ZN"}},  // the glob opens with "*"
      {"get_pins -exact top/g3/A", {"top/g3/A"}},
      {"get_pins -exact g3/A", {}},
      {"get_pins -of_objects {top/g3 {mid/g2 extra}}", {"top/g3/A", "top/g3/ZN", "mid/g2/A1", "mid/g2/A2", "mid/g2/ZN"}},
      {"get_pins -of_objects g2", {"mid/g2/A1", "mid/g2/A2", "mid/g2/ZN"}},
      {"get_pins -exact -of_objects {g2}", {}},
      {"get_pins -of_objects \"{\"", {}},  // not a list: nothing
      {"get_pins -regexp {g[12]/ZN$}", {"mid/g2/ZN", "leaf/g1/ZN"}},
      // A submodule's cell by its name through the instances, as reports print it: listed by its key.
      {"get_pins u_mid/u_leaf/g1/ZN", {"leaf/g1/ZN"}},
      {"get_pins u_mid/g2/A*", {"mid/g2/A1", "mid/g2/A2"}},
      {"get_pins -exact top/u_mid/g2/ZN", {"mid/g2/ZN"}},
      {"get_pins -exact u_mid/g2/ZN", {}},
      {"get_pins -of_objects {u_mid/u_leaf/g1}", {"leaf/g1/A1", "leaf/g1/A2", "leaf/g1/ZN"}},
      {"get_pins -exact -of_objects {top/u_mid/g2}", {"mid/g2/A1", "mid/g2/A2", "mid/g2/ZN"}},
      {"get_pins -quiet u_leaf/g2/ZN", {}},
  };
  for (const Case& c : cases) {
    Names got = list_of(c.command), want = c.expected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.command;
  }
  EXPECT_EQ(run("get_pins -regexp {[}").status, TCL_ERROR);
}

TEST_F(ObjectQueries, ComponentsModulesGatepins) {
  Names all = list_of("get_components");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (Names{"leaf/g1", "mid/g2", "top/g3"}));
  EXPECT_EQ(list_of("get_components -all"), list_of("get_components"));
  // A module's own components, not its submodules'.
  EXPECT_EQ(list_of("get_components -module mid"), Names{"mid/g2"});
  EXPECT_EQ(list_of("get_components -module nosuch"), Names{});
  Names modules = list_of("get_modules -flowstep 0");
  std::sort(modules.begin(), modules.end());
  // The physical containers made at load are modules too.
  EXPECT_EQ(modules, (Names{"leaf", "mid", "top", "top/", "top/u_mid/"}));

  struct Refusal {
    const char* command;
    const char* message;  // empty: the usage answer alone
  } refusals[] = {
      {"get_components -all -module mid", ""},
      {"get_components -module", ""},
      {"get_components -flowstep 6", "ERROR: invalid flowstep value."},
      {"get_components -flowstep x", "ERROR: TCL Error reading flowstep value."},
      {"get_components -flowstep 1", "ERROR: Requested componenthash flowstep is empty."},
      {"get_components -RHgroup g", "ERROR: RHgroup-structure is empty."},
      {"get_modules -flowstep 2", "ERROR: Requested modulehash flowstep is empty."},
      {"get_gatepins -componentpin -moduleport", ""},
      {"get_gatepins -flowstep 3", "ERROR: Requested gatepinhash flowstep is empty."},
      {"all_component_outputs -list_format extra", ""},
  };
  for (const Refusal& r : refusals) {
    const Result out = run(r.command);
    EXPECT_EQ(out.status, TCL_ERROR) << r.command;
    EXPECT_NE(out.out.find(r.message), std::string::npos) << r.command << "\n" << out.out;
  }

  RHgroups.push_back({"g", {}});
  hashref c;
  ASSERT_EQ(get_componenthash_indices("top/g3", c, 0), 1);
  RHgroups.back().components.push_back(c);
  EXPECT_EQ(list_of("get_components -RHgroup g"), Names{"top/g3"});

  const size_t gatepins = list_of("get_gatepins").size();
  const Names io = list_of("get_gatepins -toplevelIO");
  EXPECT_EQ(io.size(), 5u);
  EXPECT_EQ(list_of("get_gatepins -componentpin").size(), 8u);  // 3 + 3 + 2 cell pins
  // Without cross-referencing the kinds are unknown: every selector lists every gatepin.
  disable_globalcrossreferencing(0);
  EXPECT_EQ(list_of("get_gatepins -toplevelIO").size(), gatepins);
  EXPECT_EQ(list_of("all_component_outputs").size(), 3u);  // the library tells the outputs
  enable_globalcrossreferencing(0);
  EXPECT_EQ(list_of("all_component_outputs").size(), 3u);
}

TEST_F(ObjectQueries, ComponentOutputsListFormatEscapesBrackets) {
  currentflowstep = 1;
  ASSERT_EQ(load_text("module e (a, y);\n input a;\n output y;\n INV_X1 \\q_reg[3] (.A(a), .ZN(y));\nendmodule\n")
                .status,
            TCL_OK);
  const Names plain = list_of("all_component_outputs");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], "e/\\q_reg[3]/ZN");
  EXPECT_EQ(list_of("all_component_outputs -list_format"), Names{"e/\\\\q_reg\\[3\\]/ZN"});
}

TEST_F(ObjectQueries, PinOfEscapedNameByItsPrintedName) {
  currentflowstep = 1;
  ASSERT_EQ(load_text("module e (a, y);\n input a;\n output y;\n INV_X1 \\q_reg[3] (.A(a), .ZN(y));\nendmodule\n")
                .status,
            TCL_OK);
  // The brackets of the name stand for themselves in a glob.
  for (const char* query : {"get_pins {\\q_reg[3]/ZN}", "get_pins {q_reg[3]/Z*}", "get_pins {*_reg[?]/ZN}"})
    EXPECT_EQ(list_of(query), Names{"e/\\q_reg[3]/ZN"}) << query;
}

TEST_F(ObjectQueries, EscapedPortsByTheirNames) {
  currentflowstep = 1;
  ASSERT_EQ(load_text("module e (\\a[0] , \\a[1] , \\x.y , y);\n input \\a[0] ;\n input \\a[1] ;\n input \\x.y ;\n"
                      " output y;\n NAND2_X1 g (.A1(\\a[0] ), .A2(\\x.y ), .ZN(y));\nendmodule\n")
                .status,
            TCL_OK);
  // The backslash of an escaped identifier is no part of its name: a glob finds the port without
  // it, as constraint files write it, and the list gives the name as kept.
  struct Case {
    const char* command;
    Names expected;
  } cases[] = {
      {"get_ports a*", {"e/\\a[0]", "e/\\a[1]"}},
      {"get_ports {a[1]}", {"e/\\a[1]"}},
      {"get_ports {\\a[1]}", {"e/\\a[1]"}},
      {"get_ports -inputs {a[?]}", {"e/\\a[0]", "e/\\a[1]"}},
      {"get_ports x.y", {"e/\\x.y"}},
      {"get_ports {e/x.y}", {"e/\\x.y"}},
      {"get_ports -exact {\\a[1]}", {"e/\\a[1]"}},
      {"get_ports -exact {a[1]}", {"e/\\a[1]"}},  // the name without the backslash is the name
      {"get_ports -outputs a*", {}},
  };
  for (const Case& c : cases) {
    Names got = list_of(c.command);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << c.command;
  }
}

TEST_F(ObjectQueries, PortsWhoseNamesHoldTheModulesName) {
  currentflowstep = 1;
  ASSERT_EQ(load_text("module sq (\\asq[0] , sq_in, y);\n input \\asq[0] ;\n input sq_in;\n output y;\n"
                      " NAND2_X1 g (.A1(\\asq[0] ), .A2(sq_in), .ZN(y));\nendmodule\n")
                .status,
            TCL_OK);
  // A pattern names the top module only with the module's name before a "/": the ports whose
  // names hold "sq" are found by their names, as any other.
  struct Case {
    const char* command;
    Names expected;
  } cases[] = {
      {"get_ports {asq[0]}", {"sq/\\asq[0]"}},
      {"get_ports sq_*", {"sq/sq_in"}},
      {"get_ports *sq*", {"sq/\\asq[0]", "sq/sq_in"}},
      {"get_ports {sq/sq_in}", {"sq/sq_in"}},
      {"get_ports {*sq/y}", {"sq/y"}},
  };
  for (const Case& c : cases) {
    Names got = list_of(c.command);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << c.command;
  }
}

TEST_F(ObjectQueries, NoDesign) {
  clear_design_and_library();
  for (const char* c : {"get_ports *", "get_pins *", "get_components", "get_modules", "get_gatepins",
                        "all_component_outputs", "all_inputs"})
    EXPECT_EQ(run(c).status, TCL_ERROR) << c;
}

}  // namespace
