// Delay analysis files: data files and scripts of the three writers, safe file names, a file
// that cannot be created, and gnuplot rendering the script to a PNG.
#include "timing/delay/delay_analysis_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "delay_session.h"

namespace {

class DelayAnalysisFiles : public DelaySession {
 protected:
  void SetUp() override {
    DelaySession::SetUp();
    use_osu(true);
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.file(""));
    cell_ = libcell("INVX1");
    pin_ = libpin(cell_, "Y");
    container_ = find_container(cell_.bucket, cell_.slot, 0, pin_, "A");
    int c = -1;
    find_tarc(cell_.bucket, cell_.slot, 0, pin_, "cell_rise", 0, "A", &c, &table_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    DelaySession::TearDown();
  }
  static size_t count_files(const std::string& part) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().find(part) != std::string::npos) ++n;
    return n;
  }
  static size_t count_lines(const std::string& file) {
    std::istringstream in(read_file(file));
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
  std::filesystem::path saved_;
  hashref cell_;
  int pin_ = -1, container_ = -1, table_ = -1;
};

TEST_F(DelayAnalysisFiles, PlainAveragedAndSlopeWriters) {
  ASSERT_GE(table_, 0);
  // 5 transitions x 5 loads: 5 files per corner of 5 lines each; two corners differ in the index.
  const int corners[] = {0, 0};
  ASSERT_EQ(create_gatepin_delay_analysis_file("delay.tmp", cell_.bucket, cell_.slot, nullptr, 1, pin_, container_,
                                               table_),
            0);
  EXPECT_EQ(count_files("INVX1_Y_0_cell_rise_"), 5u);
  EXPECT_EQ(count_lines("INVX1_Y_0_cell_rise_0.060000_delay.tmp"), 5u);
  EXPECT_EQ(read_file("INVX1_Y_0_cell_rise_0.060000_delay.tmp").substr(0, 20), "0.0050000 0.0376390\n");
  const std::string script = read_file("gnuplot.tmp");
  EXPECT_EQ(script.find("set xlabel 'Output Capacitance' font 'Helvetica,10'\n"), 0u);
  EXPECT_NE(script.find("plot 'INVX1_Y_0_cell_rise_0.060000_delay.tmp'  with linespoints,'"), std::string::npos);
  // Running twice replaces the files.
  ASSERT_EQ(create_gatepin_delay_analysis_file("delay.tmp", cell_.bucket, cell_.slot, corners, 2, pin_, container_,
                                               table_),
            0);
  EXPECT_EQ(count_files("INVX1_Y_0_cell_rise_"), 5u);
  EXPECT_EQ(count_lines("INVX1_Y_0_cell_rise_0.060000_delay.tmp"), 5u);

  ASSERT_EQ(create_gatepin_average_delay_analysis_file("delay.tmp", cell_.bucket, cell_.slot, nullptr, 1, pin_,
                                                       container_, table_),
            0);
  EXPECT_EQ(count_lines("INVX1_Y_0_cell_rise_average_delay.tmp"), 5u);
  EXPECT_NE(read_file("gnuplot.tmp").find("_average_delay.tmp' with linespoints,\n"), std::string::npos);

  std::string out = captured([&] {
    EXPECT_EQ(create_gatepin_delay_slope_analysis_file("delay.tmp", cell_.bucket, cell_.slot, nullptr, 1, pin_,
                                                       container_),
              0);
  });
  EXPECT_NE(out.find("Opening file INVX1_Y_0_cell_rise_delay.tmp"), std::string::npos);
  EXPECT_EQ(count_lines("INVX1_Y_0_cell_rise_delay.tmp"), 5u);
  const std::string slope = read_file("gnuplot.tmp");
  EXPECT_EQ(slope.find("set multiplot layout 2,2\n set key font 'Helvetica,10'\n"), 0u);
  EXPECT_NE(slope.find("unset multiplot \n"), std::string::npos);
}

TEST_F(DelayAnalysisFiles, NamesAreSafeAndFailuresReported) {
  struct Case {
    const char* name;
    const char* safe;
  } cases[] = {{"INV_X1", "INV_X1"},     {"a'b", "a_b"},   {"../x", ".._x"}, {"..", "__"},
               {"a\nplot 'x'", "a_plot__x_"}, {"c+d-e.f", "c+d-e.f"}, {"a b/c", "a_b_c"}};
  for (const Case& c : cases) EXPECT_EQ(delay_analysis_safe_name(c.name), c.safe) << c.name;
  // The script cannot be created: an ERROR line and -1.
  std::filesystem::create_directory("gnuplot.tmp");
  std::string out = captured([&] {
    EXPECT_EQ(create_gatepin_delay_analysis_file("delay.tmp", cell_.bucket, cell_.slot, nullptr, 1, pin_, container_,
                                                 table_),
              -1);
  });
  EXPECT_NE(out.find("ERROR: Cannot Create File gnuplot.tmp"), std::string::npos) << out;
}

TEST_F(DelayAnalysisFiles, GnuplotRendersTheScript) {
  if (system("gnuplot --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot not installed";
  ASSERT_EQ(create_gatepin_delay_analysis_file("delay.tmp", cell_.bucket, cell_.slot, nullptr, 1, pin_, container_,
                                               table_),
            0);
  EXPECT_EQ(run_gnuplot_script({"-e", "set terminal png; set output 'curves.png'"}, "gnuplot.tmp"), 0);
  ASSERT_TRUE(file_exists("curves.png"));
  EXPECT_GT(std::filesystem::file_size("curves.png"), 1000u);
}

}  // namespace
