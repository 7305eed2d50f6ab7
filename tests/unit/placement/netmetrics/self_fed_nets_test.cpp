#include <gtest/gtest.h>

#include <string>

#include "../placement_session.h"
#include "../shared_netlists.h"

namespace {

class SelfFedNets : public PlacementSession {};

// u2 drives n1 and reads it back between its loads u1 and u3, u6 drives only its own input: a
// cell met on a net it drives is one point of that net, which therefore counts once.
TEST_F(SelfFedNets, CountOnceWhateverTheirDriverReadsBack) {
  use_osu();
  ASSERT_EQ(load_text(kSelfFedNetlist).status, TCL_OK);
  // The four port nets; the nets of u2 (u1, u3; one net, not two), u3 (u4, u5) and u4 (u5, u6);
  // u1, u5 and u6, whose outputs reach no other cell, one each.
  const Result r = run("report_number_of_nets");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Total Number of Nets: 10\n"), std::string::npos) << r.out;
}

}  // namespace
