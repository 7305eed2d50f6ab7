// Component derate factors: defaults without a table, partial stores, growth with the
// component table, clearing with the timing data, and the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timing/graph/component_derates.h"
#include "timing_session.h"

namespace {

class ComponentDerates : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/c17.v"));
  }
  static hashref component(const std::string& name) {
    hashref c;
    EXPECT_EQ(get_componenthash_indices(name.c_str(), c, 0), 1) << name;
    return c;
  }
  static std::vector<double> factors(const componentderatehash_record& r) {
    return {r.risedelay, r.falldelay, r.riseconstraint, r.fallconstraint};
  }
};

TEST_F(ComponentDerates, OneWithoutATableAndOnlyPositiveFactorsStored) {
  const hashref c = component("c17/inst_1");
  EXPECT_EQ(factors(get_component_derates(componentderatehashlongest, c, 0)), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_EQ(captured([&] { dump_derate_componentderatehashlongest(c, 0); }), "");
  ASSERT_EQ(insert_derate_componentderatehashlongest(c, 0, 2, 2, 2, 2), 0);
  ASSERT_EQ(insert_derate_componentderatehashlongest(c, 0, 1.5, 0, -1, 0), 0);
  EXPECT_EQ(factors(get_component_derates(componentderatehashlongest, c, 0)), (std::vector<double>{1.5, 2, 2, 2}));
  // The hold table is separate; a pin reads its component's factors.
  EXPECT_EQ(factors(get_gatepin_derates(componentderatehashshortest, pin("c17/inst_1/ZN"), 0)),
            (std::vector<double>{1, 1, 1, 1}));
  EXPECT_EQ(get_gatepin_derates(componentderatehashlongest, pin("c17/inst_1/ZN"), 0).risedelay, 1.5);
  EXPECT_EQ(get_gatepin_derates(componentderatehashlongest, pin("c17/nx1"), 0).risedelay, 1.0);
  const std::string out = captured([] { EXPECT_EQ(insert_derate_componentderatehashlongest(hashref{}, 0, 2, 2, 2, 2), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Component NOT Found!")) << out;
  // Clearing the timing data drops the factors; the next store starts from 1.0.
  clear_all_timing_data();
  EXPECT_FALSE(componentderatehashlongest.exists());
  ASSERT_EQ(insert_derate_componentderatehashlongest(c, 0, 0, 3, 0, 0), 0);
  EXPECT_EQ(factors(get_component_derates(componentderatehashlongest, c, 0)), (std::vector<double>{1, 3, 1, 1}));
}

TEST_F(ComponentDerates, ComponentsAddedByAnEditStartAtOne) {
  init_componentderatehashlongest(0);
  const hashref cell = design[0].components[component("c17/inst_1")].libcell;
  const std::vector<std::string> names = same_bucket_names("c17/new_", componentnum(0), 4);
  for (const std::string& n : names) {
    hashref c;
    ASSERT_EQ(insert_component(0, n, cell, c), 0);
    EXPECT_EQ(factors(get_component_derates(componentderatehashlongest, c, 0)), (std::vector<double>{1, 1, 1, 1}));
    ASSERT_EQ(insert_derate_componentderatehashlongest(c, 0, 0.5, 0, 0, 0), 0);
  }
}

TEST_F(ComponentDerates, Report) {
  const hashref c = component("c17/inst_2");
  insert_derate_componentderatehashshortest(c, 0, 1.1, 0.9, 1.2, 0.8);
  EXPECT_EQ(captured([&] { dump_derate_componentderatehashshortest(c, 0); }),
            "INFO: Hold Analysis Component c17/inst_2 Derate Factor Values:\n"
            "\tRise Derate: 1.100000\n\tFall Derate: 0.900000\n\tRise Constraint Derate: 1.200000\n"
            "\tFall Constraint Derate: 0.800000\n");
  // A slot that is not a used component prints nothing.
  EXPECT_EQ(captured([&] { dump_derate_componentderatehashshortest(hashref{c.bucket, c.slot + 1}, 0); }), "");
  EXPECT_EQ(captured([&] { dump_derate_componentderatehashshortest(hashref{componentnum(0) + 1, 0}, 0); }), "");
}

}  // namespace
