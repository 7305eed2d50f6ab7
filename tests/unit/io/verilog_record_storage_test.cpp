// The building pass takes the storage of the records it is sure to make at once. The counting
// pass's totals are more than it makes when connections are open or constant, when modules are
// instantiated, or when modules are left out: the tables must still end with the storage that
// making their records one by one gives, which the memory report shows.
#include "design_session.h"
#include "../test_files.h"

#include <fstream>
#include <string>

namespace {

class VerilogRecordStorage : public DesignSession {
 protected:
  std::string write(const std::string& text) {
    const std::string path = scratch_.file("storage.v");
    std::ofstream(path) << text;
    return path;
  }
  const ScratchDir scratch_;
};

// The storage a table of `records` records ends with when they are made one by one.
template <class Rec>
size_t storage_one_by_one(size_t records) {
  KeyedTable<Rec> t;
  t.build(records + 1, BucketDiscipline::Dynamic, 2);
  for (size_t i = 0; i < records; ++i) {
    hashref r;
    t.insert("r" + std::to_string(i), r, false);
  }
  return t.record_room();
}

// `cells` inverters in module `name`, each written by `pins` (given the inverter's number).
template <class Pins>
std::string inverters(const std::string& name, int cells, Pins pins, const std::string& extra = "") {
  std::string t = "module " + name + " (a, y);\n  input a;\n  output y;\n";
  for (int i = 0; i < cells; ++i) t += "  wire n" + std::to_string(i) + ";\n";
  t += extra;
  for (int i = 0; i < cells; ++i) t += "  INV_X1 g" + std::to_string(i) + " (" + pins(i) + ");\n";
  return t + "endmodule\n";
}

std::string n(int i) { return "n" + std::to_string(i); }

struct Case {
  const char* what;
  std::string text;
};

// Each is sized so that storage for the counting pass's totals would take one more chunk of
// records than the records made need.
const Case kCases[] = {
    {"open output pins", inverters("top", 600, [](int) { return std::string(".A(a), .ZN()"); })},
    {"x and z constants on the inputs",
     inverters("top", 600, [](int i) { return std::string(i % 2 ? ".A(1'bx)" : ".A(1'bz)") + ", .ZN(" + n(i) + ")"; })},
    {"open positional pins", inverters("top", 600, [](int) { return std::string("a, "); })},
    {"a module instance, which makes no component",
     inverters("leaf", 1, [](int) { return std::string(".A(a), .ZN(y)"); }) +
         inverters("top", 1023, [](int i) { return ".A(a), .ZN(" + n(i) + ")"; }, "  leaf u_leaf (.a(a), .y(y));\n")},
    {"a module left out of the design",
     inverters("spare", 1100, [](int i) { return ".A(a), .ZN(" + n(i) + ")"; }) +
         inverters("top", 1, [](int) { return std::string(".A(a), .ZN(y)"); })},
    {"every connection named", inverters("top", 1100, [](int i) { return ".A(a), .ZN(" + n(i) + ")"; })},
};

}  // namespace

TEST_F(VerilogRecordStorage, TablesEndWithTheStorageOfTheirRecords) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run("load_verilog " + write(c.text)).status, TCL_OK) << c.what;
    const auto& d = design[0];
    EXPECT_EQ(d.gatepins.record_room(), storage_one_by_one<GatepinRec>(d.gatepins.record_numbers()));
    EXPECT_EQ(d.components.record_room(), storage_one_by_one<ComponentRec>(d.components.record_numbers()));
    run("clear_design_data");
  }
}
